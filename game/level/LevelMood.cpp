/*
 * Holds a fixed table of five looks and carries a level's mood from its name to the picture.
 * MoodLook picks a row, and ApplyMoodLook copies that row into the render settings and the level's
 * sun; BuildCameras chains the two once it has made the light. The rows are filled by position, so
 * their values must keep the field order of LevelMoodLook: two swapped colours of the same type
 * would still compile.
 */
#include "game/level/LevelMood.h"

#include <iterator>

#include "engine/render/Light.h"

namespace {

// Each sky keeps a pale horizon under a deeper top, so the walkers and the text over the picture
// read against it; the haze takes the horizon's colour, so far hills melt into the sky.
const LevelMoodLook kLooks[] = {
    {"meadow",
     {0.36f, 0.60f, 0.90f, 1.0f},
     {0.80f, 0.89f, 0.97f, 1.0f},
     {1.0f, 1.0f, 1.0f, 0.85f},
     {0.64f, 0.76f, 0.84f, 1.0f},
     {0.52f, 0.68f, 0.66f, 1.0f},
     {1.0f, 0.96f, 0.90f},
     1.0f,
     {0.35f, 0.36f, 0.40f},
     {0.42f, 0.46f, 0.55f},
     {0.80f, 0.89f, 0.97f, 0.35f},
     {40.0f, 130.0f}},
    {"autumn",
     {0.40f, 0.55f, 0.80f, 1.0f},
     {0.97f, 0.86f, 0.70f, 1.0f},
     {1.0f, 0.95f, 0.88f, 0.8f},
     {0.82f, 0.70f, 0.62f, 1.0f},
     {0.70f, 0.52f, 0.38f, 1.0f},
     {1.0f, 0.88f, 0.72f},
     1.0f,
     {0.38f, 0.34f, 0.32f},
     {0.55f, 0.45f, 0.38f},
     {0.95f, 0.85f, 0.72f, 0.35f},
     {40.0f, 130.0f}},
    {"dusk",
     {0.26f, 0.24f, 0.50f, 1.0f},
     {0.98f, 0.66f, 0.50f, 1.0f},
     {0.98f, 0.72f, 0.68f, 0.75f},
     {0.62f, 0.46f, 0.62f, 1.0f},
     {0.42f, 0.33f, 0.50f, 1.0f},
     {1.0f, 0.76f, 0.58f},
     0.95f,
     {0.36f, 0.32f, 0.44f},
     {0.62f, 0.44f, 0.56f},
     {0.92f, 0.64f, 0.58f, 0.4f},
     {36.0f, 120.0f}},
    {"snow",
     {0.50f, 0.68f, 0.90f, 1.0f},
     {0.90f, 0.94f, 0.99f, 1.0f},
     {1.0f, 1.0f, 1.0f, 0.9f},
     {0.82f, 0.87f, 0.95f, 1.0f},
     {0.70f, 0.78f, 0.90f, 1.0f},
     {1.0f, 0.98f, 0.96f},
     1.0f,
     {0.40f, 0.43f, 0.50f},
     {0.45f, 0.50f, 0.62f},
     {0.88f, 0.92f, 0.98f, 0.45f},
     {36.0f, 120.0f}},
    {"desert",
     {0.28f, 0.56f, 0.88f, 1.0f},
     {0.99f, 0.90f, 0.74f, 1.0f},
     {1.0f, 0.98f, 0.94f, 0.5f},
     {0.92f, 0.78f, 0.62f, 1.0f},
     {0.85f, 0.64f, 0.46f, 1.0f},
     {1.0f, 0.94f, 0.82f},
     1.05f,
     {0.40f, 0.36f, 0.32f},
     {0.55f, 0.48f, 0.40f},
     {0.97f, 0.88f, 0.74f, 0.35f},
     {40.0f, 130.0f}},
};

}  // namespace

// The returned reference points into the constant table, so it stays valid after the call and the
// caller need not copy it.
const LevelMoodLook& MoodLook(const std::string& mood) {
    // Names are compared by their text and case: "dusk" finds the third row, while "Dusk" matches
    // none.
    for (const LevelMoodLook& look : kLooks)
        if (mood == look.mood) return look;
    // The fallback goes by position, so meadow has to stay the first row.
    return kLooks[0];
}

// Each value of the look is written, so nothing of a previously applied mood is left behind; a
// field added to the look needs its own line here.
void ApplyMoodLook(const LevelMoodLook& look, engine::Light& sun) {
    engine::RenderSettings::skyColor() = look.zenith;
    engine::RenderSettings::skyHorizonColor() = look.horizon;
    engine::RenderSettings::skyCloudColor() = look.clouds;
    engine::RenderSettings::skyFarRidgeColor() = look.farRidge;
    engine::RenderSettings::skyNearRidgeColor() = look.nearRidge;
    engine::RenderSettings::ambientLight() = look.ambient;
    engine::RenderSettings::rimLight() = look.rim;
    engine::RenderSettings::fogColor() = look.fog;
    engine::RenderSettings::fogRange() = look.fogRange;
    // Only colour and strength change; the sun's angle and shadow settings stay as BuildCameras
    // set them.
    sun.color = look.sun;
    sun.intensity = look.sunIntensity;
}
