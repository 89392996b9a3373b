#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "engine/services/GameServices.h"

// Stands in for the main loop: posted work runs when the test drains it.
struct MainLoop {
    std::deque<std::function<void()>> queue;
    engine::MainLoopPost Post() {
        return [this](std::function<void()> f) { queue.push_back(std::move(f)); };
    }
    void Drain() {
        while (!queue.empty()) {
            auto f = std::move(queue.front());
            queue.pop_front();
            f();
        }
    }
};
