// The shipped content, loaded once per benchmark program, and levels found by name (the level
// order may change, the names do not).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/content/ContentLoader.h"

namespace bench_content {

inline std::shared_ptr<const GameContent> Content() {
    static const auto content =
        std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    return content;
}

// The scene index of the level with this name; 0 when there is none.
inline int SceneOf(const std::string& name) {
    const std::vector<LevelContent>& levels = Content()->levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

// The same, for a benchmark that cannot run without the level: stops the program when it is gone.
inline int RequireScene(const std::string& name) {
    const int scene = SceneOf(name);
    if (scene == 0) {
        std::fprintf(stderr, "no level named %s\n", name.c_str());
        std::exit(1);
    }
    return scene;
}

}  // namespace bench_content
