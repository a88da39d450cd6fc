#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"
#include "sound/SeList.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStaticSound.h"
#include "tests/data/ArchiveImages.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/audio/SmfBuilder.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/sound/WaveBytes.h"

namespace {

constexpr int16_t kLevel = 16000;

// A list file and its sounds in a scratch folder used as the base directory.
class SeListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldBase = GetBaseDirectory();
        std::filesystem::create_directories(m_files.NativePath("param"));
        std::filesystem::create_directories(m_files.NativePath("se"));
        WavLayout layout;
        for (int i = 0; i < 4410; ++i) {
            layout.data.push_back(uint8_t(kLevel & 0xFF));
            layout.data.push_back(uint8_t(kLevel >> 8));
        }
        for (const char* name : {"a", "b", "c", "d"}) {
            m_files.Put(std::string("se/") + name + ".wav", MakeWav(layout));
        }
        // Numbers 126 (effects 0-2), 729 (115), 801 (120, 122) and 200 (43) are listed;
        // 302 names a file outside the folder; 127 and the rest are missing.
        std::string list =
            "// effects\r\nse\\a.wav,126\r\nse\\b.wav, 729\r\nse\\c.wav,801\r\nse\\d.wav,200\r\n"
            "..\\..\\outside.wav,302\r\n";
        m_files.Put("param/selist.txt", std::vector<uint8_t>(list.begin(), list.end()));
        SetBaseDirectory(m_files.ProgramName("").c_str());
    }
    void TearDown() override { SetBaseDirectory(m_oldBase.c_str()); }

    SoundFiles m_files;
    std::string m_oldBase;
};

class SeListTest : public SeListFiles {
protected:
    // The left and right gains heard, from a short render.
    std::pair<double, double> Heard() {
        std::vector<int16_t> out = m_mixer.Render(10);
        return {out[0] / double(kLevel), out[1] / double(kLevel)};
    }

    OfflineMixer m_mixer;
};

double Gain(int hundredths) {
    return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
}

TEST_F(SeListTest, VolumesFollowLevelAndAdjustment) {
    CSeList list;
    struct Row {
        int level;
        int number;
        int mode;
        int volume;
    };
    const Row rows[] = {
        {9, 0, 0, -3000}, {9, 1, 0, -800},     {9, 2, 0, -100},  {9, 115, 0, -1800},
        {9, 43, 0, -800}, {1, 0, 0, -5400},    {1, 2, 0, -2500}, {9, 2, 3, -200},
        {1, 0, 3, -5500}, {-20, 0, 0, -10000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "level " << row.level << " effect " << row.number << " mode " << row.mode);
        list.volumeLevel = row.level;
        list.PlaySeMode(row.number, row.mode);
        COwningPtr<CSound> sound = list.GetSound(row.number);
        EXPECT_EQ(row.volume, sound->GetVolume());
        EXPECT_TRUE(sound->IsPlaying());
        auto [left, right] = Heard();
        EXPECT_NEAR(Gain(row.volume), left, 2.0 / kLevel);
        EXPECT_NEAR(Gain(row.volume), right, 2.0 / kLevel);
        list.StopSe(row.number);
    }
}

