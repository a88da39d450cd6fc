#pragma once

#include <string>

#include "tools/soundgen/Synth.h"

// Writes 16-bit mono PCM at kSampleRate; samples are clipped to -1..1.
// 0 on success, 1 when the file cannot be written.
int WriteWave(const std::string& path, const CSignal& signal);

// Reads a 16-bit mono PCM WAV (as the speech synthesiser writes it) and
// resamples it to kSampleRate. 0 on success, 1 unreadable, 2 not 16-bit mono PCM.
int ReadWave(const std::string& path, CSignal& signal);
