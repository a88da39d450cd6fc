#include "platform/audio/MidiPlayer.h"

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

fluid_synth_t* AsSynth(void* synth) {
    return static_cast<fluid_synth_t*>(synth);
}

void Quiet(int, const char*, void*) {}

void SilenceLibraryLog() {
    static bool done = [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
            fluid_set_log_function(level, Quiet, nullptr);
        }
        return true;
    }();
    (void)done;
}

std::atomic<uint64_t> g_soundFontLoads{0};
std::atomic<uint64_t> g_messages{0};
std::atomic<uint32_t> g_mostVoices{0};

void CountVoices(fluid_synth_t* synth) {
    const uint32_t voices = static_cast<uint32_t>(fluid_synth_get_active_voice_count(synth));
    uint32_t most = g_mostVoices.load();
    while (voices > most && !g_mostVoices.compare_exchange_weak(most, voices)) {
    }
}

// Release tails keep sounding this long after the last event.
constexpr uint32_t kTailMs = 1000;

}  // namespace

void SetSoundFontPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_pathLock);
    SoundFontPath() = path;
}

std::string GetSoundFontPath() {
    std::lock_guard<std::mutex> guard(g_pathLock);
    return SoundFontPath();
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

MidiPlayer::MidiPlayer() = default;

MidiPlayer::~MidiPlayer() {
    Close();
}

int MidiPlayer::Open(const std::shared_ptr<AudioMixer>& mixer) {
    Close();
    SilenceLibraryLog();
    if (!mixer) {
        return MIDI_PLAYER_NO_SYNTH;
    }
    std::string path = GetSoundFontPath();
    if (!IsMidiSynthAvailable()) {
        return MIDI_PLAYER_NO_SOUNDFONT;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        return MIDI_PLAYER_NO_SYNTH;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", mixer->OutputRate());
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    // Without effects a stopped sequence is silent at once, and rendering costs less.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // Every thread of the program is one of its own: render on the mixer's thread.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return MIDI_PLAYER_NO_SYNTH;
    }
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
    if (fluid_synth_sfload(synth, path.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return MIDI_PLAYER_NO_SOUNDFONT;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_settings = settings;
        m_synth = synth;
        m_mixer = mixer;
        m_rate = mixer->OutputRate();
    }
    mixer->AddSource(this);
    return MIDI_PLAYER_OK;
}

void MidiPlayer::Close() {
    std::shared_ptr<AudioMixer> mixer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        mixer = std::move(m_mixer);
        m_mixer.reset();
    }
    if (mixer) {
        mixer->RemoveSource(this);
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_synth) {
        delete_fluid_synth(AsSynth(m_synth));
        m_synth = nullptr;
    }
    if (m_settings) {
        delete_fluid_settings(static_cast<fluid_settings_t*>(m_settings));
        m_settings = nullptr;
    }
    m_sequence.Clear();
    m_loaded = false;
    m_playing = false;
    m_frame = 0;
    m_next = 0;
}

int MidiPlayer::Load(const uint8_t* data, uint64_t size) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth) {
        return MIDI_PLAYER_NOT_OPEN;
    }
    m_playing = false;
    ResetChannels();
    m_frame = 0;
    m_next = 0;
    m_loaded = m_sequence.Parse(data, size) == MIDI_OK;
    return m_loaded ? MIDI_PLAYER_OK : MIDI_PLAYER_BAD_FILE;
}

uint64_t MidiPlayer::MsToFrames(double ms) const {
    return static_cast<uint64_t>(std::llround(ms * m_rate / 1000.0));
}

void MidiPlayer::SendEvent(const MidiSequence::Event& event) {
    fluid_synth_t* synth = AsSynth(m_synth);
    ++g_messages;
    int channel = event.status & 0x0F;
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
            break;
    }
}

void MidiPlayer::SilenceAll() {
    // Channel by channel: the "every channel" form leaves held notes sounding here.
    for (int channel = 0; channel < 16; ++channel) {
        fluid_synth_all_sounds_off(AsSynth(m_synth), channel);
    }
    g_messages += 16;
}