TEST_F(SeListTest, ModesPanAndLoop) {
    CSeList list;
    struct Row {
        int mode;
        int pan;
        bool loop;
    };
    const Row rows[] = {{0, 0, false}, {1, 0, true},      {2, -10000, false},
                        {3, 0, false}, {4, 10000, false}, {7, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        list.PlaySeMode(115, row.mode);
        COwningPtr<CSound> sound = list.GetSound(115);
        EXPECT_EQ(row.pan, sound->GetPan());
        EXPECT_EQ(row.loop, sound->GetLoop());
        list.StopSe(115);
    }
    const int seatModes[][2] = {{0, 0}, {1, 10000}, {2, 0}, {3, -10000}};
    for (const auto& [seat, pan] : seatModes) {
        list.PlaySeForSeat(43, seat);
        EXPECT_EQ(pan, list.GetSound(43)->GetPan()) << "seat " << seat;
        EXPECT_EQ(seat == 2 ? -900 : -800, list.GetSound(43)->GetVolume()) << "seat " << seat;
    }
}

TEST_F(SeListTest, ThePlayingSetGrowsWithPlaysAndShrinksWithStops) {
    CSeList list;
    list.StopAllSe();
    EXPECT_TRUE(list.GetPlaying().empty());
    list.PlaySe(120);
    list.PlaySe(0);
    list.PlaySeMode(115, 1);
    EXPECT_EQ((std::set<int>{0, 115, 120}), list.GetPlaying());
    list.StopSe(0);
    EXPECT_EQ((std::set<int>{115, 120}), list.GetPlaying());
    EXPECT_TRUE(list.GetSound(115)->IsPlaying());
    list.StopAllSe();
    EXPECT_TRUE(list.GetPlaying().empty());
    EXPECT_FALSE(list.GetSound(115)->IsPlaying());
    EXPECT_FALSE(list.GetSound(120)->IsPlaying());

    list.volumeLevel = 0;
    list.PlaySe(2);
    EXPECT_EQ(std::set<int>{2}, list.GetPlaying());
    EXPECT_FALSE(list.GetSound(2)->IsPlaying());
    EXPECT_EQ(std::vector<int16_t>(20, 0), m_mixer.Render(10));
}

TEST_F(SeListTest, NumbersMissingFromTheListPlayNothing) {
    CSeList list;
    for (int number : {3, 42, 50, 121, -1, 123, 500}) {
        SCOPED_TRACE(number);
        list.PlaySe(number);
        EXPECT_EQ(SOUND_NULL, list.GetSound(number)->GetType());
    }
    EXPECT_EQ(SOUND_WAVE, list.GetSound(122)->GetType());
    EXPECT_EQ(std::vector<int16_t>(20, 0), m_mixer.Render(10));

    CSeList noList("param\\missing.txt");
    noList.PlaySe(0);
    EXPECT_EQ(SOUND_NULL, noList.GetSound(0)->GetType());
}

// Fixed bug: a MIDI effect of the list was loaded as a wave sound, which holds nothing, and the
// start check refused the list for it. The list makes a MIDI sound of a "mid" file, as the
// provider's LoadSound does, and it plays; rows on one MIDI body share one sound. Each MIDI sound
// holds some 14 bytes for each byte of its file: past four of them, or past 64 KiB of file, a
// MIDI effect is silent, and named. Fixed bug: each MIDI sound made a synthesiser of its own and
// read the soundfont again (some 8 MB and 40 ms each); the four share one.
TEST_F(SeListTest, MidiEffectsPlayWithinTheirBounds) {
    if (!platform::IsMidiSynthAvailable()) {
        GTEST_SKIP() << "no MIDI synthesiser";
    }
    const std::vector<uint8_t> tune = SmfBuilder(96).Event(0, {0x90, 60, 100}).End(96).File();
    for (const char* name : {"t1", "t2", "t3", "t4", "t5"}) {
        m_files.Put(std::string("se/") + name + ".mid", tune);
    }
    m_files.Put("se/big.mid", LongTune(CSeList::kMaxMidiBytes));
    const std::string list =
        "se\\t1.mid,126\r\nse\\t2.mid,127\r\nse\\t2.mid,510\r\nse\\t3.mid,502\r\n"
        "se\\big.mid,506\r\nse\\t4.mid,518\r\nse\\t5.mid,522\r\nse\\b.wav,729\r\n";
    m_files.Put("param/selist.txt", std::vector<uint8_t>(list.begin(), list.end()));
    ErrorCapture errors;
    platform::ClearMidiSynthWork();
    CSeList effects;
    EXPECT_EQ(1u, platform::GetMidiSynthWork().soundFontLoads);
    // clang-format off
    const struct {
        int effect;
        int type;
    } rows[] = {
        {0,   SOUND_MIDI_DM},  // t1
        {3,   SOUND_MIDI_DM},  // t2
        {6,   SOUND_MIDI_DM},  // t2 again: the same sound, not a third synthesiser
        {9,   SOUND_MIDI_DM},  // t3
        {12,  SOUND_NULL},     // big: past 64 KiB
        {15,  SOUND_MIDI_DM},  // t4, the fourth
        {18,  SOUND_NULL},     // t5, a fifth
        {115, SOUND_WAVE},
    };
    // clang-format on
    for (const auto& row : rows) {
        EXPECT_EQ(row.type, effects.GetSound(row.effect)->GetType()) << "effect " << row.effect;
    }
    EXPECT_EQ(effects.GetSound(3).Get(), effects.GetSound(6).Get());
    const std::vector<std::string> messages = errors.Messages();
    for (const char* refused :
         {"CSeList se\\big.midを読み込みませんでした（MIDIが64KBを超えます）",
          "CSeList se\\t5.midを読み込みませんでした（MIDIの効果音は4個までです）"}) {
        EXPECT_NE(std::find(messages.begin(), messages.end(), refused), messages.end()) << refused;
    }
    effects.PlaySe(2);
    EXPECT_TRUE(effects.GetSound(2)->IsPlaying());
    const std::vector<int16_t> heard = m_mixer.Render(4410);
    EXPECT_TRUE(
        std::any_of(heard.begin(), heard.end(), [](int16_t v) { return std::abs(v) > 30; }));
}

// A GSM 6.10 effect plays: the codec costs half what the dearest taken does for its samples
// (it was refused, and the list held nothing for it).
TEST_F(SeListTest, AGsmEffectPlays) {
    // Four blocks of 320 samples at 8000 Hz: 160 ms.
    m_files.Put("se/gsm.wav", wavebytes::CompressedWave(0x31, 1, 65, {0x40, 0x01}, 4));
    const std::string list = "se\\gsm.wav,126\r\n";
    m_files.Put("param/selist.txt", std::vector<uint8_t>(list.begin(), list.end()));
    CSeList effects;
    COwningPtr<CSound> sound = effects.GetSound(0);
    EXPECT_EQ(160, sound->GetLength());
    EXPECT_EQ(4u * 320 * 2, effects.GetHeldBytes());
    effects.PlaySe(0);
    EXPECT_TRUE(sound->IsPlaying());
}

// The start check asks the list about a file's bytes as the list loads it: a MIDI sound or a
// wave sound as the name says, whatever the bytes are, and a MIDI file no larger than the list
// takes.
TEST(SeListCheckTest, AFileIsCheckedAsTheListLoadsIt) {
    const std::vector<uint8_t> tune =
        SmfBuilder(96).Event(0, {0x90, 60, 100}).Event(96, {0x80, 60, 0}).End(0).File();
    const std::vector<uint8_t> silentTune = SmfBuilder(96).End(0).File();
    const std::vector<uint8_t> controllerOnly =
        SmfBuilder(96).Event(0, {0xB0, 7, 100}).End(0).File();
    const std::vector<uint8_t> noteOffOnly = SmfBuilder(96).Event(0, {0x80, 60, 0}).End(0).File();
    const std::vector<uint8_t> silentNoteOn = SmfBuilder(96).Event(0, {0x90, 60, 0}).End(0).File();
    WavLayout layout;
    layout.data = PatternPcm(1, 16, 100, 4);
    const std::vector<uint8_t> wave = MakeWav(layout);
    std::vector<uint8_t> largest = LongTune(CSeList::kMaxMidiBytes - 64);
    ASSERT_LE(largest.size(), CSeList::kMaxMidiBytes);
    // clang-format off
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    } rows[] = {
        {"se\\tune.mid",    tune,                                 SOUND_DATA_PLAYABLE},
        {"se\\tune.MID",    silentTune,                           SOUND_DATA_SILENT},
        // Fixed bug: a channel message of any kind passed for a note, and the effect was silent.
        {"se\\volume.mid",  controllerOnly,                       SOUND_DATA_SILENT},
        {"se\\off.mid",     noteOffOnly,                          SOUND_DATA_SILENT},
        {"se\\zero.mid",    silentNoteOn,                         SOUND_DATA_SILENT},
        {"se\\tune.wav",    tune,                                 SOUND_DATA_UNREADABLE},
        {"se\\sound.mid",   wave,                                 SOUND_DATA_UNREADABLE},
        {"se\\sound.wav",   wave,                                 SOUND_DATA_PLAYABLE},
        {"se\\largest.mid", largest,                              SOUND_DATA_PLAYABLE},
        {"se\\long.mid",    LongTune(CSeList::kMaxMidiBytes),     SOUND_DATA_TOO_LARGE},
    };
    // clang-format on
    ErrorCapture errors;
    for (const auto& row : rows) {
        EXPECT_EQ(row.result,
                  CSeList::CheckSoundData(row.name, row.bytes.data(), uint32_t(row.bytes.size())))
            << row.name;
    }
}

