#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/app/AppManager.h"
#include "engine/app/AppWindowBase.h"
#include "engine/app/Window.h"
#include "platform/audio/MidiPlayer.h"
#include "platform/video/SystemWindow.h"
#include "sound/MIDIOutput.h"
#include "sound/SoundProvider.h"
#include "tests/platform/audio/EffectShapes.h"
#include "tests/platform/audio/HostileTunes.h"
#include "tests/platform/audio/SmfBuilder.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

constexpr uint32_t kRate = 44100;

uint32_t MsToFrames(int ms) {
    return uint32_t(uint64_t(ms) * kRate / 1000);
}

// The first frame louder than a faint floor, or the count when there is none.
uint32_t FirstSound(const std::vector<int16_t>& stereo, uint32_t from = 0) {
    for (uint32_t i = from * 2; i < stereo.size(); ++i) {
        if (std::abs(stereo[i]) > 30) {
            return i / 2;
        }
    }
    return uint32_t(stereo.size() / 2);
}

// The calling thread's application, as far as the sounds ask: its window.
class WindowOnlyApp : public CAppWindowPart {
public:
    explicit WindowOnlyApp(CWindow& window) : m_window(window) {}
    bool IsRunning() override { return true; }
    void Close() override {}
    CWindow* GetWindow() override { return &m_window; }
    HWND GetHWnd() override { return m_window.GetHWnd(); }
    int StartAndWait() override { return 1; }
    void CloseNow() override {}
    CIntervalScheduler* GetScheduler() override { return nullptr; }
    bool GetQuitOnDestroy() override { return false; }
    void SetQuitOnDestroy(bool) override {}
    CWorkerThread* GetThread() override { return nullptr; }

private:
    CWindow& m_window;
};

// A window of the calling thread's application, to which the MIDI outputs made meanwhile post
// the ends of their plays.
class ThreadWindow {
public:
    ThreadWindow() : m_app(m_window) {
        WindowOptions options;
        options.style = WS_POPUP;
        m_open = m_window.Create(options) == 0;
        CAppManager::Instance()->AddApp(&m_app);
    }
    ~ThreadWindow() {
        CAppManager::Instance()->RemoveApp(&m_app);
        m_window.DestroyNative();
    }
    ThreadWindow(const ThreadWindow&) = delete;
    ThreadWindow& operator=(const ThreadWindow&) = delete;

    bool IsOpen() const { return m_open; }
    CWindow& Get() { return m_window; }
    // Hands what was posted to the hooks, as the message pump does.
    void Pump() {
        platform::WindowMessage message;
        while (m_window.GetNative()->PeekMessage(message)) {
            m_window.GetNative()->DispatchMessage(message);
        }
    }

private:
    CWindow m_window;
    WindowOnlyApp m_app;
    bool m_open = false;
};

class MIDIOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::IsMidiSynthAvailable()) {
            GTEST_SKIP() << "no MIDI synthesiser";
        }
        m_name = m_files.Put("tune.mid", TempoChangeTune());
    }
    COwningPtr<CSound> Open(int kind) {
        COwningPtr<CSound> sound = m_provider.CreateSound(kind);
        EXPECT_EQ(0, sound->Open(m_name));
        return sound;
    }
    // A sound of the kind over a file of those bytes, opened.
    COwningPtr<CSound> OpenFile(int kind, const std::string& name,
                                const std::vector<uint8_t>& bytes) {
        COwningPtr<CSound> sound = m_provider.CreateSound(kind);
        EXPECT_EQ(0, sound->Open(m_files.Put(name, bytes)));
        return sound;
    }
    // Rendered in the sound output's blocks of 1,024 frames, the window's messages handed on
    // after each as the frames would.
    std::vector<int16_t> RenderPumped(ThreadWindow& window, int ms) {
        constexpr uint32_t kDeviceBlock = 1024;
        std::vector<int16_t> out;
        for (uint32_t done = 0; done < MsToFrames(ms); done += kDeviceBlock) {
            const std::vector<int16_t> block = m_mixer.Render(kDeviceBlock);
            out.insert(out.end(), block.begin(), block.end());
            window.Pump();
        }
        return out;
    }
    // Onsets are allowed the synthesiser's block of 64 frames and a short attack.
    static void ExpectOnsetNear(uint32_t actual, uint32_t expected) {
        EXPECT_GE(actual + 64, expected);
        EXPECT_LE(actual, expected + MsToFrames(10));
    }

    OfflineMixer m_mixer;
    SoundFiles m_files;
    CSoundProvider m_provider;
    std::string m_name;
};

