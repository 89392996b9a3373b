/*
 * Cuts a library of leg drawings from human stroke logs and writes records of that form as JSON.
 * MakeLibraryCandidates keeps the first repetition of the gestures it has a category for, then
 * passes whole strokes and cut pieces through one helper that fits them to the board and records
 * them in world space. WriteLibrary does not depend on that step: it stores the names and
 * positions of whatever records it is given, and leaves their categories out.
 */
#include "app/sim/LibraryMaker.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "game/content/ContentLoader.h"
#include "game/content/HumanStrokes.h"
#include "game/level/StrokeRecorder.h"

namespace {

// Also serves as the filter: a gesture without an entry is dropped, which is why the later at()
// finds its key. "line" and "arc" have no gesture here because they are given directly to cut
// strokes.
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

}  // namespace

namespace {

std::string NameOf(const HumanStroke& s) {
    return fmt::format("{} {} {} {}", s.gesture, s.subject, s.speed, s.rep);
}

// The first arm of a "v": up to its lowest point (the greatest screen y).
std::vector<glm::vec3> FirstArm(const std::vector<glm::vec3>& points) {
    // The strict comparison keeps the first of equally low points: y values 10, 80, 80, 20 give an
    // arm of two points.
    std::size_t low = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].y > points[low].y) low = i;
    return {points.begin(), points.begin() + static_cast<long>(low) + 1};
}

// The first 55 % of a stroke.
std::vector<glm::vec3> FirstPart(const std::vector<glm::vec3>& points) {
    // Integer division rounds down, so 41 points keep 22; 3 points would keep 1 and are raised to
    // 2.
    const std::size_t n = std::max<std::size_t>(2, points.size() * 55 / 100);
    return {points.begin(), points.begin() + static_cast<long>(n)};
}

}  // namespace

std::vector<LibraryCandidate> MakeLibraryCandidates(const std::filesystem::path& strokesFile,
                                                    const BoardContent& board) {
    std::vector<HumanStroke> sources;
    for (HumanStroke& s : ReadHumanStrokes(strokesFile)) {
        // One drawing of each gesture per subject and speed: the first repetition.
        if (s.rep == 1 && Categories().count(s.gesture)) sources.push_back(std::move(s));
    }

    const StrokeRecorder recorder(board, board.recording.mainCameraZ);
    std::vector<LibraryCandidate> out;
    // Size is checked twice because recording can thin a stroke: points closer than the board's
    // minimum distance may leave fewer than two.
    auto add = [&](std::string name, std::string category, const std::vector<glm::vec3>& points) {
        if (points.size() < 2) return;
        LibraryCandidate c{std::move(name), std::move(category),
                           recorder.Record(OnBoard(points, board, board.recording.scale))};
        if (c.worldPositions.size() >= 2) out.push_back(std::move(c));
    };
    for (const HumanStroke& s : sources) {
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
        // dump() adds the quotes and escapes, so a name cannot break the hand-built JSON.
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
    // The whole text is ready before the file is opened, so an error while formatting leaves an
    // existing library untouched.
    if (!f) throw std::runtime_error(out.string() + ": cannot be written");
    f << text.str();
}
