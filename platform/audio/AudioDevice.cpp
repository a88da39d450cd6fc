#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

constexpr uint32_t kOutputRate = 44100;

// Pauses the device while the mixer has nothing to play, so the output thread does no mixing
// of silence; a sound that starts resumes it, from its first sample.
class DeviceRest final : public AudioActivityListener {
public:
    void OnMixerActive() override {
        if (device != 0) SDL_PauseAudioDevice(device, 0);
    }
    // Called from inside the device's callback, whose lock (a recursive one) this thread holds.
    void OnMixerIdle() override {
        if (device != 0) SDL_PauseAudioDevice(device, 1);
    }
    std::atomic<SDL_AudioDeviceID> device{0};
};

struct OutputState {
    std::mutex lock;
    AudioBackend backend = AudioBackend::SYSTEM;
    int users = 0;
    std::shared_ptr<AudioMixer> mixer;
    SDL_AudioDeviceID device = 0;
    DeviceRest rest;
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
    // Opened paused; the mixer starts idle and wakes the device when a sound starts.
    state.rest.device = state.device;
    state.mixer->SetActivityListener(&state.rest);
    if (!state.mixer->IsIdle()) {
        SDL_PauseAudioDevice(state.device, 0);
    }
    return true;
}

void CloseSystemOutput(OutputState& state) {
    if (state.device != 0) {
        state.mixer->SetActivityListener(nullptr);
        state.rest.device = 0;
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

bool IsAudioOutputPaused() {
    OutputState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.device == 0 || SDL_GetAudioDeviceStatus(state.device) == SDL_AUDIO_PAUSED;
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
