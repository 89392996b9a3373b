#pragma once

// The light and air of a level's scenery mood (meadow, autumn, dusk, snow, desert): its sky,
// the clouds and far hills in it, the sun, the shade, the rim light and the haze over what lies
// far off. The course's ground and scenery carry the mood's colours in the level file; this is
// the rest of it.

#include <glm/glm.hpp>
#include <string>

namespace engine {
class Light;
}

struct LevelMoodLook {
    const char* mood;
    glm::vec4 zenith, horizon;
    glm::vec4 clouds, farRidge, nearRidge;  // alpha: how strongly each shows
    glm::vec3 sun;
    float sunIntensity;
    glm::vec3 ambient, rim;
    glm::vec4 fog;  // alpha: how much of it lies over the farthest things
    glm::vec2 fogRange;
};

// The look of a mood by its name; a level that names none (or an unknown one) has the meadow's.
const LevelMoodLook& MoodLook(const std::string& mood);

// Sets the render settings and the sun to the look.
void ApplyMoodLook(const LevelMoodLook& look, engine::Light& sun);
