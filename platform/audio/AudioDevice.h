#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioMixer.h"

namespace platform {

// Where the process's mixer goes: the system's sound output, or nowhere (whoever holds the
// mixer renders it by hand, as tests do).
enum class AudioBackend { SYSTEM, OFFLINE };

// Chosen once, before the first acquisition; SYSTEM unless changed.
void SelectAudioBackend(AudioBackend backend);

// The one mixer of the process. The first acquisition opens the output (44.1 kHz 16-bit
// stereo); every acquisition that returns a mixer needs one ReleaseAudioMixer, and the last
// closes the output. Null when the output cannot be opened, with the reason in *error.
std::shared_ptr<AudioMixer> AcquireAudioMixer(std::string* error = nullptr);
void ReleaseAudioMixer();

// True while the system output rests (paused because nothing plays) or is not open.
bool IsAudioOutputPaused();
// True while the system output's device is open: from the first acquisition until the mixer
// has been idle for the rest time, and again from the next sound.
bool IsAudioOutputOpen();
// How long the mixer stays idle before the system output's device is closed; 2 s unless set.
void SetAudioRestBeforeClose(uint32_t milliseconds);

// True when the output can be opened (it is closed again unless already in use).
bool ProbeAudioOutput();

}  // namespace platform
