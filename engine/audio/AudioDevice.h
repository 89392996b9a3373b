#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/World.h"

namespace engine {

class Mixer;

// The sound card through SDL's audio: a thread that pulls the mixer's output in small blocks.
// SDL_AUDIODRIVER picks the driver as usual ("disk" writes the output to SDL_DISKAUDIOFILE).
class AudioDevice {
  public:
    // Opens the default output device for the mixer (which must outlive the device) and starts
    // it. Returns nothing, and says why in *why, when there is no device.
    static std::unique_ptr<AudioDevice> Open(Mixer& mixer, std::string* why);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int sampleRate() const { return rate_; }
    // SDL's name of the driver in use ("pulseaudio", "alsa", "disk", ...).
    const std::string& driver() const { return driver_; }

    // Whether the device plays in step with the game's frames (see Audio::FollowGameClock).
    bool followsGameClock() const { return follow_; }
    // In step: the game has run seconds more of its clock. Lets the device mix that much and
    // waits until it has mixed every whole block of it, so the sounds the next frame starts
    // land at the same sample on every run, however fast either side goes.
    void GameAdvanced(double seconds);

  private:
    AudioDevice() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);
    // Lets both sides run freely from now on (before the device closes).
    void Release();

    Mixer* mixer_ = nullptr;
    unsigned device_ = 0;
    int rate_ = 0;
    std::string driver_;
    std::unique_ptr<float[]> buffer_;
    int bufferFrames_ = 0;
    // In step with the game: the sample frames the game's clock has covered, how many the
    // device has mixed, and the size of its last block. Guarded by stepMutex_.
    bool follow_ = false;
    std::mutex stepMutex_;
    std::condition_variable stepChanged_;
    long long covered_ = 0;
    long long mixed_ = 0;
    int blockFrames_ = 0;
    bool released_ = false;
    double carry_ = 0.0;
};

// The run's sound: one mixer for the whole program, and the device when there is one.
class Audio {
  public:
    // The program's mixer; it exists from the first call on, with or without a device.
    static Mixer& Shared();
    // Opens the device for the shared mixer. Without one, a single warning says so and the
    // game goes on silently. Returns whether a device is open.
    static bool OpenDevice();
    static void CloseDevice();
    static bool HasDevice();
    static const AudioDevice* Device();
    // For runs on a stepped clock, whose game time is not the wall's: the device opened after
    // this plays in step with the game's frames instead of the wall clock. It mixes a block
    // only once the game's clock has covered it, and each frame waits until the device has
    // mixed what the frame covered, so every sound lands where the game's clock puts it (a
    // disk driver's file is the same at any speed). The page (one thread) always plays on
    // the wall clock.
    static void FollowGameClock(bool on);
};

// Keeps a mixer's stream on the game's real clock when no device pulls it: at the end of every
// frame it skips the frame's real time worth of samples, so voices end as they would on a device.
// With a device it does nothing.
class AudioSystem : public FrameSystem {
  public:
    explicit AudioSystem(Mixer& mixer) : mixer_(mixer) {}
    void EndFrame() override;

  private:
    Mixer& mixer_;
    double carry_ = 0.0;
};

}  // namespace engine
