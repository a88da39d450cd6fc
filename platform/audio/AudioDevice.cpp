#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kDefaultRestBeforeCloseMs = 2000;

// Rests the output while the mixer has nothing to play. A render that finds nothing pauses
// the device at once, so its thread mixes no silence; a paused device's thread still wakes
// for every buffer (43 times a second), so after a quiet spell the keeper closes the device,
// and a silent program has no output thread at all. A sound that starts resumes the device,
// or has the keeper open it again; the sound plays from its first sample either way, as a
// buffer moves only as the mixer renders.
//
// The keeper is one thread, asleep on a condition until told of a change, that alone opens
// and closes the device after the first open. The idle call only pauses the device it runs in
// and flags the keeper: it comes from inside the device's callback, where a device cannot be
// closed.
class DeviceRest final : public AudioActivityListener {
public:
    // A paused device resumes here at once; a closed one is the keeper's to open.
    void OnMixerActive() override;
    // Called from inside the device's callback, whose lock (a recursive one) this thread holds.
    // The device stays valid meanwhile: closing it waits for the callback to return.
    void OnMixerIdle() override {
        if (const SDL_AudioDeviceID open = device; open != 0) SDL_PauseAudioDevice(open, 1);
        {
            std::lock_guard<std::mutex> guard(lock);
            idlePending = true;
        }
        changed.notify_one();
    }

    // The open device, set while its callback may run; 0 for none.
    std::atomic<SDL_AudioDeviceID> device{0};
    // The keeper's flags, the rest time and the keeper's wake-up.
    std::mutex lock;
    std::condition_variable changed;
    bool activePending = false;
    bool idlePending = false;
    bool keeperStarted = false;
    uint32_t restBeforeCloseMs = kDefaultRestBeforeCloseMs;
};

struct OutputState {
    std::mutex lock;
    AudioBackend backend = AudioBackend::SYSTEM;
    int users = 0;
    std::shared_ptr<AudioMixer> mixer;
    SDL_AudioDeviceID device = 0;
    bool systemOutput = false;  // the audio subsystem is up for the mixer
    DeviceRest rest;
};

OutputState& State() {
    static OutputState* state = new OutputState;  // outlives every static sound object
    return *state;
}

void DeviceRest::OnMixerActive() {
    {
        OutputState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.device != 0) SDL_PauseAudioDevice(state.device, 0);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        activePending = true;
        idlePending = false;
    }
    changed.notify_one();
}

void FeedDevice(void* userdata, Uint8* stream, int length) {
    static_cast<AudioMixer*>(userdata)->Render(reinterpret_cast<int16_t*>(stream),
                                               static_cast<uint32_t>(length) / 4);
}

// Opens the device for the mixer, playing unless the mixer is idle; the state's lock is held.
bool OpenDevice(OutputState& state, std::string* error) {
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
        return false;
    }
    // Opened paused: known to the idle call before its callback first runs.
    state.rest.device = state.device;
    if (!state.mixer->IsIdle()) {
        SDL_PauseAudioDevice(state.device, 0);
    }
    return true;
}

void CloseDevice(OutputState& state) {
    if (state.device != 0) {
        state.rest.device = 0;
        SDL_CloseAudioDevice(state.device);
        state.device = 0;
    }
}

// The keeper's body: opens the device when a sound starts on a closed one, closes it when the
// mixer has stayed idle for the rest time. Runs for the rest of the process; it sleeps while
// nothing changes.
void KeepDevice() {
    OutputState& state = State();
    DeviceRest& rest = state.rest;
    std::unique_lock<std::mutex> flags(rest.lock);
    for (;;) {
        if (rest.activePending) {
            rest.activePending = false;
            flags.unlock();
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (state.systemOutput && state.device == 0 && !state.mixer->IsIdle()) {
                    OpenDevice(state, nullptr);
                }
            }
            flags.lock();
            continue;
        }
        if (rest.idlePending) {
            const auto rested = std::chrono::milliseconds(rest.restBeforeCloseMs);
            if (rest.changed.wait_for(flags, rested, [&] { return rest.activePending; })) continue;
            rest.idlePending = false;
            flags.unlock();
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (state.systemOutput && state.mixer->IsIdle()) CloseDevice(state);
            }
            flags.lock();
            continue;
        }
        rest.changed.wait(flags);
    }
}

// Opens the system output for the mixer; the state's lock is held.
bool OpenSystemOutput(OutputState& state, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    // Opened paused: the mixer starts idle and wakes the device when a sound starts.
    if (!OpenDevice(state, error)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    state.systemOutput = true;
    state.mixer->SetActivityListener(&state.rest);
    bool startKeeper = false;
    {
        std::lock_guard<std::mutex> guard(state.rest.lock);
        // Nothing has played yet: the rest starts now, so a program that never plays closes
        // its device as one that went quiet does.
        state.rest.activePending = false;
        state.rest.idlePending = true;
        startKeeper = !state.rest.keeperStarted;
        state.rest.keeperStarted = true;
    }
    if (startKeeper) {
        std::thread(KeepDevice).detach();
    } else {
        state.rest.changed.notify_one();
    }
    return true;
}

void CloseSystemOutput(OutputState& state) {
    if (!state.systemOutput) {
        return;
    }
    state.mixer->SetActivityListener(nullptr);
    CloseDevice(state);
    state.systemOutput = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

bool IsAudioOutputOpen() {
    OutputState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.device != 0;
}

void SetAudioRestBeforeClose(uint32_t milliseconds) {
    DeviceRest& rest = State().rest;
    {
        std::lock_guard<std::mutex> guard(rest.lock);
        rest.restBeforeCloseMs = milliseconds;
    }
    rest.changed.notify_one();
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
