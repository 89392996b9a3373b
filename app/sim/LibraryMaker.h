#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/content/HumanStrokes.h"

struct GameContent;
struct BoardContent;

// One stroke cut from the human stroke logs, in the form the board records.
struct LibraryCandidate {
    std::string name;      // "circle s02 fast 3", "line (v s01 slow 2)"
    std::string category;  // loop, arc, zigzag, hook, squiggle, line, corner
    std::vector<glm::vec3> worldPositions;
};

// Reads the human strokes (a JSON list of {"subject", "speed", "gesture", "rep",
// "points": [[x, y, t_ms], ...]} drawn on a 240 x 320 screen with y down) and
// turns a fixed selection of them into strokes on the board: y flipped, scaled
// by the board's recording scale (less when that would not fit the board),
// centred on the board, read once a frame with the board's minimum distance and
// put through the draw camera. Besides whole strokes it cuts lines (the first
// arm of a "v") and arcs (the first part of a circle).
// Throws std::runtime_error when the file cannot be used.
std::vector<LibraryCandidate> MakeLibraryCandidates(const std::filesystem::path& strokesFile,
                                                    const BoardContent& board);

// Writes the library file (content/legs/library.json form).
void WriteLibrary(const std::filesystem::path& out, const std::vector<LibraryCandidate>& records,
                  const std::string& about);