// A list made when the run is asked to end (a TERM during the start) loads no sound: the
// run ends at its first frame, and loading went on for minutes first.
TEST_F(SeListTest, AListMadeAfterAnEndRequestLoadsNoSound) {
    platform::RequestEnd();
    CSeList list;
    platform::ClearEndRequest();
    EXPECT_EQ(0u, list.GetHeldBytes());
    for (int number : {0, 43, 115, 120}) {
        EXPECT_EQ(SOUND_NULL, list.GetSound(number)->GetType()) << number;
    }
    EXPECT_TRUE(list.WasCalledOff());
}

// A list whose reading is called off on the way (a close waiting for the window's thread, which
// its check finds) stops within the sound it is decoding, reads no later one, says nothing and
// knows it was called off; one read whole was not.
TEST_F(SeListTest, AListWhoseReadingIsCalledOffStopsWithinItsSoundWithoutAWord) {
    const uint32_t frames = (16u << 20) / wavebytes::kLayerISampleBytes;
    m_files.Put("se/a.wav", wavebytes::Mp3Wave(wavebytes::LayerIStream(frames, 7)));
    m_files.Put("se/b.wav", wavebytes::Mp3Wave(wavebytes::LayerIStream(frames, 8)));
    {
        CSeList whole;
        EXPECT_FALSE(whole.WasCalledOff());
        EXPECT_GT(whole.GetDecodedBytes(), uint64_t{2} * (16u << 20) - (1u << 20));
    }
    ErrorCapture errors;
    int asks = 0;
    platform::EndCheckScope check([&asks] { return ++asks == 3; });
    CSeList list;
    EXPECT_TRUE(list.WasCalledOff());
    EXPECT_EQ(asks, 3);
    EXPECT_LE(list.GetDecodedBytes(), uint64_t{2} << 20) << "pieces of 256 KiB went on";
    EXPECT_EQ(SOUND_NULL, list.GetSound(115)->GetType()) << "the sound after it was read";
    // What the list says about its data whenever it reads it, and nothing more.
    const std::vector<std::string> said = {
        "CListLoader::ReadList 不正なファイル名 ..\\..\\outside.wav",
        "CWaveStream::Initialize WAVE_FORMAT_PCMじゃない"};
    EXPECT_EQ(errors.Messages(), said);
}

