#pragma once

namespace engine {

// The size of the surface the game draws on, in pixels. The window sets it from its drawable size
// (high-DPI displays give more pixels than window points); headless runs keep a virtual portrait
// screen of 540 x 960 so that layout and hit tests still work.
class Screen {
  public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}  // namespace engine
