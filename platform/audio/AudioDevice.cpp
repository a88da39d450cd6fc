#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <mutex>

namespace platform {

namespace {

constexpr uint32_t kOutputRate = 44100;

struct OutputState {
    std::mutex lock;
    AudioBackend backend = AudioBackend::SYSTEM;
    int users = 0;
    std::shared_ptr<AudioMixer> mixer;
    SDL_AudioDeviceID device = 0;
};

OutputState& State() {
    static OutputState* state = new OutputState;  // outlives every static sound object
    return *state;
}

void FeedDevice(void* userdata, Uint8* stream, int length) {
    static_cast<AudioMixer*>(userdata)->Render(reinterpret_cast<int16_t*>(stream),
                                               static_cast<uint32_t>(length) / 4);
}

// Opens the system output for the mixer; the state's lock is held.
bool OpenSystemOutput(OutputState& state, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = FeedDevice;
    want.userdata = state.mixer.get();
    SDL_AudioSpec have{};
    state.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (state.device == 0) {
        if (error) {
            *error = SDL_GetError();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(state.device, 0);
    return true;
}

void CloseSystemOutput(OutputState& state) {
    if (state.device != 0) {
        SDL_CloseAudioDevice(state.device);
        state.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace

void SelectAudioBackend(AudioBackend backend) {
    OutputState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.backend = backend;
}

std::shared_ptr<AudioMixer> AcquireAudioMixer(std::string* error) {
    OutputState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.users == 0) {
        state.mixer = AudioMixer::Create(kOutputRate);
        if (state.backend == AudioBackend::SYSTEM && !OpenSystemOutput(state, error)) {
            state.mixer.reset();
            return nullptr;
        }
    }
    ++state.users;
    return state.mixer;
}

void ReleaseAudioMixer() {
    OutputState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.users == 0) {
        return;
    }
    if (--state.users == 0) {
        CloseSystemOutput(state);
        state.mixer.reset();
    }
}

bool ProbeAudioOutput() {
    std::shared_ptr<AudioMixer> mixer = AcquireAudioMixer();
    if (!mixer) {
        return false;
    }
    ReleaseAudioMixer();
    return true;
}

}  // namespace platform
