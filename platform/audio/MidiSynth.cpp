#include "platform/audio/MidiSynth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform {

namespace {

std::mutex g_pathLock;
std::string& SoundFontPath() {
    static std::string* path = new std::string("/usr/share/sounds/sf2/TimGM6mb.sf2");
    return *path;
}

// The synthesisers with a slot taken, by mixer and soundfont.
std::mutex g_synthsLock;
std::vector<std::shared_ptr<MidiSynth>>& Synths() {
    static auto* synths = new std::vector<std::shared_ptr<MidiSynth>>;
    return *synths;
}

std::atomic<uint64_t> g_soundFontLoads{0};
std::atomic<uint64_t> g_messages{0};
std::atomic<uint32_t> g_mostVoices{0};

fluid_synth_t* AsSynth(void* synth) {
    return static_cast<fluid_synth_t*>(synth);
}

void Quiet(int, const char*, void*) {}

// A flood of messages would print hundreds of thousands of warnings otherwise.
void SilenceLibraryLog() {
    static bool done = [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
            fluid_set_log_function(level, Quiet, nullptr);
        }
        return true;
    }();
    (void)done;
}

constexpr int kChannels = 16;
// Voices counted at most: far more than the synthesiser may sound.
constexpr uint32_t kCountedVoices = 4 * kMidiVoices;
constexpr int kDrumChannel = 9;
constexpr int kSilentBend = 8192;
// A play's release sounds this long after its end; then its channels are silenced.
constexpr uint32_t kTailMs = 1000;
// What a reset of a slot's channels sends: every sound off, every controller reset, the bend
// centred, on each channel.
constexpr double kResetMessages = 3 * kChannels;
// What silencing a slot sends: every sound off, on each channel.
constexpr double kSilenceMessages = kChannels;
// What letting go of a slot's notes sends: both pedals up and every note off, on each channel.
constexpr double kReleaseMessages = 3 * kChannels;
// The library renders this many frames at a time, and takes up what it is sent as it starts
// a block.
constexpr uint64_t kLibraryBlock = 64;
constexpr double kFrameMessages(uint32_t rate) {
    return static_cast<double>(kMidiMessagesPerSecond) / rate;
}

// Controller numbers a chase treats apart.
constexpr int kBankSelect = 0;
constexpr int kDataEntry = 6;
constexpr int kBankSelectFine = 32;
constexpr int kDataEntryFine = 38;
constexpr int kSustainPedal = 64;
constexpr int kSostenutoPedal = 66;
// Data increment and decrement, then the numbers of non-registered and registered parameters.
constexpr int kDataIncrement = 96;
constexpr int kRegisteredCoarse = 101;
constexpr int kAllSoundOff = 120;
constexpr int kResetControllers = 121;
constexpr int kAllNotesOff = 123;
// 124 to 127 change a channel's mode, which the library applies to a run of channels beyond
// the slot's: they are not sent.
constexpr int kFirstModeMessage = 124;

// The controller values a new synthesiser starts with, beyond what resetting the controllers
// sets: volume, pan, balance, the sound controllers and the effect depths.
// clang-format off
constexpr int kFreshControllers[][2] = {
    {7, 100}, {39, 0}, {10, 64}, {42, 0}, {8, 64}, {40, 0},
    {70, 64}, {71, 64}, {72, 64}, {73, 64}, {74, 64}, {75, 64}, {76, 64}, {77, 64}, {78, 64}, {79, 64},
    {91, 40}, {92, 0}, {93, 0}, {94, 0}, {95, 0},
};
// clang-format on
constexpr int kFreshPitchRange = 2;  // semitones

// Whether a chase must send every one of these, in order: the bank before a program, the
// parameter number before its data, a reset before what follows it. Of any other controller,
// of the bend and of the channel pressure only the last value before the start counts.
bool ChasedInFull(const MidiSequence::Event& event) {
    const int kind = event.status & 0xF0;
    if (kind == 0xC0) return true;
    if (kind != 0xB0) return false;
    const int controller = event.data1;
    return controller == kBankSelect || controller == kBankSelectFine || controller == kDataEntry ||
           controller == kDataEntryFine ||
           (controller >= kDataIncrement && controller <= kRegisteredCoarse) ||
           controller == kResetControllers;
}

// Notes, and messages about notes, mean nothing before the start.
bool Chased(const MidiSequence::Event& event) {
    const int kind = event.status & 0xF0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0) return false;
    if (kind == 0xB0 && (event.data1 == kAllSoundOff || event.data1 >= kAllNotesOff)) return false;
    return true;
}

}  // namespace

void SetSoundFontPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_pathLock);
    SoundFontPath() = path;
}

std::string GetSoundFontPath() {
    std::lock_guard<std::mutex> guard(g_pathLock);
    return SoundFontPath();
}

bool IsMidiSynthAvailable() {
    struct stat info {};
    std::string path = GetSoundFontPath();
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        return false;
    }
    delete_fluid_settings(settings);
    return true;
}

MidiSynthWork GetMidiSynthWork() {
    MidiSynthWork work;
    work.soundFontLoads = g_soundFontLoads.load();
    work.messages = g_messages.load();
    work.mostVoices = g_mostVoices.load();
    return work;
}

void ClearMidiSynthWork() {
    g_soundFontLoads = 0;
    g_messages = 0;
    g_mostVoices = 0;
}

// A slot as its player wants it, and as the render last left it.
struct MidiSynth::Wanted {
    bool used = false;
    uint64_t owner = 0;   // raised at each join and leave
    uint64_t change = 0;  // raised by every load, play, stop and seek
    std::shared_ptr<const MidiSequence> sequence;
    bool playing = false;
    bool loop = false;
    bool restart = false;  // from `frame`, the channels reset and chased
    uint64_t frame = 0;
    float gain = 1.0f;
    std::function<void()> endHandler;
};

// A slot as the render plays it.
struct MidiSynth::Running {
    bool used = false;
    uint64_t owner = 0;
    uint64_t change = 0;
    std::shared_ptr<const MidiSequence> sequence;
    uint64_t endFrame = 0;
    bool playing = false;
    bool loop = false;
    bool fresh = false;    // its channels still hold an earlier player's state
    bool silence = false;  // its sounds stop
    bool restart = false;
    bool held = false;     // a message waits for credit, and the sequence's time with it
    bool ended = false;    // a play that does not loop reached the end in this render
    uint64_t ringing = 0;  // frames its release still sounds after its play's end
    // Frames its messages wait, its time running, for the library to take its reset up.
    uint64_t settling = 0;
    uint64_t frame = 0;
    size_t next = 0;
    std::vector<MidiSequence::Event> chase;
    size_t chased = 0;
    double credit = kMidiBurstMessages;
    float gain = 1.0f;
};

MidiSynth::MidiSynth(const std::shared_ptr<AudioMixer>& mixer, const std::string& soundFont)
    : m_mixer(mixer),
      m_soundFont(soundFont),
      m_rate(mixer->OutputRate()),
      m_wanted(kSlots),
      m_running(kSlots) {}

MidiSynth::~MidiSynth() {
    if (m_synth) {
        delete_fluid_synth(AsSynth(m_synth));
    }
    if (m_settings) {
        delete_fluid_settings(static_cast<fluid_settings_t*>(m_settings));
    }
}

int MidiSynth::Start() {
    SilenceLibraryLog();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        return MIDI_PLAYER_NO_SYNTH;
    }
    m_settings = settings;
    fluid_settings_setnum(settings, "synth.sample-rate", m_rate);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.polyphony", kMidiVoices);
    fluid_settings_setint(settings, "synth.midi-channels", kChannels * kSlots);
    fluid_settings_setint(settings, "synth.audio-groups", kSlots);
    fluid_settings_setint(settings, "synth.audio-channels", kSlots);
    // Without effects a stopped sequence is silent at once, and rendering costs less.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // Every thread of the program is one of its own: render on the mixer's thread.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        return MIDI_PLAYER_NO_SYNTH;
    }
    m_synth = synth;
    // The library reads all the soundfont's samples here, in an OpenMP parallel region: with
    // one thread asked for it runs on this thread and starts no pool that would outlive the
    // synthesiser. (Read on demand instead, the samples came from the file on the mixing
    // thread, and a file gone meanwhile crashed the library there.)
    using SetThreadCount = void (*)(int);
    if (const auto setThreads =
            reinterpret_cast<SetThreadCount>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        setThreads(1);
    }
    ++g_soundFontLoads;
    if (fluid_synth_sfload(synth, m_soundFont.c_str(), 1) == FLUID_FAILED) {
        return MIDI_PLAYER_NO_SOUNDFONT;
    }
    m_groupOutputs.resize(2 * kSlots);
    return MIDI_PLAYER_OK;
}

