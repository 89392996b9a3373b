// A minimised or hidden window is the app going to the background: the world hears a pause and
// then a resume when the window shows again, and the window tells whoever listens (the advert
// network, whose countdown then waits). Opens a real window; runs itself on a virtual display
// when it has none.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/window/Window.h"
#include "tests/render/virtual_display.h"

namespace {

class PauseLog : public engine::Component {
  public:
    std::vector<bool> pauses;
    void OnAppPause(bool paused) override { pauses.push_back(paused); }
};

void Send(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

TEST(WindowVisibilityTest, MinimiseAndHideArePausesAndRestoreAndShowAreResumes) {
    DRAW_ON_A_DISPLAY();
    engine::World world;
    std::string why;
    auto window = engine::Window::Open({}, &why);
    ASSERT_TRUE(window) << why;
    auto* log = world.CreateObject("Pause Log")->AddComponent<PauseLog>();
    std::vector<bool> told;
    window->onVisibilityChanged = [&told](bool visible) { told.push_back(visible); };
    engine::FrameRunner runner(world);
    auto step = [&] {
        window->PollEvents();
        runner.Advance(1);
    };
    step();
    log->pauses.clear();
    told.clear();

    Send(SDL_WINDOWEVENT_MINIMIZED);
    Send(SDL_WINDOWEVENT_HIDDEN);  // already out of sight: no second pause
    step();
    EXPECT_FALSE(window->visible());
    Send(SDL_WINDOWEVENT_RESTORED);
    step();
    Send(SDL_WINDOWEVENT_HIDDEN);
    step();
    Send(SDL_WINDOWEVENT_SHOWN);
    step();
    EXPECT_TRUE(window->visible());
    EXPECT_EQ(log->pauses, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(told, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
