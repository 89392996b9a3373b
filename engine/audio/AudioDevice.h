#pragma once

#include <memory>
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

  private:
    AudioDevice() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);

    Mixer* mixer_ = nullptr;
    unsigned device_ = 0;
    int rate_ = 0;
    std::string driver_;
    std::unique_ptr<float[]> buffer_;
    int bufferFrames_ = 0;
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
