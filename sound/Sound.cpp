/*
 * Splits milliseconds into hours, minutes, seconds and milliseconds, and joins them back, for
 * every CSound.
 */
#include "sound/Sound.h"

#include <cstdint>

int CSound::MsToTime(int ms, int* hours, int* minutes, int* seconds, int* milliseconds) {
    if (ms < 0) {
        return -1;
    }
    *milliseconds = ms % 1000;
    *seconds = (ms / 1000) % 60;
    *minutes = (ms / 60000) % 60;
    *hours = ms / 3600000;
    return 0;
}

int CSound::TimeToMs(int* out, int hours, int minutes, int seconds, int milliseconds) {
    if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0) {
        return -1;
    }
    // Summed in 64 bits; 1 h 2 min 3 s 4 ms gives 3723004.
    int64_t total = ((int64_t(hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    *out = static_cast<int>(total);
    return 0;
}