// Fixed bug: the 91 rows of the list on one body of 4 MB (a sound of 16 MiB decoded) decoded
// it once for each row before the first frame, and the title came after 147 s. Rows on one
// body, under names of their own or under one name, hold its samples once, and each effect
// plays them as a sound of its own.
TEST(SeListSharedBodyTest, RowsOnOneBodyHoldItsSamplesOnceAndEachEffectPlaysThem) {
    OfflineMixer mixer;
    SoundFiles files;
    WavLayout layout;
    for (int i = 0; i < 4410; ++i) {
        layout.data.push_back(uint8_t(kLevel & 0xFF));
        layout.data.push_back(uint8_t(kLevel >> 8));
    }
    std::vector<IndexRow> rows;
    std::string list;
    // Effects 49 to 83, then 119 to 122 on one name.
    for (int32_t number = 100; number <= 134; ++number) {
        std::string name = "s";
        name.append(std::to_string(number)).append(".wav");
        rows.push_back({name, 0, 0});
        list.append("se\\").append(name).append(",").append(std::to_string(number)).append("\r\n");
    }
    list += "se\\s100.wav,800\r\nse\\s100.wav,801\r\n";
    files.Put("se.qzd", PackRows({MakeWav(layout)}, rows));
    files.Put("param/selist.txt", std::vector<uint8_t>(list.begin(), list.end()));
    const std::string oldBase = GetBaseDirectory();
    SetBaseDirectory(files.ProgramName("").c_str());
    {
        CSeList effects;
        EXPECT_EQ(layout.data.size(), effects.GetHeldBytes());
        for (int number : {49, 66, 83, 119}) {
            effects.PlaySe(number);
            const std::vector<int16_t> out = mixer.Render(10);
            EXPECT_NEAR(kLevel * Gain(-800), out[0], 2.0) << number;
            effects.StopSe(number);
        }
        // Two effects on one name are two voices.
        effects.PlaySe(119);
        effects.PlaySe(120);
        EXPECT_NEAR(2 * kLevel * Gain(-800), mixer.Render(10)[0], 4.0);
        effects.StopAllSe();
    }
    SetBaseDirectory(oldBase.c_str());
}