std::shared_ptr<MidiSynth> MidiSynth::Join(const std::shared_ptr<AudioMixer>& mixer, int* slot,
                                           int* result) {
    *result = MIDI_PLAYER_NO_SYNTH;
    if (!mixer) {
        return nullptr;
    }
    const std::string soundFont = GetSoundFontPath();
    std::lock_guard<std::mutex> guard(g_synthsLock);
    std::shared_ptr<MidiSynth> synth;
    for (const auto& made : Synths()) {
        if (made->m_mixer.lock() != mixer || made->m_soundFont != soundFont) continue;
        std::lock_guard<std::mutex> wanted(made->m_lock);
        for (int free = 0; free < kSlots && !synth; ++free) {
            if (!made->m_wanted[free].used) {
                synth = made;
                *slot = free;
            }
        }
        if (synth) break;
    }
    if (!synth) {
        if (!IsMidiSynthAvailable()) {
            *result = MIDI_PLAYER_NO_SOUNDFONT;
            return nullptr;
        }
        synth.reset(new MidiSynth(mixer, soundFont));
        *result = synth->Start();
        if (*result != MIDI_PLAYER_OK) {
            return nullptr;
        }
        *slot = 0;
        Synths().push_back(synth);
        mixer->AddSource(synth);
    }
    {
        std::lock_guard<std::mutex> wanted(synth->m_lock);
        Wanted& taken = synth->m_wanted[*slot];
        const uint64_t owner = taken.owner + 1;
        const uint64_t change = taken.change + 1;
        taken = Wanted();
        taken.used = true;
        taken.owner = owner;
        taken.change = change;
    }
    *result = MIDI_PLAYER_OK;
    return synth;
}

void MidiSynth::Leave(int slot) {
    std::lock_guard<std::mutex> guard(g_synthsLock);
    std::function<void()> handler;
    bool last = true;
    {
        std::lock_guard<std::mutex> wanted(m_lock);
        Wanted& left = m_wanted[slot];
        handler = std::move(left.endHandler);
        const uint64_t owner = left.owner + 1;
        const uint64_t change = left.change + 1;
        left = Wanted();
        left.owner = owner;
        left.change = change;
        for (const Wanted& other : m_wanted) {
            last = last && !other.used;
        }
    }
    // An end handler of the slot that the render runs now ends first.
    { std::lock_guard<std::mutex> ends(m_endLock); }
    if (!last) {
        return;
    }
    auto& synths = Synths();
    synths.erase(std::remove_if(synths.begin(), synths.end(),
                                [this](const auto& synth) { return synth.get() == this; }),
                 synths.end());
    if (const std::shared_ptr<AudioMixer> mixer = m_mixer.lock()) {
        mixer->RemoveSource(this);
    }
}

uint64_t MidiSynth::MsToFrames(double ms) const {
    return static_cast<uint64_t>(std::llround(ms * m_rate / 1000.0));
}

void MidiSynth::WakeMixer() {
    if (const std::shared_ptr<AudioMixer> mixer = m_mixer.lock()) {
        mixer->Wake();
    }
}

void MidiSynth::Load(int slot, std::shared_ptr<const MidiSequence> sequence) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Wanted& wanted = m_wanted[slot];
        wanted.sequence = std::move(sequence);
        wanted.playing = false;
        wanted.restart = true;
        wanted.frame = 0;
        ++wanted.change;
    }
}

void MidiSynth::Play(int slot, uint32_t fromMs, bool loop) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Wanted& wanted = m_wanted[slot];
        const double length = wanted.sequence ? wanted.sequence->LengthMs() : 0.0;
        wanted.frame = MsToFrames(std::min<double>(fromMs, length));
        wanted.playing = true;
        wanted.loop = loop;
        wanted.restart = true;
        ++wanted.change;
    }
    WakeMixer();
}

void MidiSynth::Stop(int slot) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Wanted& wanted = m_wanted[slot];
        wanted.playing = false;
        ++wanted.change;
    }
}

void MidiSynth::Seek(int slot, uint32_t ms) {
    bool playing = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Wanted& wanted = m_wanted[slot];
        const double length = wanted.sequence ? wanted.sequence->LengthMs() : 0.0;
        wanted.frame = MsToFrames(std::min<double>(ms, length));
        wanted.restart = true;
        ++wanted.change;
        playing = wanted.playing;
    }
    if (playing) {
        WakeMixer();
    }
}

bool MidiSynth::IsPlaying(int slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_wanted[slot].playing;
}

bool MidiSynth::IsLoaded(int slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_wanted[slot].sequence != nullptr;
}

