#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/EndSignals.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundProvider.h"
#include "sound/SoundSettings.h"
#include "sound/WaveOutput.h"
#include "sound/WaveSound.h"
#include "sound/WaveStaticSound.h"
#include "sound/WaveStreamFactory.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/HeapPeak.h"
#include "tests/platform/audio/SmfBuilder.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/sound/WaveBytes.h"

namespace {

class WaveStaticSoundTest : public ::testing::Test {
protected:
    std::string PutWav(const std::string& name, uint16_t channels, uint16_t bits,
                       const std::vector<uint8_t>& pcm) {
        WavLayout layout;
        layout.channels = channels;
        layout.bits = bits;
        layout.data = pcm;
        return m_files.Put(name, MakeWav(layout));
    }
    static CWaveStaticSound* Inner(const COwningPtr<CSound>& sound) {
        auto* wave = dynamic_cast<CWaveSound*>(sound.Get());
        return wave ? dynamic_cast<CWaveStaticSound*>(wave->GetInner()) : nullptr;
    }
    static platform::AudioBuffer* Platform(const COwningPtr<CSound>& sound) {
        auto* buffer = dynamic_cast<CDirectSoundBuffer*>(Inner(sound)->GetBuffer());
        return buffer ? buffer->GetPlatformBuffer() : nullptr;
    }

    OfflineMixer m_mixer;
    SoundFiles m_files;
    CSoundProvider m_provider;
};

struct FormatRow {
    const char* name;
    uint16_t channels;
    uint16_t bits;
};

TEST_F(WaveStaticSoundTest, SamplesComeOutExactlyAtUnityGainAndStopAtTheEnd) {
    const FormatRow rows[] = {{"8-bit mono", 1, 8},
                              {"8-bit stereo", 2, 8},
                              {"16-bit mono", 1, 16},
                              {"16-bit stereo", 2, 16}};
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t frames = 2205;
        std::vector<uint8_t> pcm =
            PatternPcm(row.channels, row.bits, frames, row.channels * 100 + row.bits);
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        ASSERT_EQ(0, sound->Open(PutWav("a.wav", row.channels, row.bits, pcm)));
        EXPECT_EQ(50, sound->GetLength());
        ASSERT_EQ(0, sound->Play());
        EXPECT_TRUE(sound->IsPlaying());
        std::vector<int16_t> out = m_mixer.Render(frames + 300);
        std::vector<int16_t> expected = ExpectedStereo(pcm, row.channels, row.bits);
        expected.resize(out.size(), 0);
        EXPECT_EQ(expected, out);
        EXPECT_FALSE(sound->IsPlaying());
    }
}

TEST_F(WaveStaticSoundTest, VolumeAndPanScaleByTheirDecibels) {
    struct Row {
        int volume;
        int pan;
    };
    const Row rows[] = {{0, 0},        {-600, 0},   {-2000, 0},  {0, -1000}, {0, 1000},
                        {-300, 10000}, {0, -10000}, {-10000, 0}, {-9999, 0}};
    const int16_t level = 12000;
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 441; ++i) {
        pcm.push_back(uint8_t(level & 0xFF));
        pcm.push_back(uint8_t(level >> 8));
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "volume " << row.volume << " pan " << row.pan);
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        ASSERT_EQ(0, sound->Open(PutWav("g.wav", 1, 16, pcm)));
        ASSERT_EQ(0, sound->SetVolume(row.volume));
        ASSERT_EQ(0, sound->SetPan(row.pan));
        EXPECT_EQ(row.volume, sound->GetVolume());
        EXPECT_EQ(row.pan, sound->GetPan());
        sound->Play();
        std::vector<int16_t> out = m_mixer.Render(10);
        auto gain = [](int hundredths) {
            return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
        };
        double volume = gain(row.volume);
        double left = volume * (row.pan > 0 ? gain(-row.pan) : 1.0);
        double right = volume * (row.pan < 0 ? gain(row.pan) : 1.0);
        EXPECT_NEAR(level * left, out[0], 1.0);
        EXPECT_NEAR(level * right, out[1], 1.0);
    }
}

