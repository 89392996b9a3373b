#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// What the course generator is asked for.
struct CourseRequest {
    std::uint64_t seed = 1;
    // 0: a short run with one easy piece; 1: a long run of the hardest pieces.
    double difficulty = 0.5;
    // Walkers in the race (1: alone; 2 or 3: against bots).
    int walkers = 3;
    std::string name;  // empty: made up from the seed
    std::string mood;  // one of kSceneryMoods; empty: drawn from the seed
};

// One stretch of the course that a piece (or plain ground) takes, from x0 to x1.
struct CourseStretch {
    std::string piece;  // the name of its piece, "ground" for plain runs
    float x0 = 0.0f;
    float x1 = 0.0f;
};

struct GeneratedCourse {
    nlohmann::ordered_json level;  // an ordinary level file
    std::vector<CourseStretch> stretches;
};

// Lays out a course from the pieces the shipped levels use (runs, steps, slopes, rollers,
// turntables, bobbing bridges, lifts, launch pads, mills, coins), within rules that keep it
// fair to every drawing:
// - the ground is one lane-wide strip from the start to past the finish: where it breaks,
//   the gap is bridged by rollers or bobbing platforms no more than 0.8 apart, and a walker
//   that falls through comes back 7 behind on ground (at least 8 of it before every gap);
// - the ground rises only by slopes of 10 degrees or less and by lifts, and drops by at
//   most 1 at a step;
// - mills stand on flat ground with hubs above the reach of the tallest legs;
// - coin rows float 1.3 above the ground or the piece a walker crosses;
// - the course ends with a finish streak on flat ground that runs on 15 past it.
// The same request always gives the same course. Throws if a rule check fails.
GeneratedCourse GenerateCourse(const CourseRequest& request);

// Checks a level file against the rules above as far as they can be read from it
// (gaps bridged, no ledge up, coins over the path, the finish on ground); returns the
// broken rules, empty when none.
std::vector<std::string> CheckCourse(const nlohmann::ordered_json& level);
