#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Transform;

// Keeps a target in sight of a camera: every frame, each watched renderer whose mesh stands on a
// line of sight from the camera to the target fades towards fadedOpacity (its MeshRenderer's
// opacity), and fades back in once it has stood clear for holdSeconds. Lines of sight run to the
// target's point and to points targetRadius away from it to the left, right and above as the
// camera sees them, each stopping `margin` short of its point, so what the target stands on or
// touches beside it does not count. Fades take fadeSeconds from one end to the other on the real
// clock, so they go on while the game's time stands still.
//
// The test is the mesh's own bounds box in the renderer's frame, so a turning blade fades only
// while it crosses the view, not the whole time its hub does. Renderers that are inactive or
// destroyed are passed over.
class OcclusionFade : public Component {
  public:
    Ref<Camera> camera;
    Ref<Transform> target;
    float targetRadius = 1.0f;
    float margin = 0.5f;
    float fadedOpacity = 0.25f;
    float fadeSeconds = 0.25f;
    float holdSeconds = 0.3f;

    // Watches a renderer (once; watching it again changes nothing).
    void Watch(MeshRenderer* renderer);
    int watched() const { return static_cast<int>(watched_.size()); }

    // True while the renderer hides the target or held on since it last did.
    bool Hides(const MeshRenderer& renderer) const;

    // After the frame's moves (the camera rig places the camera in its own OnAfterFrame: make
    // this object after the camera's).
    void OnAfterFrame() override;
    // Everything it faded shows fully again.
    void OnDisable() override;

    // Whether the segment from a to b crosses the box lo..hi (all in one frame).
    static bool SegmentCrossesBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& lo,
                                  const glm::vec3& hi);

  private:
    struct Watched {
        Ref<MeshRenderer> renderer;
        Ref<MeshFilter> filter;  // looked up again when it goes
        const Mesh* mesh = nullptr;
        unsigned long meshVersion = 0;
        glm::vec3 lo{0.0f}, hi{0.0f};
        // Where it stood when toLocal and the world box were last made (most
        // course pieces never move).
        unsigned long long placed = 0;
        bool placedOnce = false;
        glm::mat4 toLocal{1.0f};
        glm::vec3 worldLo{0.0f}, worldHi{0.0f};
        double lastHid = -1e9;
        bool hides = false;
    };
    // sightLo..sightHi: the world box around the eye and the points.
    void Update(Watched& w, const glm::vec3& eye, const glm::vec3* points, int count,
                const glm::vec3& sightLo, const glm::vec3& sightHi, double now, float step);

    std::vector<Watched> watched_;
};

}  // namespace engine
