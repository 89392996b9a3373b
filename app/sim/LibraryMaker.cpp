#include "app/sim/LibraryMaker.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "game/scenes/ContentLoader.h"
#include "game/scenes/StrokeRecorder.h"

namespace {

// The screen the human strokes were drawn on.
constexpr float kSourceHeight = 320.0f;

struct Source {
    std::string subject, speed, gesture;
    int rep = 0;
    std::vector<glm::vec3> points;  // x, y (down), t in ms
};

const std::map<std::string, std::string>& Categories() {
    static const std::map<std::string, std::string> c = {
        {"circle", "loop"},
        {"pigtail", "loop"},
        {"question_mark", "hook"},
        {"check", "hook"},
        {"arrow", "zigzag"},
        {"caret", "zigzag"},
        {"v", "zigzag"},
        {"star", "zigzag"},
        {"x", "zigzag"},
        {"delete_mark", "zigzag"},
        {"triangle", "corner"},
        {"rectangle", "corner"},
        {"left_sq_bracket", "corner"},
        {"right_sq_bracket", "corner"},
        {"left_curly_brace", "squiggle"},
        {"right_curly_brace", "squiggle"},
    };
    return c;
}

// The finger's path on the board: flipped, scaled and centred; times in seconds.
std::vector<glm::vec3> OnBoard(const std::vector<glm::vec3>& points, const BoardContent& board) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : points) {
        const glm::vec2 q(p.x, kSourceHeight - p.y);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1.0f));
    // Fit inside the board with a margin of 10 pixels.
    const glm::vec2 room = board.rectSize - glm::vec2(20.0f);
    const float scale = std::min({board.recording.scale, room.x / extent.x, room.y / extent.y});
    const glm::vec2 centre = board.rectMin + 0.5f * board.rectSize;
    std::vector<glm::vec3> path;
    for (const glm::vec3& p : points) {
        const glm::vec2 q(p.x, kSourceHeight - p.y);
        const glm::vec2 s = centre + (q - 0.5f * (lo + hi)) * scale;
        path.emplace_back(s, p.z / 1000.0f);
    }
    return path;
}

std::string NameOf(const Source& s) {
    return fmt::format("{} {} {} {}", s.gesture, s.subject, s.speed, s.rep);
}

// The first arm of a "v": up to its lowest point (the greatest screen y).
std::vector<glm::vec3> FirstArm(const std::vector<glm::vec3>& points) {
    std::size_t low = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].y > points[low].y) low = i;
    return {points.begin(), points.begin() + static_cast<long>(low) + 1};
}

// The first 55 % of a stroke.
std::vector<glm::vec3> FirstPart(const std::vector<glm::vec3>& points) {
    const std::size_t n = std::max<std::size_t>(2, points.size() * 55 / 100);
    return {points.begin(), points.begin() + static_cast<long>(n)};
}

}  // namespace

std::vector<LibraryCandidate> MakeLibraryCandidates(const std::filesystem::path& strokesFile,
                                                    const BoardContent& board) {
    std::ifstream in(strokesFile);
    if (!in) throw std::runtime_error(strokesFile.string() + ": cannot be opened");
    nlohmann::json doc;
    try {
        in >> doc;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(strokesFile.string() + ": is not valid JSON (" + e.what() + ")");
    }
    if (!doc.is_array()) throw std::runtime_error(strokesFile.string() + ": must hold a list");

    std::vector<Source> sources;
    for (const auto& e : doc) {
        Source s;
        s.subject = e.at("subject").get<std::string>();
        s.speed = e.at("speed").get<std::string>();
        s.gesture = e.at("gesture").get<std::string>();
        s.rep = e.at("rep").get<int>();
        for (const auto& p : e.at("points"))
            s.points.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
        // One drawing of each gesture per subject and speed: the first repetition.
        if (s.rep == 1 && Categories().count(s.gesture)) sources.push_back(std::move(s));
    }

    const StrokeRecorder recorder(board, board.recording.mainCameraZ);
    std::vector<LibraryCandidate> out;
    auto add = [&](std::string name, std::string category, const std::vector<glm::vec3>& points) {
        if (points.size() < 2) return;
        LibraryCandidate c{std::move(name), std::move(category),
                           recorder.Record(OnBoard(points, board))};
        if (c.worldPositions.size() >= 2) out.push_back(std::move(c));
    };
    for (const Source& s : sources) {
        add(NameOf(s), Categories().at(s.gesture), s.points);
        if (s.gesture == "v") add("line (" + NameOf(s) + ")", "line", FirstArm(s.points));
        if (s.gesture == "circle") add("arc (" + NameOf(s) + ")", "arc", FirstPart(s.points));
    }
    return out;
}

void WriteLibrary(const std::filesystem::path& out, const std::vector<LibraryCandidate>& records,
                  const std::string& about) {
    // One recording per line keeps the file readable and its diffs small.
    std::ostringstream text;
    text << "{\n  \"about\": " << nlohmann::json(about).dump() << ",\n  \"records\": [\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        text << "    {\"name\": " << nlohmann::json(records[i].name).dump()
             << ", \"worldPositions\": [";
        for (std::size_t j = 0; j < records[i].worldPositions.size(); ++j) {
            const glm::vec3& p = records[i].worldPositions[j];
            text << (j ? ", " : "") << fmt::format("[{:.5f}, {:.5f}, {:.5f}]", p.x, p.y, p.z);
        }
        text << "]}" << (i + 1 < records.size() ? "," : "") << "\n";
    }
    text << "  ]\n}\n";
    std::ofstream f(out);
    if (!f) throw std::runtime_error(out.string() + ": cannot be written");
    f << text.str();
}
