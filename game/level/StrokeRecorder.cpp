#include "game/level/StrokeRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/level/BoardBuilder.h"

StrokeRecorder::StrokeRecorder(const BoardContent& board, float mainCameraZ)
    : board_(board), depth_(board.worldZ - mainCameraZ) {}

std::vector<glm::vec3> StrokeRecorder::ToWorld(const std::vector<glm::vec2>& boardPoints) const {
    // The draw camera of the level, on the reference screen. A world of its own
    // holds it for the moment of the conversion; the world that was current
    // before is current again afterwards.
    const int oldWidth = engine::Screen::width();
    const int oldHeight = engine::Screen::height();
    engine::Screen::SetSize(board_.referenceScreen.x, board_.referenceScreen.y);
    std::vector<glm::vec3> world;
    {
        engine::World scratch;
        engine::Camera* cam = MakeDrawCamera(scratch, board_);
        for (const glm::vec2& p : boardPoints)
            world.push_back(cam->ScreenToWorldPoint({p.x, p.y, depth_}));
    }
    engine::Screen::SetSize(oldWidth, oldHeight);
    return world;
}

glm::vec3 StrokeRecorder::ToWorld(glm::vec2 boardPoint) const {
    return ToWorld(std::vector<glm::vec2>{boardPoint}).front();
}

std::vector<glm::vec3> StrokeRecorder::Record(const std::vector<glm::vec3>& path) const {
    std::vector<glm::vec2> out;
    if (path.empty()) return {};
    const double frame = 1.0 / static_cast<double>(board_.recording.frameRate);
    const glm::vec2 scale = board_.scale;
    auto boardPoint = [&](glm::vec2 screen) { return screen / scale; };

    // The frame the finger goes down in: the stroke opens with that point.
    glm::vec2 finger(path[0]);
    glm::vec3 previous(boardPoint(finger), 0.0f);
    out.push_back(glm::vec2(previous));
    std::size_t next = 1;
    // A time past the longest stroke (or not a number) ends the recording there.
    const double last = path.back().z;
    const double end = std::isfinite(last) ? std::min(last, kMaxSeconds) : 0.0;
    for (long long k = 1; static_cast<double>(k) * frame <= end + frame; ++k) {
        const double t = static_cast<double>(k) * frame;
        // Where the finger is in this frame: the last position reached by then.
        glm::vec2 now = finger;
        while (next < path.size() && path[next].z <= t)
            now = glm::vec2(path[next++]);
        if (now == finger) continue;  // resting: nothing moved in this frame
        finger = now;
        // The board compares the raw position with the last (scaled) point.
        if (glm::distance(glm::vec3(now, 0.0f), previous) > board_.minDistanceBetweenPoints) {
            previous = glm::vec3(boardPoint(now), 0.0f);
            out.push_back(glm::vec2(previous));
        }
    }
    return ToWorld(out);
}