// Fixed bug: a sound refused for the room of the effects together was decoded first, up to the
// room left, and so was every later one. With the first two effects just over 8 MiB each, each
// of the others, on a body of its own of MPEG data decoding past the room left, decoded just
// under 16 MiB before it was refused: 1.4 GiB in all, and the title came after 44 s. The list
// decodes no more than its bound, kept and refused together, from an archive and from loose
// files alike.
TEST(SeListBoundTest, TheListDecodesNoMoreThanItsBoundKeptAndRefusedTogether) {
    using Bytes = std::vector<uint8_t>;
    // Samples of the first two bodies, then of the others, in whole frames of 384 samples.
    const uint32_t firstFrames = (8u << 20) / wavebytes::kLayerISampleBytes + 1;
    const uint32_t otherFrames = (16u << 20) / wavebytes::kLayerISampleBytes + 1;
    const uint64_t firstBytes = uint64_t{firstFrames} * wavebytes::kLayerISampleBytes;
    const Bytes first = wavebytes::LayerIStream(firstFrames);
    const Bytes other = wavebytes::LayerIStream(otherFrames);
    // The list numbers in the order the list loads them, each on a body of its own.
    std::vector<int32_t> numbers;
    for (int effect = 0; effect < CSeList::kEffectCount; ++effect) {
        const int32_t number = CSeList::ListNumberOf(effect);
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
            numbers.push_back(number);
        }
    }
    // clang-format off
    const struct {
        const char* name;
        bool archived;
    } rows[] = {
        {"an archive", true},
        {"loose files", false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OfflineMixer mixer;
        SoundFiles files;
        std::string list;
        std::vector<Bytes> bodies;
        std::vector<IndexRow> index;
        for (size_t i = 0; i < numbers.size(); ++i) {
            std::string name = "e";
            name.append(std::to_string(numbers[i])).append(".mp3");
            list.append("se\\").append(name).append(",");
            list.append(std::to_string(numbers[i])).append("\r\n");
            const Bytes& body = i < 2 ? first : other;
            if (row.archived) {
                bodies.push_back(body);
                index.push_back({name, i, 0});
            } else {
                files.Put("se/" + name, body);
            }
        }
        if (row.archived) files.Put("se.qzd", PackRows(bodies, index));
        bodies.clear();
        files.Put("param/selist.txt", Bytes(list.begin(), list.end()));
        const std::string oldBase = GetBaseDirectory();
        SetBaseDirectory(files.ProgramName("").c_str());
        ErrorCapture errors;
        {
            CSeList effects;
            EXPECT_EQ(2 * firstBytes, effects.GetHeldBytes());
            // The third body decoded up to the room left, and no later one at all.
            EXPECT_GE(effects.GetDecodedBytes(), CWaveOutput::kMaxStaticBytes);
            EXPECT_LE(effects.GetDecodedBytes(), CWaveOutput::kMaxStaticBytes + 64);
            EXPECT_EQ(SOUND_WAVE, effects.GetSound(0)->GetType());
            EXPECT_EQ(SOUND_WAVE, effects.GetSound(3)->GetType());
            EXPECT_EQ(SOUND_NULL, effects.GetSound(6)->GetType());
        }
        SetBaseDirectory(oldBase.c_str());
        // Each refused sound is named.
        size_t refused = 0;
        for (const std::string& message : errors.Messages()) {
            refused += message.find("を読み込みませんでした（音の合計が32MBを超えます）") !=
                       std::string::npos;
        }
        EXPECT_EQ(numbers.size() - 2, refused);
    }
}

