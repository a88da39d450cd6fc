#pragma once

#include <string>

#include "tools/soundgen/Synth.h"

enum class VoiceKind { MALE, FEMALE };

// Speaks a short Japanese call with espeak-ng (run directly, no shell) and
// returns the cleaned-up recording. 0 on success, else nonzero with a message.
int SpeakCall(const std::string& text, VoiceKind kind, const std::string& scratchFile,
              CSignal& signal, std::string& error);