uint32_t MidiSynth::GetPositionMs(int slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    const Wanted& wanted = m_wanted[slot];
    if (!wanted.sequence) {
        return 0;
    }
    const double ms = double(wanted.frame) * 1000.0 / m_rate;
    return static_cast<uint32_t>(std::min(ms, wanted.sequence->LengthMs()));
}

uint32_t MidiSynth::GetLengthMs(int slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    const Wanted& wanted = m_wanted[slot];
    return wanted.sequence ? static_cast<uint32_t>(wanted.sequence->LengthMs()) : 0;
}

void MidiSynth::SetGain(int slot, float gain) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_wanted[slot].gain = gain;
}

void MidiSynth::SetEndHandler(int slot, std::function<void()> handler) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::swap(m_wanted[slot].endHandler, handler);
    }
    // The handler replaced goes here, outside the lock; a call of it the render makes now
    // ends first.
    std::lock_guard<std::mutex> ends(m_endLock);
}

void MidiSynth::TakeWanted() {
    for (int slot = 0; slot < kSlots; ++slot) {
        Wanted& wanted = m_wanted[slot];
        Running& running = m_running[slot];
        bool changed = wanted.change != running.change;
        if (wanted.owner != running.owner) {
            const bool sounded = running.used;
            running = Running();
            running.owner = wanted.owner;
            running.used = wanted.used;
            running.fresh = wanted.used;
            running.silence = sounded;
            changed = true;
        }
        running.gain = wanted.gain;
        if (!changed) {
            continue;
        }
        running.change = wanted.change;
        if (running.sequence != wanted.sequence) {
            running.sequence = wanted.sequence;
            running.endFrame = running.sequence ? MsToFrames(running.sequence->LengthMs()) : 0;
        }
        running.loop = wanted.loop;
        running.playing = wanted.playing && running.sequence;
        running.restart = wanted.restart && running.playing;
        // A stop, a load or a seek while stopped silences at once (a restart resets anyway).
        running.silence = running.silence || !running.playing;
        running.frame = wanted.frame;
        wanted.restart = false;
    }
}

void MidiSynth::Publish() {
    for (int slot = 0; slot < kSlots; ++slot) {
        Wanted& wanted = m_wanted[slot];
        Running& running = m_running[slot];
        const bool ended = running.ended;
        running.ended = false;
        if (wanted.owner != running.owner || wanted.change != running.change) {
            continue;
        }
        wanted.frame = running.frame;
        wanted.playing = running.playing;
        if (ended) {
            m_ended.emplace_back(slot, wanted.owner);
        }
    }
}

void MidiSynth::TellEnds() {
    if (m_ended.empty()) {
        return;
    }
    std::lock_guard<std::mutex> ends(m_endLock);
    for (const auto& [slot, owner] : m_ended) {
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_wanted[slot].owner == owner) {
                handler = m_wanted[slot].endHandler;
            }
        }
        if (handler) {
            handler();
        }
    }
    m_ended.clear();
}

void MidiSynth::Send(int slot, const MidiSequence::Event& event) {
    fluid_synth_t* synth = AsSynth(m_synth);
    const int channel = (event.status & 0x0F) * kSlots + slot;
    switch (event.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, event.data1);
            break;
        case 0x90:
            if (event.data2 == 0) {
                fluid_synth_noteoff(synth, channel, event.data1);
            } else {
                fluid_synth_noteon(synth, channel, event.data1, event.data2);
            }
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, event.data1, event.data2);
            break;
        case 0xB0:
            if (event.data1 >= kFirstModeMessage) {
                return;
            }
            fluid_synth_cc(synth, channel, event.data1, event.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, event.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, event.data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, event.data1 | (event.data2 << 7));
            break;
        default:
            return;
    }
    Count(1);
}

void MidiSynth::SilenceChannels(Running& running, int slot) {
    // Channel by channel: the "every channel" form leaves held notes sounding here.
    for (int channel = 0; channel < kChannels; ++channel) {
        fluid_synth_all_sounds_off(AsSynth(m_synth), channel * kSlots + slot);
    }
    Count(static_cast<uint64_t>(kSilenceMessages));
    running.credit -= kSilenceMessages;
    running.ringing = 0;
    // The library takes the silence up as it renders its next block: until it has, the voices
    // stay taken, and a note started meanwhile finds others.
    m_settleFrames = 2 * kLibraryBlock;
}

