#pragma once

#include "engine/device/DeviceResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// A mono 16-bit sound output through SDL's audio. The fill function runs on
// SDL's audio thread and must fill the whole span (silence where it has nothing).
class SdlAudioOutput {
public:
    using Fill = std::function<void(std::span<int16_t>)>;

    // Opens the default output device, paused; fails when there is none.
    static DeviceResult<std::unique_ptr<SdlAudioOutput>> open(int sampleRate, Fill fill);

    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void setPaused(bool paused);
    // The driver SDL plays through ("pulseaudio", "alsa", "disk", ...).
    const char* driver() const;

private:
    explicit SdlAudioOutput(Fill fill);
    static void callback(void* self, uint8_t* stream, int bytes);

    Fill m_fill;
    uint32_t m_device = 0;
};
