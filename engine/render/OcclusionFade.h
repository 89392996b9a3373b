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
// More targets can be kept in sight the same way, each with its own radius (AlsoKeepInView). A
// target the camera does not see (behind it or outside its view) fades nothing, so nothing
// fades for what is not on the screen.
//
// The test is the mesh's own bounds box in the renderer's frame, so a turning blade fades only
// while it crosses the view, not the whole time its hub does. Renderers that are inactive or
// destroyed are passed over, and so are targets that are gone.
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

    // Keeps another target in sight too, its sight lines reaching `radius` round it (once per
    // target; a second call changes its radius).
    void AlsoKeepInView(Transform* other, float radius);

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
    // The lines of sight to one target: from the eye to each point, all inside the box lo..hi.
    struct Sight {
        glm::vec3 points[4];
        glm::vec3 lo, hi;
    };
    struct Other {
        Ref<Transform> transform;
        float radius;
    };
    // False when the camera does not see the point.
    bool MakeSight(const Camera& cam, const glm::vec3& centre, float radius, Sight* sight) const;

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
        // Into its own frame; made only when a sight line comes near it (a moving piece far
        // from the walkers never needs it).
        glm::mat4 toLocal{1.0f};
        bool toLocalKnown = false;
        glm::vec3 worldLo{0.0f}, worldHi{0.0f};
        double lastHid = -1e9;
        bool hides = false;
    };
    void Update(Watched& w, const glm::vec3& eye, const std::vector<Sight>& sights, double now,
                float step);

    std::vector<Watched> watched_;
    std::vector<Other> others_;
    std::vector<Sight> sights_;
};

}  // namespace engine
