#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

struct BoardContent;

// One drawing of the human stroke logs as it was recorded.
struct HumanStroke {
    std::string subject, speed, gesture;
    int rep = 0;
    std::vector<glm::vec3> points;  // x, y (pixels, y down, 240 x 320 screen), t in ms
};

// Reads the human strokes: a JSON list of {"subject", "speed", "gesture", "rep",
// "points": [[x, y, t_ms], ...]}. Throws std::runtime_error when the file cannot be used.
std::vector<HumanStroke> ReadHumanStrokes(const std::filesystem::path& strokesFile);

// A human stroke as a finger's path over the board (screen pixels, origin bottom
// left, seconds): y flipped, `scale` times its recorded size (less when that
// would not fit the board with a margin of 10 pixels), centred on the board.
std::vector<glm::vec3> OnBoard(const std::vector<glm::vec3>& points, const BoardContent& board,
                               float scale);
