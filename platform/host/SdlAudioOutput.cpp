/*
 * Opens SDL's default audio device and hands each buffer SDL requests to the fill function. An
 * opened output holds one use of SDL's audio subsystem, which its destructor gives back.
 */
#include "platform/host/SdlAudioOutput.h"

#include <SDL.h>
#include <string>

DeviceResult<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::open(int sampleRate, Fill fill) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return DeviceError{std::string("no audio: ") + SDL_GetError()};
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(fill)));
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = &SdlAudioOutput::callback;
    // SDL keeps this raw pointer for the callback, so the object lives on the heap and cannot be
    // copied.
    wanted.userdata = output.get();
    // No changes allowed: SDL converts to what the device plays.
    SDL_AudioSpec obtained{};
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // The device number stays 0, so the destructor does nothing and the subsystem is released just
    // once, here.
    if (output->m_device == 0) {
        DeviceError error{std::string("no audio device: ") + SDL_GetError()};
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    return output;
}

SdlAudioOutput::SdlAudioOutput(Fill fill)
    : m_fill(std::move(fill)) {}

SdlAudioOutput::~SdlAudioOutput() {
    if (m_device == 0)
        return;
    // Closing comes first because it ends the callbacks, which use m_fill.
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::setPaused(bool paused) {
    SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

const char* SdlAudioOutput::driver() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // SDL counts bytes: 1024 mono samples arrive as 2048.
    output->m_fill({reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t)});
}