TEST_F(WaveStaticSoundTest, LoopRepeatsTheSamplesExactly) {
    const uint32_t frames = 1323;  // 30 ms: the buffer holds whole milliseconds
    std::vector<uint8_t> pcm = PatternPcm(2, 16, frames, 7);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("l.wav", 2, 16, pcm)));
    sound->SetLoop(true);
    EXPECT_TRUE(sound->GetLoop());
    sound->Play();
    std::vector<int16_t> out = m_mixer.Render(frames * 5 / 2);
    std::vector<int16_t> once = ExpectedStereo(pcm, 2, 16);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(once[i % once.size()], out[i]) << "sample " << i;
    }
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(WaveStaticSoundTest, PauseNestsAndResumeContinuesWherePaused) {
    const uint32_t frames = 4410;
    std::vector<uint8_t> pcm = PatternPcm(1, 16, frames, 3);
    std::vector<int16_t> expected = ExpectedStereo(pcm, 1, 16);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("p.wav", 1, 16, pcm)));
    CWaveStaticSound* inner = Inner(sound);

    EXPECT_EQ(0, sound->Pause());  // stopped: nothing to pause
    EXPECT_EQ(0, inner->GetPauseCount());
    sound->Play();
    m_mixer.Render(441);
    EXPECT_EQ(10, sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(2, inner->GetPauseCount());
    EXPECT_EQ(std::vector<int16_t>(200, 0), m_mixer.Render(100));
    EXPECT_EQ(0, sound->Stop());  // a paused sound stays paused
    EXPECT_EQ(0, sound->Resume());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(0, sound->Resume());
    EXPECT_TRUE(sound->IsPlaying());
    std::vector<int16_t> out = m_mixer.Render(100);
    EXPECT_EQ(std::vector<int16_t>(expected.begin() + 2 * 441, expected.begin() + 2 * 541), out);

    EXPECT_EQ(0, sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(0, sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Resume());  // no pause to end
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(WaveStaticSoundTest, SetPositionMovesAPlayingSoundAndPlayStartsFromTheBeginning) {
    const uint32_t frames = 44100;
    std::vector<uint8_t> pcm = PatternPcm(2, 16, frames, 11);
    std::vector<int16_t> expected = ExpectedStereo(pcm, 2, 16);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("s.wav", 2, 16, pcm)));
    sound->Play();
    m_mixer.Render(100);
    ASSERT_EQ(0, sound->SetPosition(500));
    std::vector<int16_t> out = m_mixer.Render(10);
    EXPECT_EQ(std::vector<int16_t>(expected.begin() + 2 * 22050, expected.begin() + 2 * 22060),
              out);
    EXPECT_EQ(500, sound->GetCurrentPos());
    ASSERT_EQ(0, sound->Play());
    out = m_mixer.Render(10);
    EXPECT_EQ(std::vector<int16_t>(expected.begin(), expected.begin() + 20), out);
}

TEST_F(WaveStaticSoundTest, EmptySoundsAnswerWithoutPlaying) {
    ErrorCapture errors;
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    EXPECT_EQ(-1, sound->GetCurrentPos());
    EXPECT_EQ(-1, sound->SetPosition(10));
    EXPECT_EQ(0, sound->Open(""));
    EXPECT_EQ(0, sound->Open(m_files.Put("junk.wav", std::vector<uint8_t>(300, 7))));
    EXPECT_EQ(1, sound->Play());
    std::vector<std::string> messages = errors.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("CWaveStaticSound::Play GetBuffer()->Play()に失敗！", messages.back());
}

TEST_F(WaveStaticSoundTest, ALostBufferIsRestoredWhenPlayed) {
    std::vector<uint8_t> pcm = PatternPcm(1, 16, 882, 5);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("r.wav", 1, 16, pcm)));
    Platform(sound)->MarkLost();
    EXPECT_EQ(0, sound->Play());  // reloads and stays stopped
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(Platform(sound)->IsLost());
    ASSERT_EQ(0, sound->Play());
    std::vector<int16_t> out = m_mixer.Render(882);
    EXPECT_EQ(ExpectedStereo(pcm, 1, 16), out);
}

