#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace engine

// The walker's face and body language, drawn on its main body: two eyes that look the way the
// body moves and blink now and then, wide open while it falls, happy arcs under the crown, a
// droop after a lost race; and the body's squash on a hard landing and stretch in a fast rise or
// fall. It only moves drawn meshes (the eyes, and the body renderer's draw scale): the body's
// collider, mass and path are never touched, and it draws no random numbers from the game's
// source, so a race runs the same with or without it.
class WalkerFace : public engine::Component {
  public:
    enum class Mood { Looking, Falling, Won, Lost };

    // Puts the eyes and the mouth on `body` (the walker's main body, whose renderer and filter
    // are already there) and adds the face to it. `seed` spreads the blinks of walkers apart.
    static WalkerFace* Build(engine::GameObject& body, engine::Ref<engine::GameObject> crown,
                             std::uint32_t seed);

    void OnFrame() override;

    Mood mood() const { return mood_; }
    // How squashed the body is drawn (0 as built, > 0 flatter and wider, < 0 taller).
    float squash() const { return squash_; }
    // True while the eyelids are shut in a blink.
    bool blinking() const { return blinkLeft_ > 0.0f; }
    // The direction the pupils look in the body's x/y plane (unit length or zero).
    glm::vec2 gaze() const { return gaze_; }
    // A race is over: won (the crown) or lost.
    void SetRaceOver(bool won) {
        over_ = true;
        won_ = won;
    }

  private:
    // One side the face is drawn on: the flank the race camera sees (-z) and the nose (+x) that
    // the end-of-race camera sees.
    struct Side {
        glm::vec3 out{0.0f, 0.0f, -1.0f};    // outwards from the body
        glm::vec3 across{1.0f, 0.0f, 0.0f};  // along the surface, the eyes' row
        float yaw = 0.0f;                    // turns the arcs (made facing -z) to face out
    };
    struct Eye {
        engine::Ref<engine::GameObject> white, pupil, happy;  // glint, eye, happy arc
        int side = 0;
        glm::vec2 at{0.0f};    // where on its side: along `across`, and up
        float surface = 0.4f;  // how far out the body's surface is there
    };
    void FitToBody();
    float NextRandom();
    void Place(float dt);

    std::array<Side, 2> sides_;
    std::array<Eye, 4> eyes_;
    std::array<engine::Ref<engine::GameObject>, 2> mouths_;
    std::array<float, 2> mouthSurface_{0.4f, 0.4f};
    engine::Ref<engine::GameObject> crown_;
    engine::Ref<engine::MeshRenderer> bodyLook_;
    engine::Ref<engine::MeshFilter> bodyShape_;
    const engine::Mesh* fittedTo_ = nullptr;
    glm::vec3 lastPosition_{0.0f};
    bool havePosition_ = false;
    float lastVy_ = 0.0f;
    glm::vec2 gaze_{1.0f, 0.0f};
    float squash_ = 0.0f, squashSpeed_ = 0.0f;
    float blinkIn_ = 2.0f, blinkLeft_ = 0.0f;
    std::uint32_t random_ = 1;
    Mood mood_ = Mood::Looking;
    bool over_ = false, won_ = false;
};
