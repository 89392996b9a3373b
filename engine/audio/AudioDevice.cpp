#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace {

// ALSA's own error reports (what it tells about a missing card or configuration) go nowhere:
// when the device cannot be opened, the one warning of Audio::OpenDevice says so instead.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its errors to stderr through a handler that can be replaced. SDL loads the library
// by itself when it tries the ALSA driver; loading it here first (the same library then serves
// SDL) lets the handler be replaced before SDL opens anything. Without ALSA nothing changes.
void QuietAlsa() {
#ifdef __EMSCRIPTEN__
    // A page plays through Web Audio: there is no ALSA to quieten.
#else
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&IgnoreAlsaError);
        return set != nullptr;  // the library stays loaded for SDL
    }();
    (void)done;
#endif
}

}  // namespace

namespace engine {

namespace {
bool& FollowSetting() {
    static bool follow = false;
    return follow;
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, std::string* why) {
    QuietAlsa();
    auto fail = [&](std::string text) -> std::unique_ptr<AudioDevice> {
        if (why) *why = std::move(text);
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());

    SDL_AudioSpec want{};
    want.freq = mixer.outputRate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 480;  // 10 ms at 48 kHz
    want.callback = &AudioDevice::Callback;
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->mixer_ = &mixer;
#ifndef __EMSCRIPTEN__
    // The page's audio runs on its only thread, where waiting for the game would stop both.
    device->follow_ = FollowSetting();
#endif
    want.userdata = device.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        std::string text = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(text.empty() ? "no output device" : text);
    }
    device->device_ = id;
    device->rate_ = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "";
    device->bufferFrames_ = std::max<int>(have.samples, 256);
    device->blockFrames_ = std::max<int>(have.samples, 1);
    device->buffer_ =
        std::make_unique<float[]>(static_cast<std::size_t>(device->bufferFrames_) * 2);
    mixer.SetOutputRate(have.freq);
    SDL_PauseAudioDevice(id, 0);
    return device;
}

AudioDevice::~AudioDevice() {
    Release();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    int frames = bytes / static_cast<int>(2 * sizeof(Sint16));
    if (d->follow_) {
        // The block waits until the game's clock has covered it.
        std::unique_lock lock(d->stepMutex_);
        d->blockFrames_ = std::max(frames, 1);
        d->stepChanged_.wait(lock,
                             [&] { return d->released_ || d->covered_ >= d->mixed_ + frames; });
    }
    const int blockFrames = frames;
    while (frames > 0) {
        const int n = std::min(frames, d->bufferFrames_);
        d->mixer_->Render(d->buffer_.get(), n);
        for (int i = 0; i < n * 2; ++i) {
            const float v = std::clamp(d->buffer_[i], -1.0f, 1.0f);
            *out++ = static_cast<Sint16>(std::lround(v * 32767.0f));
        }
        frames -= n;
    }
    if (d->follow_) {
        // Counted once mixed, so the game's next commands cannot reach this block.
        {
            std::lock_guard lock(d->stepMutex_);
            d->mixed_ += blockFrames;
        }
        d->stepChanged_.notify_all();
    }
}

void AudioDevice::GameAdvanced(double seconds) {
    if (!follow_) return;
    carry_ += seconds * rate_;
    const long long frames = static_cast<long long>(std::floor(carry_));
    carry_ -= static_cast<double>(frames);
    std::unique_lock lock(stepMutex_);
    if (released_) return;
    covered_ += frames;
    stepChanged_.notify_all();
    // Until the device cannot mix another whole block of what is covered. A device that stops
    // pulling (a driver that hangs) must not stop the game: after two seconds it goes on alone.
    const bool mixed = stepChanged_.wait_for(lock, std::chrono::seconds(2), [&] {
        return released_ || covered_ - mixed_ < blockFrames_;
    });
    if (mixed) return;
    released_ = true;
    lock.unlock();
    stepChanged_.notify_all();
    Log::Warning("sound: the device stopped taking sound; the game goes on without waiting for it");
}

void AudioDevice::Release() {
    {
        std::lock_guard lock(stepMutex_);
        released_ = true;
    }
    stepChanged_.notify_all();
}

namespace {
std::unique_ptr<AudioDevice>& DeviceSlot() {
    static std::unique_ptr<AudioDevice> device;
    return device;
}
}  // namespace

Mixer& Audio::Shared() {
    static Mixer mixer;
    return mixer;
}

bool Audio::OpenDevice() {
    if (DeviceSlot()) return true;
    std::string why;
    DeviceSlot() = AudioDevice::Open(Shared(), &why);
    if (!DeviceSlot()) {
        Log::WarningF("no audio device ({}): the game plays on without sound", why);
        return false;
    }
    Log::InfoF("sound: {} at {} Hz", DeviceSlot()->driver(), DeviceSlot()->sampleRate());
    return true;
}

void Audio::CloseDevice() {
    DeviceSlot().reset();
}

bool Audio::HasDevice() {
    return DeviceSlot() != nullptr;
}

const AudioDevice* Audio::Device() {
    return DeviceSlot().get();
}

void Audio::FollowGameClock(bool on) {
    FollowSetting() = on;
}

void AudioSystem::EndFrame() {
    if (Audio::HasDevice() && &mixer_ == &Audio::Shared()) {
        DeviceSlot()->GameAdvanced(static_cast<double>(World::Current().clock().unscaledDeltaTime));
        return;
    }
    carry_ += static_cast<double>(World::Current().clock().unscaledDeltaTime) * mixer_.outputRate();
    const int frames = static_cast<int>(std::floor(carry_));
    carry_ -= frames;
    mixer_.Skip(frames);
}

}  // namespace engine