TEST_F(WaveStaticSoundTest, ActivationRestoresOnlyStaticSounds) {
    std::vector<uint8_t> pcm = PatternPcm(1, 8, 882, 9);
    std::string name = PutWav("act.wav", 1, 8, pcm);
    COwningPtr<CSound> still = m_provider.CreateWaveEx(0, false);
    COwningPtr<CSound> streamed = m_provider.CreateWaveEx(0, true);
    ASSERT_EQ(0, still->Open(name));
    ASSERT_EQ(0, streamed->Open(name));
    CWaveOutputDirectSound* output = m_provider.GetWaveOutput();
    ASSERT_EQ(1u, output->GetSoundList().size());
    EXPECT_EQ(Inner(still), output->GetSoundList().front());

    m_mixer.Get().MarkAllLost();
    output->OnMessage(nullptr, WM_ACTIVATEAPP, 0, 0);  // deactivation restores nothing
    EXPECT_TRUE(Platform(still)->IsLost());
    EXPECT_EQ(0, output->OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0));
    EXPECT_FALSE(Platform(still)->IsLost());
    ASSERT_EQ(0, still->Play());
    EXPECT_EQ(ExpectedStereo(pcm, 1, 8), m_mixer.Render(882));
}

// What the streams of a ClaimingStreamFactory delivered, and when the end comes: an end request
// as a TERM raises it, or an end that the thread's own check finds on its way.
struct StreamWork {
    uint64_t delivered = 0;
    uint64_t endRequestAt = UINT64_MAX;   // delivered bytes after which the end is requested
    uint64_t endOnItsWayAt = UINT64_MAX;  // delivered bytes after which the check finds an end
};

// A stream that claims 100 ms and delivers `total` bytes of 0xC0 (8-bit mono), or without end.
class ClaimingStream : public CAudioStream {
public:
    ClaimingStream(uint64_t total, StreamWork& work) : m_left(total), m_work(work) {}
    int Open(const char*) override { return 0; }
    int Close() override { return 0; }
    int GetLength() override { return 100; }
    int SetCurrentPos(int) override { return 0; }
    int GetCurrentPos() override { return 0; }
    int Read(void* destination, uint32_t bytes) override {
        const uint32_t n = uint32_t(std::min<uint64_t>(std::min<uint32_t>(bytes, 441), m_left));
        std::memset(destination, 0xC0, n);
        m_left -= n;
        m_work.delivered += n;
        if (m_work.delivered >= m_work.endRequestAt) platform::RequestEnd();
        return int(n);
    }
    const WAVEFORMATEX* GetFormat() override { return &m_format; }

    static constexpr uint64_t kEndless = UINT64_MAX;

private:
    uint64_t m_left;
    StreamWork& m_work;
    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 1, 44100, 44100, 1, 8, 0};
};

class ClaimingStreamFactory : public CWaveStreamFactory {
public:
    explicit ClaimingStreamFactory(uint64_t total, StreamWork* work = nullptr)
        : m_total(total), m_work(work != nullptr ? *work : m_ownWork) {}
    COwningPtr<CAudioStream> Open(const std::string&) override {
        return COwningPtr<CAudioStream>(new ClaimingStream(m_total, m_work));
    }

private:
    uint64_t m_total;
    StreamWork m_ownWork;
    StreamWork& m_work;
};

// The sound is what the stream delivered, in short reads, not the length it claimed padded
// with silence.
TEST_F(WaveStaticSoundTest, AStreamThatEndsBeforeItsClaimedLengthGivesWhatItDelivered) {
    m_provider.GetSettings()->SetStreamFactory(
        COwningPtr<CWaveStreamFactory>(new ClaimingStreamFactory(1323)));
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open("anything.wav"));
    EXPECT_EQ(1323u, Platform(sound)->Size());
    EXPECT_EQ(30, sound->GetLength());
    sound->Play();
    std::vector<int16_t> out = m_mixer.Render(4410);
    EXPECT_EQ(int16_t(0x40 * 256), out[2 * 1322]);
    EXPECT_EQ(0, out[2 * 1323]);
    EXPECT_FALSE(sound->IsPlaying());
}

// A sound that decodes past the bound of one static sound is cut there, and says so: at the
// README's 16 MiB.
TEST_F(WaveStaticSoundTest, AnEndlessStreamIsCutAtTheBoundOfOneSound) {
    constexpr uint32_t kCut = 16u << 20;
    m_provider.GetSettings()->SetStreamFactory(
        COwningPtr<CWaveStreamFactory>(new ClaimingStreamFactory(ClaimingStream::kEndless)));
    ErrorCapture errors;
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open("endless.wav"));
    EXPECT_EQ(kCut, Platform(sound)->Size());
    EXPECT_EQ(int(uint64_t(kCut) * 1000 / 44100), sound->GetLength());
    const std::vector<std::string> messages = errors.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("CWaveStaticSound::Load endless.wavが長すぎるので380秒で切りました", messages.back());
}

