#pragma once

// The decoration of a level as its level file's "scenery" list describes it: hills far behind
// the course, a field reaching to them, trees beside it, clouds in the sky and an arch over the
// finish (game/level/Scenery builds it).

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace contentfield {
class Field;
}

// The walkers race in the lanes z = 0 to 8 with the camera in front of them (at negative z):
// every scenery object keeps behind this line, so none stands between the camera and a walker.
// Only the finish arch's beam reaches over the lanes, high above the walkers.
inline constexpr float kSceneryFarSide = 10.0f;
// The arch's beam rides at least this high over its foot: walkers ride up to about 2.1 above
// the ground and their legs reach a unit further.
inline constexpr float kArchMinHeight = 5.0f;
// A few dozen meshes per level at most: scenery is cheap.
inline constexpr std::size_t kMaxSceneryItems = 48;

struct SceneryItemContent {
    enum class Kind { Hill, Field, Tree, Cloud, Arch };
    Kind kind = Kind::Hill;
    // Hill, cloud: the centre. Field: the centre of its box. Tree: the foot of its trunk.
    // Arch: the foot of its post on the far side.
    glm::vec3 position{0.0f};
    // Hill, cloud, field: the extent. Tree: crown width, full height, crown depth.
    // Arch: the thickness of post and beam, the height of the beam, how far the beam reaches
    // across the course towards the camera.
    glm::vec3 size{1.0f};
    glm::vec4 color{1.0f};
};

// Reads the "scenery" list of a level file; a bad entry throws a ContentError naming the file
// and the field.
std::vector<SceneryItemContent> ReadScenery(const contentfield::Field& list);