// The bytes of samples a RIFF WAVE file holds, read field by field: its data chunk, in
// whole blocks of its format.
uint64_t WaveSampleBytes(const std::vector<uint8_t>& file) {
    const auto little = [&file](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | file[at + i];
        return value;
    };
    uint32_t block = 0;
    for (size_t at = 12; at + 8 <= file.size(); at += 8 + ((little(at + 4, 4) + 1) & ~1u)) {
        const std::string id(file.begin() + at, file.begin() + at + 4);
        if (id == "fmt ") block = little(at + 20, 2);
        if (id == "data" && block != 0) {
            const uint64_t size = std::min<uint64_t>(little(at + 4, 4), file.size() - at - 8);
            return size - size % block;
        }
    }
    ADD_FAILURE() << "no samples in a wave file";
    return 0;
}

// The effects the build ships, loaded as the program loads them: the list holds their samples
// and nothing more, a small part of the bound on all effects together.
TEST(SeListShippedTest, TheShippedEffectsHoldTheirSamplesWellWithinTheBound) {
    const std::string folder = platform::ExecutableFolder();
    if (!std::filesystem::exists(platform::ToNativePath(folder) + "/audio.qzd")) {
        // The thread sanitizer's build makes no data files.
        GTEST_SKIP() << "no audio.qzd beside the tests: this build makes no data files";
    }
    OfflineMixer mixer;
    const std::string oldBase = GetBaseDirectory();
    SetBaseDirectory(folder.c_str());
    uint64_t expected = 0;
    int sounds = 0;
    {
        CDataFile list;
        ASSERT_EQ(READ_OK, list.Read(CSeList::kListFile));
        std::istringstream lines(std::string(list.GetData(), list.GetData() + list.GetSize()));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '/' || line.find(',') == std::string::npos) continue;
            CDataFile sound;
            const std::string name = line.substr(0, line.find(','));
            ASSERT_EQ(READ_OK, sound.Read(name)) << name;
            expected += WaveSampleBytes(
                std::vector<uint8_t>(sound.GetData(), sound.GetData() + sound.GetSize()));
            ++sounds;
        }
    }
    CSeList list;
    SetBaseDirectory(oldBase.c_str());
    EXPECT_GT(sounds, 80);
    EXPECT_EQ(expected, list.GetHeldBytes());
    EXPECT_LT(list.GetHeldBytes() * 10, CWaveOutput::kMaxStaticBytes);
}

}  // namespace

namespace {

// The whole road: effect list, provider, wave sound, mixer and the system output, with SDL's
// disk driver writing the mix to a file.
TEST_F(SeListFiles, AnEffectPlayedThroughTheDeviceLandsInTheWrittenFile) {
    std::string path = m_files.NativePath("mix.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    platform::SelectAudioBackend(platform::AudioBackend::SYSTEM);
    CSoundProvider::ForgetDeviceProbes();
    {
        CSeList list;
        list.PlaySe(2);  // list number 126 at -100
        COwningPtr<CSound> sound = list.GetSound(2);
        EXPECT_EQ(100, sound->GetLength());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sound->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(sound->IsPlaying());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
    CSoundProvider::ForgetDeviceProbes();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    const int16_t heard = int16_t(std::lround(kLevel * Gain(-100)));
    size_t loud = 0;
    size_t first = mix.size();
    for (size_t i = 0; i < mix.size(); ++i) {
        if (mix[i] != 0) {
            ASSERT_NEAR(heard, mix[i], 1) << "sample " << i;
            first = std::min(first, i);
            ++loud;
        }
    }
    EXPECT_EQ(2u * 4410u, loud);  // 100 ms of stereo frames
    EXPECT_EQ(0u, first % 2);
}

}  // namespace