TEST_F(MIDIOutputTest, TheNoteStartsWhereTheTempoMapPutsIt) {
    for (int kind : {KIND_MIDI_DM, KIND_MIDI_MCI}) {
        SCOPED_TRACE(kind);
        COwningPtr<CSound> sound = Open(kind);
        ASSERT_EQ(0, sound->Play());
        EXPECT_EQ(kTuneLengthMs, sound->GetLength());
        std::vector<int16_t> out = m_mixer.Render(MsToFrames(kTuneLengthMs + 200));
        ExpectOnsetNear(FirstSound(out), MsToFrames(kTuneNoteMs));
    }
}

TEST_F(MIDIOutputTest, ALoopStartsAgainAfterTheEnd) {
    COwningPtr<CSound> sound = Open(KIND_MIDI_DM);
    sound->SetLoop(true);
    ASSERT_EQ(0, sound->Play());
    std::vector<int16_t> out = m_mixer.Render(MsToFrames(2 * kTuneLengthMs));
    EXPECT_TRUE(sound->IsPlaying());
    uint32_t second = FirstSound(out, MsToFrames(kTuneLengthMs + 100));
    ExpectOnsetNear(second, MsToFrames(kTuneLengthMs + kTuneNoteMs));

    COwningPtr<CSound> once = Open(KIND_MIDI_DM);
    sound->Stop();
    ASSERT_EQ(0, once->Play());
    m_mixer.Render(MsToFrames(kTuneLengthMs + 10));
    EXPECT_FALSE(once->IsPlaying());
}

