/*
 * Loads recorded finger drawings from a JSON log and maps a drawing onto the board.
 * ReadHumanStrokes keeps the points as logged, with y down and times in milliseconds; OnBoard does
 * the whole conversion, so its input must still be in that raw form.
 */
#include "game/content/HumanStrokes.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/content/ContentLoader.h"

namespace {

// The screen the human strokes were drawn on.
constexpr float kSourceHeight = 320.0f;

}  // namespace

std::vector<HumanStroke> ReadHumanStrokes(const std::filesystem::path& strokesFile) {
    std::ifstream in(strokesFile);
    if (!in) throw std::runtime_error(strokesFile.string() + ": cannot be opened");
    nlohmann::json doc;
    try {
        in >> doc;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(strokesFile.string() + ": is not valid JSON (" + e.what() + ")");
    }
    if (!doc.is_array()) throw std::runtime_error(strokesFile.string() + ": must hold a list");

    std::vector<HumanStroke> strokes;
    try {
        for (const auto& e : doc) {
            HumanStroke s;
            s.subject = e.at("subject").get<std::string>();
            s.speed = e.at("speed").get<std::string>();
            s.gesture = e.at("gesture").get<std::string>();
            s.rep = e.at("rep").get<int>();
            // A point needs three numbers, since at() throws on a shorter one; further values are
            // ignored.
            for (const auto& p : e.at("points"))
                s.points.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(),
                                      p.at(2).get<float>());
            strokes.push_back(std::move(s));
        }
    } catch (const nlohmann::json::exception& e) {
        // A stroke is added only once complete, so the size is the index of the entry that failed:
        // an error in the third reports "entry 2".
        throw std::runtime_error(strokesFile.string() + ": entry " +
                                 std::to_string(strokes.size()) + " is not a stroke (" + e.what() +
                                 ")");
    }
    return strokes;
}

std::vector<glm::vec3> OnBoard(const std::vector<glm::vec3>& points, const BoardContent& board,
                               float scale) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : points) {
        const glm::vec2 q(p.x, kSourceHeight - p.y);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // A dot or a straight line has no extent along some axis; counting it as one pixel avoids a
    // division by zero below.
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1.0f));
    // Fit inside the board with a margin of 10 pixels.
    const glm::vec2 room = board.rectSize - glm::vec2(20.0f);
    // One factor for both axes keeps the shape. With scale 3, a 100 x 50 stroke and room for 250 x
    // 400, the limits are 3, 2.5 and 8, so it grows 2.5 times.
    const float fit = std::min({scale, room.x / extent.x, room.y / extent.y});
    const glm::vec2 centre = board.rectMin + 0.5f * board.rectSize;
    std::vector<glm::vec3> path;
    for (const glm::vec3& p : points) {
        const glm::vec2 q(p.x, kSourceHeight - p.y);
        // The middle of the stroke's bounding box, not its average point, lands on the board's
        // centre.
        const glm::vec2 s = centre + (q - 0.5f * (lo + hi)) * fit;
        path.emplace_back(s, p.z / 1000.0f);
    }
    return path;
}