// An end asked for stops a sound that is being decoded within a piece of it, and says nothing:
// an end the player asked for is no error. A fixed bug: a run asked to end while the sound list
// loaded went on decoding for minutes; another: the TERM printed that the sound was not read.
TEST_F(WaveStaticSoundTest, AnEndAskedForStopsTheDecodingOfASoundWithoutAWord) {
    constexpr uint64_t kEndAt = 1 << 20;
    // clang-format off
    struct Row { const char* name; bool signal; };
    const Row rows[] = {
        {"an end signal",                     true},
        {"a close the thread's check finds", false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StreamWork work;
        (row.signal ? work.endRequestAt : work.endOnItsWayAt) = kEndAt;
        platform::EndCheckScope check([&work] { return work.delivered >= work.endOnItsWayAt; });
        m_provider.GetSettings()->SetStreamFactory(COwningPtr<CWaveStreamFactory>(
            new ClaimingStreamFactory(ClaimingStream::kEndless, &work)));
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        ErrorCapture errors;
        const int opened = sound->Open("endless.wav");
        platform::ClearEndRequest();
        EXPECT_NE(0, opened);
        EXPECT_LE(work.delivered, kEndAt + (256 << 10));
        EXPECT_EQ(errors.Messages(), std::vector<std::string>());
        EXPECT_EQ(0u, m_provider.GetWaveOutput()->GetStaticBytes());
        EXPECT_EQ(1, sound->Play());
    }
}

// Fixed bugs: an 892-byte MP3 wave whose information frame claims 900,000 frames took a
// buffer of the claimed length, 4 GB, and a staging copy of it as large; with 40,000 frames
// 184 MB twice. The sound holds what its frames decode to, as libsndfile itself decodes them.
TEST_F(WaveStaticSoundTest, ASoundHoldsWhatItsDataDecodeToWhateverItsHeaderClaims) {
    WavLayout pcm;
    pcm.data = PatternPcm(1, 16, 4410, 3);
    std::vector<uint8_t> bigChunk = MakeWav(pcm);
    for (int i = 40; i < 44; ++i) bigChunk[i] = 0xFF;  // the data chunk claims 4 GB
    struct Row {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t blockAlign;
    };
    // clang-format off
    const Row rows[] = {
        {"MP3 wave claiming 40,000 frames",       wavebytes::ClaimingMp3Wave(40000),  4},
        {"MP3 wave claiming 900,000 frames",      wavebytes::ClaimingMp3Wave(900000), 4},
        {"PCM wave whose data chunk claims 4 GB", bigChunk,                           2},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = m_files.Put("claim.wav", row.file);
        const std::vector<int16_t> reference =
            DecodeWithLibsndfile(m_files.NativePath("claim.wav"));
        ASSERT_FALSE(reference.empty());
        const uint32_t bytes = uint32_t(reference.size() * 2);
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        ASSERT_EQ(0, sound->Open(name));
        ASSERT_NE(nullptr, Platform(sound));
        EXPECT_EQ(bytes, Platform(sound)->Size());
        EXPECT_EQ(int(uint64_t(bytes) * 1000 / (44100 * row.blockAlign)), sound->GetLength());
        EXPECT_EQ(bytes, m_provider.GetWaveOutput()->GetStaticBytes());
    }
}

// What a sound costs while it loads: its decoded samples twice at most (the pieces it decodes
// into, then the buffer), never a staging copy kept beside the buffer, and little for a claim.
TEST_F(WaveStaticSoundTest, LoadingHoldsLittleMoreThanTheDecodedSamples) {
    ASSERT_TRUE(HeapPeak::Available());
    constexpr uint32_t kSoundBytes = 1 << 20;
    constexpr int kSounds = 8;
    constexpr int64_t kSlack = 1 << 20;
    const std::string name = PutWav("mb.wav", 2, 16, PatternPcm(2, 16, kSoundBytes / 4, 1));
    const std::string claim = m_files.Put("claim.wav", wavebytes::ClaimingMp3Wave(900000));
    std::vector<COwningPtr<CSound>> sounds;
    for (int i = 0; i < kSounds; ++i) sounds.push_back(m_provider.CreateWaveEx(0, false));
    {
        HeapPeak peak;
        for (COwningPtr<CSound>& sound : sounds) ASSERT_EQ(0, sound->Open(name));
        EXPECT_LE(peak.Bytes(), int64_t{kSounds + 1} * kSoundBytes + kSlack);
    }
    {
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        HeapPeak peak;
        ASSERT_EQ(0, sound->Open(claim));
        EXPECT_LE(peak.Bytes(), kSlack);
    }
}

// The static sounds of one output (all the effects of the sound list) hold at most the
// README's 32 MiB together: past it a sound is refused, without decoding more than the room
// left, and a closed sound gives its room back.
TEST_F(WaveStaticSoundTest, TheSoundsOfOneOutputNeverHoldMoreThanItsBound) {
    constexpr uint64_t kBound = uint64_t{32} << 20;
    constexpr uint32_t kSoundBytes = 8 << 20;
    constexpr int kKept = int(kBound / kSoundBytes);
    const std::string name = PutWav("big.wav", 2, 16, PatternPcm(2, 16, kSoundBytes / 4, 2));
    // The output lives as long as a sound of it: this one keeps it to the end.
    COwningPtr<CSound> keeper = m_provider.CreateWaveEx(0, false);
    std::vector<COwningPtr<CSound>> sounds;
    for (int i = 0; i < kKept; ++i) {
        sounds.push_back(m_provider.CreateWaveEx(0, false));
        ASSERT_EQ(0, sounds.back()->Open(name)) << i;
    }
    CWaveOutputDirectSound* output = m_provider.GetWaveOutput();
    EXPECT_EQ(uint64_t{kKept} * kSoundBytes, output->GetStaticBytes());
    ErrorCapture errors;
    COwningPtr<CSound> refused = m_provider.CreateWaveEx(0, false);
    EXPECT_EQ(1, refused->Open(name));
    EXPECT_EQ(1, refused->Play());
    EXPECT_EQ(output->GetStaticBytes(), kBound);
    const std::vector<std::string> messages = errors.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "CWaveStaticSound::Load " + name +
                                    "を読み込みませんでした（音の合計が32MBを超えます）");
    // A sound without end decodes no more than it takes to see that it goes past the room.
    StreamWork work;
    m_provider.GetSettings()->SetStreamFactory(
        COwningPtr<CWaveStreamFactory>(new ClaimingStreamFactory(ClaimingStream::kEndless, &work)));
    EXPECT_EQ(1, refused->Open("endless.wav"));
    EXPECT_LE(work.delivered, 441u);
    m_provider.GetSettings()->SetStreamFactory(
        COwningPtr<CWaveStreamFactory>(new CWaveStreamFactory));
    sounds.back()->Close();
    EXPECT_EQ(0, refused->Open(name));
    EXPECT_EQ(uint64_t{kKept} * kSoundBytes, output->GetStaticBytes());
    sounds.clear();
    refused.Release();
    EXPECT_EQ(0u, output->GetStaticBytes());
}