TEST_F(MIDIOutputTest, PausesNestAndResumeGoesOnFromThePausedPlace) {
    COwningPtr<CSound> sound = Open(KIND_MIDI_DM);
    auto* midi = dynamic_cast<CMIDIOutputDM*>(sound.Get());
    ASSERT_EQ(0, sound->Play());
    m_mixer.Render(MsToFrames(500));
    EXPECT_EQ(500, sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(0, sound->Stop());
    EXPECT_EQ(2, midi->GetPauseCount());
    EXPECT_EQ(-2, sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Resume());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(0, sound->Resume());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(0, midi->GetPauseCount());
    std::vector<int16_t> out = m_mixer.Render(MsToFrames(1000));
    ExpectOnsetNear(FirstSound(out), MsToFrames(kTuneNoteMs - 500));

    ASSERT_EQ(0, sound->Play());  // from the start again
    out = m_mixer.Render(MsToFrames(kTuneNoteMs + 100));
    // The synthesiser hands out what it had rendered of its last 64-frame block first.
    ExpectOnsetNear(FirstSound(out, 64), MsToFrames(kTuneNoteMs));
}

TEST_F(MIDIOutputTest, SetPositionJumpsWithinTheSequence) {
    COwningPtr<CSound> sound = Open(KIND_MIDI_DM);
    ASSERT_EQ(0, sound->Play());
    ASSERT_EQ(0, sound->SetPosition(1200));
    std::vector<int16_t> out = m_mixer.Render(MsToFrames(200));
    ExpectOnsetNear(FirstSound(out), MsToFrames(kTuneNoteMs - 1200));

    ASSERT_EQ(0, sound->SetPosition(1000000));  // clamped to the end
    m_mixer.Render(MsToFrames(20));
    EXPECT_FALSE(sound->IsPlaying());

    COwningPtr<CSound> empty = m_provider.CreateSound(KIND_MIDI_DM);
    ASSERT_EQ(0, empty->Open(m_files.Put("empty.mid", SmfBuilder(96).End(0).File())));
    EXPECT_EQ(0, empty->GetLength());
    EXPECT_EQ(-2, empty->SetPosition(10));
}

TEST_F(MIDIOutputTest, TheMasterVolumeIsShared) {
    COwningPtr<CSound> first = Open(KIND_MIDI_DM);
    COwningPtr<CSound> second = Open(KIND_MIDI_DM);
    EXPECT_EQ(0, first->SetVolume(-1200));
    EXPECT_EQ(-1200, second->GetVolume());
    EXPECT_EQ(-1, first->SetPan(0));
}

// Fixed bug: a click that started and ended within one render block was cut there, its release
// never rendered: its second 46 ms window was 0 against its long twin's 275 (the same events,
// its track ending at 500 ms), and an output told of the end cut it again when it stopped. Made
// and played as the sound list plays an effect, each output's click rings out as its twin.
TEST_F(MIDIOutputTest, AClickThatEndsWithinARenderBlockRingsOutAsItsLongTwin) {
    ThreadWindow window;
    ASSERT_TRUE(window.IsOpen());
    const auto played = [&](int kind, const std::vector<uint8_t>& file) {
        COwningPtr<CSound> sound = OpenFile(kind, "click.mid", file);
        sound->SetVolume(-800);
        sound->SetPan(0);
        sound->SetLoop(false);
        EXPECT_EQ(0, sound->Play());
        return effects::RmsWindows(RenderPumped(window, 400));
    };
    for (const int kind : {KIND_MIDI_DM, KIND_MIDI_MCI}) {
        SCOPED_TRACE(kind);
        const std::vector<double> click =
            played(kind, effects::Click(effects::kDrums, effects::kSnare, 0));
        const std::vector<double> twin =
            played(kind, effects::Click(effects::kDrums, effects::kSnare, effects::kLongTwinTicks));
        ASSERT_GT(twin[3], 1.0);
        for (size_t at = 1; at <= 3; ++at) {
            EXPECT_GE(click[at], twin[at] / 2) << "window " << at;
        }
    }
}

// Fixed bug: Stop reached the synthesiser only while the sequence played, so an effect that
// had ended kept its notes: a held organ note, stopped, came back under the next effect (RMS
// 240 to 399 for that effect's 1.25 s). Stop silences an effect whatever its state: a held
// note played and stopped, then 0.5 s later an effect that is silent alone, sound nothing.
TEST_F(MIDIOutputTest, StopSilencesAnEffectWhateverItsState) {
    ThreadWindow window;
    ASSERT_TRUE(window.IsOpen());
    // clang-format off
    const struct { const char* name; std::vector<uint8_t> file; } rows[] = {
        {"playing", effects::HeldOrgan(960)},
        {"ended",   effects::HeldOrgan(1)},
    };
    // clang-format on
    for (const int kind : {KIND_MIDI_DM, KIND_MIDI_MCI}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(kind) + " " + row.name);
            COwningPtr<CSound> held = OpenFile(kind, "held.mid", row.file);
            COwningPtr<CSound> silent =
                m_provider.LoadSound(m_files.Put("silent.mid", effects::SilentNote()));
            ASSERT_EQ(0, held->Play());
            const std::vector<int16_t> before = RenderPumped(window, 100);
            ASSERT_LT(FirstSound(before), before.size() / 2);
            EXPECT_EQ(0, held->Stop());
            std::vector<int16_t> after = RenderPumped(window, 500);
            ASSERT_EQ(0, silent->Play());
            const std::vector<int16_t> next = RenderPumped(window, 1500);
            after.insert(after.end(), next.begin(), next.end());
            EXPECT_EQ(after.size() / 2, FirstSound(after));
        }
    }
}

// Fixed bug: a looped effect whose sequence lasts about one output frame reset every channel
// and sent every event again at each frame, and a flood at one tick went to the synthesiser at
// once, all inside the mixer's render: some 7,700 CPU s a second of audio for a looped flood of
// note-ons, 256 voices. Each shape made and played as the sound list plays an effect, once and
// looped: after a start, no more messages a second than a MIDI cable carries (some 1,000; the
// bound here is twice that), and at most 64 voices, what each message and each frame costs with
// them. Played again at every block of the sound output (a key at each), each play may add the
// start's allowance and the release it owes at its end, and no more.
TEST_F(MIDIOutputTest, AnEffectsWorkPerSecondOfAudioIsBoundedWhateverItsEvents) {
    constexpr uint32_t kBlock = 64;
    constexpr uint32_t kDeviceBlock = 1024;
    constexpr uint32_t kSeconds = 2;
    constexpr uint64_t kStart = 1000;
    constexpr uint64_t kMessages = kStart + 2000 * kSeconds;
    constexpr uint64_t kPerPlay = platform::kMidiBurstMessages + 3 * 16;
    constexpr uint32_t kVoices = 64;
    // clang-format off
    const struct { const char* name; bool loop; bool again; } modes[] = {
        {" once",                        false, false},
        {" looped",                      true,  false},
        {" played again at every block", false, true},
    };
    // clang-format on
    for (const hostile::Shape& shape : hostile::kShapes) {
        const std::string name = m_files.Put(std::string(shape.name) + ".mid", shape.file());
        for (const auto& mode : modes) {
            SCOPED_TRACE(std::string(shape.name) + mode.name);
            COwningPtr<CSound> sound = m_provider.LoadSound(name);
            ASSERT_EQ(SOUND_MIDI_DM, sound->GetType());
            platform::ClearMidiSynthWork();
            sound->SetVolume(-800);
            sound->SetPan(0);
            sound->SetLoop(mode.loop);
            ASSERT_EQ(0, sound->Play());
            const uint64_t plays = mode.again ? kSeconds * kRate / kDeviceBlock : 0;
            const uint64_t bound = kMessages + plays * kPerPlay;
            // Block by block, so that a cost past the bound ends the row within seconds.
            uint32_t frames = 0;
            while (frames < kSeconds * kRate && platform::GetMidiSynthWork().messages <= bound) {
                m_mixer.Render(kBlock);
                frames += kBlock;
                if (mode.again && frames % kDeviceBlock == 0) {
                    ASSERT_EQ(0, sound->Play());
                }
            }
            const platform::MidiSynthWork work = platform::GetMidiSynthWork();
            EXPECT_LE(work.messages, bound) << "in " << frames << " frames";
            EXPECT_LE(work.mostVoices, kVoices);
        }
    }
}

