/*
 * Runs the espeak-ng speech synthesiser as a child process to render a Japanese call into a
 * scratch WAV file, waits for it to finish, then reads that file back with ReadWave, which
 * resamples it to kSampleRate, and trims the quiet start. Each failure has its own code: 1 when
 * the process cannot start, 2 when it does not exit normally with status 0, and 3 when its file
 * cannot be read.
 */
#include "tools/soundgen/Voice.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <vector>

#include "tools/soundgen/WaveFile.h"

// Passed to posix_spawnp so that the child inherits this tool's environment, including the PATH
// used to find espeak-ng.
extern char** environ;

int SpeakCall(const std::string& text, VoiceKind kind, const std::string& scratchFile,
              CSignal& signal, std::string& error) {
    // A called word is said short and loud: a faster rate and a raised pitch.
    std::vector<std::string> args = {"espeak-ng",
                                     "-v",
                                     kind == VoiceKind::MALE ? "ja" : "ja+f3",
                                     "-p",
                                     kind == VoiceKind::MALE ? "45" : "70",
                                     "-s",
                                     "165",
                                     "-a",
                                     "180",
                                     "-w",
                                     scratchFile,
                                     text};
    // posix_spawnp takes a null-terminated array of mutable pointers; these point into args, so
    // args must stay alive until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) {
        error = "cannot run espeak-ng (install the espeak-ng package)";
        return 1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "espeak-ng failed for " + text;
        return 2;
    }
    if (ReadWave(scratchFile, signal) != 0) {
        error = "espeak-ng wrote an unreadable file for " + text;
        return 3;
    }
    // Drop the leading silence so that the voice answers the balloon at once.
    std::size_t start = 0;
    while (start < signal.size() && std::abs(signal[start]) < 0.01f) ++start;
    // Keeps 220 samples (10 ms at 22050 Hz) before the first sample reaching 0.01, so the onset is
    // not cut; for example, start 1000 erases 780 samples, and start 200 erases none.
    signal.erase(signal.begin(), signal.begin() + static_cast<long>(start > 220 ? start - 220 : 0));
    return 0;
}