// Fixed bug: a sound refused for the room was decoded first, up to the room left, and so was
// every later one, each as far. What a refused sound decoded spends the room it took: a later
// sound is refused without a byte read, even one that fitted before, until a kept sound gives
// its room back.
TEST_F(WaveStaticSoundTest, ASoundRefusedForTheRoomSpendsItAndNoLaterOneIsRead) {
    constexpr uint64_t kSoundBytes = 12 << 20;
    StreamWork work;
    const auto streamsOf = [&](uint64_t bytes) {
        m_provider.GetSettings()->SetStreamFactory(
            COwningPtr<CWaveStreamFactory>(new ClaimingStreamFactory(bytes, &work)));
    };
    streamsOf(kSoundBytes);
    std::vector<COwningPtr<CSound>> sounds;
    for (int i = 0; i < 3; ++i) sounds.push_back(m_provider.CreateWaveEx(0, false));
    ErrorCapture errors;
    ASSERT_EQ(0, sounds[0]->Open("a.wav"));
    ASSERT_EQ(0, sounds[1]->Open("b.wav"));
    CWaveOutputDirectSound* output = m_provider.GetWaveOutput();
    const uint64_t room = output->GetStaticRoom();
    EXPECT_EQ(1, sounds[2]->Open("c.wav"));
    EXPECT_EQ(0u, output->GetStaticRoom());
    EXPECT_EQ(2 * kSoundBytes, output->GetStaticBytes());
    const uint64_t decoded = work.delivered;
    EXPECT_GE(decoded, 2 * kSoundBytes + room);
    EXPECT_LE(decoded, 2 * kSoundBytes + room + 64);
    EXPECT_EQ(decoded, output->GetDecodedBytes());
    // A small sound after it is not read at all.
    streamsOf(1024);
    COwningPtr<CSound> small = m_provider.CreateWaveEx(0, false);
    EXPECT_EQ(1, small->Open("small.wav"));
    EXPECT_EQ(decoded, work.delivered);
    EXPECT_EQ(errors.Messages().back(),
              "CWaveStaticSound::Load small.wavを読み込みませんでした（音の合計が32MBを超えます）");
    // A kept sound closed gives its room back.
    sounds[0]->Close();
    EXPECT_EQ(0, small->Open("small.wav"));
    EXPECT_EQ(decoded + 1024, work.delivered);
}