TEST_F(MIDIOutputTest, TheEndIsPostedToTheWindowWhichLoopsOrStops) {
    ThreadWindow window;
    ASSERT_TRUE(window.IsOpen());
    const auto pump = [&window] { window.Pump(); };

    COwningPtr<CSound> sound = Open(KIND_MIDI_MCI);
    auto* midi = dynamic_cast<CMIDIOutputMCI*>(sound.Get());
    EXPECT_EQ(-1, sound->GetCurrentPos());  // no device before the first play
    ASSERT_EQ(0, sound->Play());
    m_mixer.Render(MsToFrames(kTuneLengthMs + 10));
    EXPECT_TRUE(sound->IsPlaying());  // until the notification arrives
    pump();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(1, midi->GetPauseCount());
    EXPECT_EQ(kTuneLengthMs, sound->GetCurrentPos());

    sound->SetLoop(true);
    ASSERT_EQ(0, sound->Play());
    m_mixer.Render(MsToFrames(kTuneLengthMs + 10));
    pump();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_LT(sound->GetCurrentPos(), 100);
    size_t hooks = window.Get().GetHookList()->Size();
    sound.Release();
    EXPECT_EQ(hooks - 1, window.Get().GetHookList()->Size());
}

// Made without the provider while DirectMusic is missing, the output asks nothing of a device.
TEST(MIDIOutputSoundFontTest, WithoutDirectMusicTheOutputAnswersMinusOne) {
    std::string old = platform::GetSoundFontPath();
    platform::SetSoundFontPath("/nonexistent/none.sf2");
    CSoundProvider::ForgetDeviceProbes();
    {
        SoundFiles files;
        CMIDIOutputDM midi(nullptr);
        EXPECT_EQ(-1, midi.Open(files.Put("t.mid", TempoChangeTune())));
        EXPECT_EQ("", midi.GetFileName());
        // clang-format off
        const struct { const char* name; int result; } rows[] = {
            {"Play",          midi.Play()},
            {"Pause",         midi.Pause()},
            {"Stop",          midi.Stop()},
            {"Resume",        midi.Resume()},
            {"SetPosition",   midi.SetPosition(10)},
            {"GetCurrentPos", midi.GetCurrentPos()},
            {"GetLength",     midi.GetLength()},
            {"SetVolume",     midi.SetVolume(-100)},
            {"GetVolume",     midi.GetVolume()},
            {"SetPan",        midi.SetPan(0)},
        };
        // clang-format on
        for (const auto& row : rows) {
            EXPECT_EQ(-1, row.result) << row.name;
        }
        EXPECT_FALSE(midi.IsPlaying());
        EXPECT_EQ(0, midi.GetPauseCount());  // the stops above counted nothing
        EXPECT_EQ(0, midi.SetLoop(true));
        EXPECT_TRUE(midi.GetLoop());
        EXPECT_EQ(SOUND_MIDI_DM, midi.GetType());
        EXPECT_EQ(0, midi.Close());
    }
    platform::SetSoundFontPath(old);
    CSoundProvider::ForgetDeviceProbes();
}

