#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound held in memory: float samples in [-1, 1], one or two channels interleaved, at its own
// sample rate. Clips are shared read-only between the game and the mixer's thread.
struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    int channels = 1;  // 1 or 2
    std::vector<float> samples;

    // Sample frames (one value per channel each).
    long long Frames() const {
        return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
    }
    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
    }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
