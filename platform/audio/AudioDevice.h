#pragma once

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

// True when the output can be opened (it is closed again unless already in use).
bool ProbeAudioOutput();

}  // namespace platform
