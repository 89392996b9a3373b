#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A typed listener list. Listeners are keyed by their owner (usually the
// component that listens), so an owner can remove what it added. Raising the
// event calls the listeners present when it was raised; listeners added or
// removed by a listener take effect for the next raise, except that a removed
// listener is not called any more in the current one.
template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    void Add(const void* owner, Listener listener) {
        entries_.push_back({owner, std::move(listener), nextSerial_++, true});
    }

    // Removes every listener that owner added.
    void Remove(const void* owner) {
        for (auto& e : entries_)
            if (e.owner == owner) e.live = false;
        if (raising_ == 0) Compact();
    }

    bool Has(const void* owner) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.live && e.owner == owner; });
    }

    int Count() const {
        return static_cast<int>(
            std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
    }

    void Clear() {
        for (auto& e : entries_)
            e.live = false;
        if (raising_ == 0) Compact();
    }

    void Invoke(Args... args) {
        ++raising_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!entries_[i].live) continue;
            Listener copy = entries_[i].listener;  // the entry may move if a listener adds one
            copy(args...);
        }
        if (--raising_ == 0) Compact();
    }

  private:
    struct Entry {
        const void* owner;
        Listener listener;
        unsigned long serial;
        bool live;
    };

    void Compact() {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return !e.live; }),
                       entries_.end());
    }

    std::vector<Entry> entries_;
    unsigned long nextSerial_ = 0;
    int raising_ = 0;
};

}  // namespace engine
