/*
 * Each step works on whichever world is current when it runs.
 */
#include "engine/ui/UiSystem.h"

#include "engine/render/Batch2D.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void UiSystem::BeginFrame() {
    World& world = World::Current();
    LayoutCanvases(world);
    if (EventSystem* es = EventSystem::current()) es->Process();
}

void UiSystem::Canvas() {
    LayoutCanvases(World::Current());
}

void UiSystem::Render() {
    if (!Batch2D::Begin()) {
        // Nothing is drawn when the batch cannot begin, so the count must not keep the previous
        // frame's value.
        triangles_ = 0;
        return;
    }
    UiPainter painter(true);
    triangles_ = DrawCanvases(World::Current(), painter);
    Batch2D::End();
}

}  // namespace engine
