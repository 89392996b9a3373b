#pragma once

namespace engine {
class World;
class GameObject;
class Transform;
class Camera;
class Image;
}  // namespace engine
struct BoardContent;
class GuideLineRendererDrawLoop;
class UILineDrawer;
class LegLibrary;

// The draw camera that turns board points into world points. The level and the
// recorder of leg strokes both make it here, so strokes take the same world form.
engine::Camera* MakeDrawCamera(engine::World& world, const BoardContent& board);

struct BoardObjects {
    engine::GameObject* board = nullptr;  // deactivated at the end of the race
    UILineDrawer* drawer = nullptr;
    GuideLineRendererDrawLoop* guide = nullptr;
    // A glow just around the paper, behind it, for the stuck prompt to pulse;
    // off until then, and it never catches the pointer.
    engine::Image* glow = nullptr;
};

// The drawing board in the lower part of the level screen: its paper (the
// element tagged "DrawingBox" that a press selects), the stroke drawn on it,
// and the hint stroke.
BoardObjects BuildDrawingBoard(engine::World& world, engine::Transform& canvasRoot,
                               const BoardContent& board, engine::Camera* mainCamera,
                               engine::Camera* drawCamera, LegLibrary* library);
