#pragma once

// The game's content, loaded once by a test program and shared by all of its tests.
#include <memory>

#include "game/content/ContentLoader.h"

inline std::shared_ptr<const GameContent> SharedContent() {
    static const auto content =
        std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    return content;
}