void MidiSynth::ResetChannels(Running& running, int slot) {
    // Not the library's resets: they reach every slot's channels.
    fluid_synth_t* synth = AsSynth(m_synth);
    for (int channel = 0; channel < kChannels; ++channel) {
        const int at = channel * kSlots + slot;
        fluid_synth_all_sounds_off(synth, at);
        fluid_synth_cc(synth, at, kResetControllers, 0);
        fluid_synth_pitch_bend(synth, at, kSilentBend);
    }
    Count(static_cast<uint64_t>(kResetMessages));
    running.credit -= kResetMessages;
    running.ringing = 0;
}

void MidiSynth::ReleaseChannels(Running& running, int slot) {
    // The pedals first: a note let go under one would go on sounding.
    fluid_synth_t* synth = AsSynth(m_synth);
    for (int channel = 0; channel < kChannels; ++channel) {
        const int at = channel * kSlots + slot;
        fluid_synth_cc(synth, at, kSustainPedal, 0);
        fluid_synth_cc(synth, at, kSostenutoPedal, 0);
        fluid_synth_all_notes_off(synth, at);
    }
    Count(static_cast<uint64_t>(kReleaseMessages));
    running.credit -= kReleaseMessages;
}

void MidiSynth::FreshChannels(int slot) {
    // As a synthesiser of its own starts: what a player before left on the channels goes.
    fluid_synth_t* synth = AsSynth(m_synth);
    for (int channel = 0; channel < kChannels; ++channel) {
        const int at = channel * kSlots + slot;
        const bool drums = channel == kDrumChannel;
        fluid_synth_all_sounds_off(synth, at);
        fluid_synth_set_channel_type(synth, at, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_cc(synth, at, kResetControllers, 0);
        for (const auto& [controller, value] : kFreshControllers) {
            fluid_synth_cc(synth, at, controller, value);
        }
        fluid_synth_pitch_wheel_sens(synth, at, kFreshPitchRange);
        fluid_synth_bank_select(synth, at, drums ? 128 : 0);
        fluid_synth_program_change(synth, at, 0);
        Count(7 + std::size(kFreshControllers));
    }
}

void MidiSynth::Restart(Running& running, int slot) {
    // Asked for by a player: it starts as a first play does, owing nothing for the plays
    // before it, which are over.
    running.credit = std::max<double>(running.credit, kMidiBurstMessages);
    ResetChannels(running, slot);
    // Until the library has rendered a block after the reset, the voices it silenced stay
    // taken: notes started meanwhile take others, and those silenced stay counted as playing,
    // some for a second (a snare click played at every block held 9 voices, 1 alone).
    running.settling = kLibraryBlock;
    const auto& events = running.sequence->Events();
    running.next = 0;
    while (running.next < events.size() && MsToFrames(events[running.next].ms) < running.frame) {
        ++running.next;
    }
    // What was set before the start, each value that counts once, in the file's order.
    std::vector<bool> last(running.next, false);
    std::vector<bool> seen(kChannels * 130, false);
    for (size_t i = running.next; i-- > 0;) {
        const MidiSequence::Event& event = events[i];
        if (!Chased(event)) continue;
        if (ChasedInFull(event)) {
            last[i] = true;
            continue;
        }
        const int kind = event.status & 0xF0;
        const int key = kind == 0xB0 ? event.data1 : kind == 0xD0 ? 128 : 129;
        const size_t at = static_cast<size_t>((event.status & 0x0F) * 130 + key);
        last[i] = !seen[at];
        seen[at] = true;
    }
    running.chase.clear();
    for (size_t i = 0; i < running.next; ++i) {
        if (last[i]) running.chase.push_back(events[i]);
    }
    running.chased = 0;
}

bool MidiSynth::Advance(Running& running, int slot) {
    if (running.settling > 0) return true;
    const auto& events = running.sequence->Events();
    for (;;) {
        if (running.chased < running.chase.size()) {
            if (running.credit < 1) return false;
            Send(slot, running.chase[running.chased++]);
            running.credit -= 1;
            continue;
        }
        while (running.next < events.size() &&
               MsToFrames(events[running.next].ms) <= running.frame) {
            if (running.credit < 1) return false;
            Send(slot, events[running.next++]);
            running.credit -= 1;
        }
        if (running.next < events.size() || running.frame < running.endFrame) {
            return true;
        }
        if (!running.loop || running.endFrame == 0) {
            running.playing = false;
            running.ended = true;
            ReleaseChannels(running, slot);
            running.ringing = MsToFrames(kTailMs);
            return true;
        }
        if (running.credit < 1) return false;
        ResetChannels(running, slot);
        running.frame = 0;
        running.next = 0;
    }
}

uint64_t MidiSynth::FramesToNext(const Running& running) const {
    if (running.settling > 0) {
        return running.settling;
    }
    if (running.held) {
        return static_cast<uint64_t>(std::ceil((1 - running.credit) / kFrameMessages(m_rate)));
    }
    const auto& events = running.sequence->Events();
    const uint64_t until =
        running.next < events.size() ? MsToFrames(events[running.next].ms) : running.endFrame;
    return until > running.frame ? until - running.frame : 1;
}

void MidiSynth::Count(uint64_t messages) {
    g_messages += messages;
}

void MidiSynth::CountVoices() {
    // The voices playing, not the library's count of active ones: that one keeps a voice a note
    // took over for a while, and after some stops ran past the voices there are.
    fluid_voice_t* playing[kCountedVoices + 1] = {};
    fluid_synth_get_voicelist(AsSynth(m_synth), playing, kCountedVoices + 1, -1);
    uint32_t voices = 0;
    while (voices < kCountedVoices && playing[voices] != nullptr) {
        ++voices;
    }
    uint32_t most = g_mostVoices.load();
    while (voices > most && !g_mostVoices.compare_exchange_weak(most, voices)) {
    }
}

bool MidiSynth::Mix(float* stereo, uint32_t frames, uint32_t rate) {
    if (!m_synth || rate != m_rate || frames == 0) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        TakeWanted();
    }
    bool sounding = false;
    bool playing = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        Running& running = m_running[slot];
        if (running.fresh) {
            FreshChannels(slot);
            running.fresh = false;
            running.silence = false;
        }
        if (running.silence) {
            SilenceChannels(running, slot);
            running.silence = false;
        }
        if (running.restart) {
            Restart(running, slot);
            running.restart = false;
        }
        playing = playing || running.playing;
        sounding = sounding || running.playing || running.ringing > 0;
    }
    sounding = sounding || m_settleFrames > 0;
    fluid_synth_t* synth = AsSynth(m_synth);
    if (sounding && !playing && fluid_synth_get_active_voice_count(synth) == 0) {
        // Every release has died away before its tail's end, and every silence is taken up.
        for (Running& running : m_running) {
            running.ringing = 0;
        }
        m_settleFrames = 0;
        sounding = false;
    }
    if (!sounding) {
        std::lock_guard<std::mutex> guard(m_lock);
        Publish();
        return false;
    }
    m_groups.assign(static_cast<size_t>(2 * kSlots) * frames, 0.0f);
    const double perFrame = kFrameMessages(m_rate);
    uint32_t done = 0;
    while (done < frames) {
        uint64_t span = frames - done;
        for (int slot = 0; slot < kSlots; ++slot) {
            Running& running = m_running[slot];
            if (running.playing) {
                running.held = !Advance(running, slot);
            }
            if (running.playing) {
                span = std::min(span, FramesToNext(running));
            } else if (running.ringing > 0) {
                span = std::min(span, running.ringing);
            }
        }
        for (size_t group = 0; group < m_groupOutputs.size(); ++group) {
            m_groupOutputs[group] = m_groups.data() + group * frames + done;
        }
        fluid_synth_process(synth, static_cast<int>(span), 0, nullptr,
                            static_cast<int>(m_groupOutputs.size()), m_groupOutputs.data());
        m_settleFrames -= std::min<uint64_t>(m_settleFrames, span);
        CountVoices();
        for (int slot = 0; slot < kSlots; ++slot) {
            Running& running = m_running[slot];
            if (!running.used) continue;
            running.credit = std::min<double>(kMidiBurstMessages, running.credit + span * perFrame);
            if (running.playing) {
                running.settling -= std::min(running.settling, span);
                if (!running.held) running.frame += span;
            } else if (running.ringing > 0 && (running.ringing -= span) == 0) {
                SilenceChannels(running, slot);
            }
        }
        done += static_cast<uint32_t>(span);
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const Running& running = m_running[slot];
        if (!running.used) continue;
        const float scale = 32767.0f * running.gain;
        const float* left = m_groups.data() + static_cast<size_t>(2 * slot) * frames;
        const float* right = left + frames;
        for (uint32_t i = 0; i < frames; ++i) {
            stereo[2 * i] += left[i] * scale;
            stereo[2 * i + 1] += right[i] * scale;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Publish();
    }
    TellEnds();
    return true;
}

}  // namespace platform