// Whether an archive entry's bytes give a static sound anything to play, as the start-up check
// asks before the sound list loads them.
TEST(WaveStaticSoundCheckTest, AnEntryIsPlayableWhenItDecodesToSamples) {
    WavLayout pcm;
    pcm.data = PatternPcm(1, 16, 100, 4);
    const std::vector<uint8_t> wave = MakeWav(pcm);
    WavLayout odd = pcm;
    odd.bits = 12;
    WavLayout many = pcm;
    many.channels = 3;
    // clang-format off
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    } rows[] = {
        {"PCM wave",                             wave,                                         SOUND_DATA_PLAYABLE},
        {"MP3 wave claiming more than it holds", wavebytes::ClaimingMp3Wave(900000),           SOUND_DATA_PLAYABLE},
        {"fmt but no data chunk",                wavebytes::RenameChunk(wave, "data", "junk"), SOUND_DATA_UNREADABLE},
        {"data but no fmt chunk",                wavebytes::RenameChunk(wave, "fmt ", "junk"), SOUND_DATA_UNREADABLE},
        {"not a wave",                           std::vector<uint8_t>(300, 'x'),               SOUND_DATA_UNREADABLE},
        {"12-bit samples",                       MakeWav(odd),                                 SOUND_DATA_UNREADABLE},
        {"three channels",                       MakeWav(many),                                SOUND_DATA_UNREADABLE},
        {"PCM wave of no samples",               wavebytes::EmptiedWave(wave),                 SOUND_DATA_SILENT},
        {"MP3 wave of a claim and no frame",     wavebytes::ClaimingMp3Wave(900000, false),    SOUND_DATA_UNREADABLE},
        // A codec that costs many times its samples to decode, and one that does not.
        {"G.721 ADPCM wave",                     wavebytes::CompressedWave(0x40, 1, 64, {0, 0}, 4),         SOUND_DATA_UNREADABLE},
        {"GSM 6.10 wave",                        wavebytes::CompressedWave(0x31, 1, 65, {0x40, 0x01}, 4),   SOUND_DATA_PLAYABLE},
        {"IMA ADPCM wave",                       wavebytes::CompressedWave(0x11, 1, 256, {0xF9, 0x01}, 4),  SOUND_DATA_PLAYABLE},
    };
    // clang-format on
    ErrorCapture errors;
    for (const auto& row : rows) {
        EXPECT_EQ(row.result, CWaveStaticSound::CheckData("sound.wav", row.bytes.data(),
                                                          uint32_t(row.bytes.size())))
            << row.name;
    }
    // Read by the reader the file's name chooses, as Load reads it: plain PCM only under a
    // name that ends in ".wav"; a MIDI file is no wave sound whatever its name.
    const std::vector<uint8_t> tune = SmfBuilder(96).Event(0, {0x90, 60, 100}).End(96).File();
    // clang-format off
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    } named[] = {
        {"SOUND.WAV", wave,                               SOUND_DATA_PLAYABLE},
        {"sound.bin", wave,                               SOUND_DATA_UNREADABLE},
        {"sound.bin", wavebytes::ClaimingMp3Wave(900000), SOUND_DATA_PLAYABLE},
        {"tune.mid",  tune,                               SOUND_DATA_UNREADABLE},
    };
    // clang-format on
    for (const auto& row : named) {
        EXPECT_EQ(row.result, CWaveStaticSound::CheckData(row.name, row.bytes.data(),
                                                          uint32_t(row.bytes.size())))
            << row.name;
    }
}

}  // namespace