TEST(MIDIOutputSoundFontTest, NoSoundFontGivesNullSounds) {
    OfflineMixer mixer;
    std::string old = platform::GetSoundFontPath();
    platform::SetSoundFontPath("/nonexistent/none.sf2");
    CSoundProvider::ForgetDeviceProbes();
    {
        CSoundProvider provider;
        EXPECT_EQ(SOUND_NULL, provider.CreateMidi()->GetType());
        SoundFiles files;
        EXPECT_EQ(SOUND_NULL, provider.LoadSound(files.Put("t.mid", TempoChangeTune()))->GetType());
        EXPECT_TRUE(provider.GetSoundList().empty());
        EXPECT_EQ(nullptr, provider.GetDirectMusic());
    }
    platform::SetSoundFontPath(old);
    CSoundProvider::ForgetDeviceProbes();
}

// The threads of this process, from the kernel's list.
int ThreadCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// The synthesiser read an instrument's samples when a channel first chose it, on the thread
// that mixes: a slow disk held the sound up there, and a soundfont gone since the synthesiser
// was opened crashed the library. Now every sample is read when the synthesiser opens.
TEST_F(MIDIOutputTest, EveryInstrumentPlaysWhenTheSoundFontIsGoneAfterOpening) {
    const std::string old = platform::GetSoundFontPath();
    SoundFiles fonts;
    const std::vector<uint8_t> font = [&] {
        std::FILE* file = std::fopen(old.c_str(), "rb");
        std::vector<uint8_t> bytes;
        if (file != nullptr) {
            uint8_t block[65536];
            for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
                bytes.insert(bytes.end(), block, block + n);
            }
            std::fclose(file);
        }
        return bytes;
    }();
    ASSERT_FALSE(font.empty());
    fonts.Put("copy.sf2", font);
    platform::SetSoundFontPath(fonts.NativePath("copy.sf2"));
    // At 96 ticks a quarter and 120 a minute: a trumpet on channel 1 at 500 ms and a flute on
    // channel 3 (bank 8 asked, which the soundfont may lack) at 2500 ms, each an eighth long.
    // clang-format off
    const std::vector<uint8_t> tune = SmfBuilder(96)
        .Event(0, {0xC1, 56}).Event(0, {0xB3, 0, 8}).Event(0, {0xC3, 73})
        .Event(96, {0x91, 60, 100}).Event(48, {0x81, 60, 0})
        .Event(336, {0x93, 72, 100}).Event(48, {0x83, 72, 0})
        .End(96).File();
    // clang-format on
    CSoundProvider provider;
    COwningPtr<CSound> sound = provider.CreateSound(KIND_MIDI_DM);
    ASSERT_EQ(0, sound->Open(m_files.Put("instruments.mid", tune)));
    std::filesystem::remove(fonts.NativePath("copy.sf2"));
    ASSERT_EQ(0, sound->Play());
    const std::vector<int16_t> out = m_mixer.Render(MsToFrames(3500));
    platform::SetSoundFontPath(old);
    ExpectOnsetNear(FirstSound(out), MsToFrames(500));
    ExpectOnsetNear(FirstSound(out, MsToFrames(2000)), MsToFrames(2500));
}

// The synthesiser library once read the soundfont on a pool of OpenMP threads, which stayed
// for the life of the process and which the thread sanitizer cannot see into. The pool
// outlives the synthesiser, so this runs in a fresh process of its own: in this one an
// earlier test could have started it already.
TEST(MIDIOutputThreadTest, PlayingStartsNoThreadOfTheSynthesiser) {
    if (!platform::IsMidiSynthAvailable()) {
        GTEST_SKIP() << "no MIDI synthesiser";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OfflineMixer mixer;
            SoundFiles files;
            const std::string name = files.Put("tune.mid", TempoChangeTune());
            CSoundProvider provider;
            const int before = ThreadCount();
            COwningPtr<CSound> sound = provider.CreateSound(KIND_MIDI_DM);
            const bool played = sound->Open(name) == 0 && sound->Play() == 0;
            const std::vector<int16_t> out = mixer.Render(MsToFrames(kTuneLengthMs));
            const bool sounded = FirstSound(out) < out.size() / 2;
            const int after = ThreadCount();
            std::fprintf(stderr, "threads %d before, %d after\n", before, after);
            std::_Exit(played && sounded && after == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "threads [0-9]+ before");
}

}  // namespace
