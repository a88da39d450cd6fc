/*
 * Renders each MIDI file of a SynthWork into memory as 16-bit interleaved stereo through
 * FluidSynth, returning false with a reason at the first step that fails. One synthesiser is built
 * with a single core, no reverb or chorus and sample-driven timing, and the soundfont is loaded
 * into it once. Each file then gets a Player of its own, is written in chunks, is checked for
 * ticks read, and the synth is reset before the next file. Synth and Player free what they hold on
 * every return, and each Player is destroyed before the Synth.
 */
#include "bench/sound/SynthPeer.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>

namespace {

// fluid_synth_write_s16 renders whole blocks of this many frames.
constexpr std::uint64_t kBlockFrames = 64;
// Caps the frames per write call: a request of 10000 frames is written as 4096, 4096 and 1808.
constexpr std::uint64_t kWriteFrames = 4096;

class Synth {
public:
    Synth() = default;
    ~Synth() {
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // May be null; RenderWithSynth checks it before any setting is made.
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
};

class Player {
public:
    explicit Player(fluid_synth_t* synth) : player(new_fluid_player(synth)) {}
    ~Player() {
        if (player != nullptr) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    fluid_player_t* player;
};

}  // namespace

bool RenderWithSynth(const std::string& soundFont, const SynthWork& work, std::string& why) {
    // Clears the log function of every level from FLUID_PANIC through FLUID_DBG.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    Synth made;
    if (made.settings == nullptr) {
        why = "FluidSynth made no settings";
        return false;
    }
    fluid_settings_setnum(made.settings, "synth.sample-rate", work.rate);
    fluid_settings_setint(made.settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(made.settings, "synth.gain", 0.5);
    fluid_settings_setint(made.settings, "synth.reverb.active", 0);
    fluid_settings_setint(made.settings, "synth.chorus.active", 0);
    fluid_settings_setint(made.settings, "synth.cpu-cores", 1);
    // The player advances by rendered samples rather than wall time, so rendering faster than real
    // time keeps the MIDI timing.
    fluid_settings_setstr(made.settings, "player.timing-source", "sample");
    made.synth = new_fluid_synth(made.settings);
    if (made.synth == nullptr) {
        why = "FluidSynth made no synthesiser";
        return false;
    }
    // The soundfont's samples are read in an OpenMP region: on one thread, as the program reads
    // them.
    using SetThreadCount = void (*)(int);
    // Looked up at run time in the loaded objects; where no OpenMP runtime is present, the call is
    // skipped.
    if (const auto setThreads =
            reinterpret_cast<SetThreadCount>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        setThreads(1);
    }
    if (fluid_synth_sfload(made.synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        why = "FluidSynth did not load the soundfont " + soundFont;
        return false;
    }
    // Held together to the end, as the list holds what it renders.
    std::vector<std::vector<std::int16_t>> held(work.files.size());
    for (std::size_t i = 0; i < work.files.size(); ++i) {
        Player owned(made.synth);
        fluid_player_t* player = owned.player;
        if (player == nullptr ||
            fluid_player_add_mem(player, work.files[i].data(), work.files[i].size()) != FLUID_OK ||
            fluid_player_play(player) != FLUID_OK) {
            why = "FluidSynth's player did not take MIDI file " + std::to_string(i + 1);
            return false;
        }
        // A request of 0 frames becomes one block of 64, enough for the player to read the file,
        // which the tick check below relies on.
        const std::uint64_t frames = std::max(work.frames[i], kBlockFrames);
        std::vector<std::int16_t>& samples = held[i];
        samples.resize(2 * frames);
        for (std::uint64_t done = 0; done < frames;) {
            const auto n = static_cast<int>(std::min(kWriteFrames, frames - done));
            std::int16_t* at = samples.data() + 2 * done;
            // Left samples go to even slots and right samples to odd slots, so frame k sits at
            // samples[2k] and samples[2k+1].
            if (fluid_synth_write_s16(made.synth, n, at, 0, 2, at, 1, 2) != FLUID_OK) {
                why = "FluidSynth did not render MIDI file " + std::to_string(i + 1);
                return false;
            }
            done += static_cast<std::uint64_t>(n);
        }
        // A player that consumed no ticks did not parse the file, even though the writes
        // succeeded.
        if (fluid_player_get_total_ticks(player) <= 0) {
            why = "FluidSynth's player did not read MIDI file " + std::to_string(i + 1);
            return false;
        }
        // Silences what this file left sounding so the next file starts from a clean state.
        fluid_synth_system_reset(made.synth);
    }
    return true;
}