void MidiPlayer::ResetChannels() {
    // Not the library's system reset: after it, voices just silenced sound again here.
    SilenceAll();
    fluid_synth_t* synth = AsSynth(m_synth);
    for (int channel = 0; channel < 16; ++channel) {
        fluid_synth_cc(synth, channel, 121, 0);  // reset all controllers
        fluid_synth_pitch_bend(synth, channel, 8192);
    }
    fluid_synth_program_reset(synth);
    g_messages += 3 * 16;
}

void MidiPlayer::ChaseTo(uint32_t ms) {
    const double to = std::min<double>(ms, m_sequence.LengthMs());
    ResetChannels();
    const auto& events = m_sequence.Events();
    m_next = 0;
    while (m_next < events.size() && events[m_next].ms < to) {
        uint8_t kind = events[m_next].status & 0xF0;
        if (kind != 0x80 && kind != 0x90 && kind != 0xA0) {
            SendEvent(events[m_next]);
        }
        ++m_next;
    }
    m_frame = MsToFrames(to);
}

int MidiPlayer::Play(uint32_t fromMs, bool loop) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth || !m_loaded) {
        return MIDI_PLAYER_NOT_OPEN;
    }
    ChaseTo(fromMs);
    m_loop = loop;
    m_playing = true;
    m_tailFrames = 0;
    return MIDI_PLAYER_OK;
}

void MidiPlayer::Stop() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_synth) {
        SilenceAll();
    }
    m_playing = false;
    m_tailFrames = 0;
}

int MidiPlayer::Seek(uint32_t ms) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth || !m_loaded) {
        return MIDI_PLAYER_NOT_OPEN;
    }
    ChaseTo(ms);
    return MIDI_PLAYER_OK;
}

bool MidiPlayer::IsPlaying() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_playing;
}

uint32_t MidiPlayer::GetPositionMs() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_loaded) {
        return 0;
    }
    double ms = double(m_frame) * 1000.0 / m_rate;
    return static_cast<uint32_t>(std::min(ms, m_sequence.LengthMs()));
}

uint32_t MidiPlayer::GetLengthMs() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loaded ? static_cast<uint32_t>(m_sequence.LengthMs()) : 0;
}

void MidiPlayer::SetGain(float gain) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_gain = gain;
}

void MidiPlayer::SetEndHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_endHandler = std::move(handler);
}

void MidiPlayer::Mix(float* stereo, uint32_t frames, uint32_t rate) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth || rate != m_rate || (!m_playing && m_tailFrames == 0)) {
        return;
    }
    m_left.resize(frames);
    m_right.resize(frames);
    const auto& events = m_sequence.Events();
    const uint64_t end = MsToFrames(m_sequence.LengthMs());
    uint32_t done = 0;
    while (done < frames) {
        uint32_t span = frames - done;
        if (m_playing) {
            while (m_next < events.size() && MsToFrames(events[m_next].ms) <= m_frame) {
                SendEvent(events[m_next++]);
            }
            uint64_t until = m_next < events.size() ? MsToFrames(events[m_next].ms) : end;
            if (m_frame >= end && m_next >= events.size()) {
                if (m_loop && end > 0) {
                    ResetChannels();
                    m_frame = 0;
                    m_next = 0;
                    continue;
                }
                m_playing = false;
                m_tailFrames = rate * kTailMs / 1000;
                if (m_endHandler) {
                    m_endHandler();
                }
                continue;
            }
            span = static_cast<uint32_t>(std::min<uint64_t>(span, until - m_frame));
        } else {
            span = std::min(span, m_tailFrames);
            if (span == 0) {
                break;
            }
            m_tailFrames -= span;
        }
        fluid_synth_write_float(AsSynth(m_synth), static_cast<int>(span), m_left.data(), 0, 1,
                                m_right.data(), 0, 1);
        CountVoices(AsSynth(m_synth));
        const float scale = 32767.0f * m_gain;
        for (uint32_t i = 0; i < span; ++i) {
            stereo[2 * (done + i)] += m_left[i] * scale;
            stereo[2 * (done + i) + 1] += m_right[i] * scale;
        }
        if (m_playing) {
            m_frame += span;
        }
        done += span;
    }
}

}  // namespace platform
