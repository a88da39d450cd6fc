#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MidiPlayer.h"
#include "tests/platform/audio/EffectShapes.h"
#include "tests/platform/audio/HostileTunes.h"
#include "tests/platform/audio/SmfBuilder.h"

namespace {

using platform::AudioMixer;
using platform::MidiPlayer;

constexpr uint32_t kRate = 44100;
// The library renders 64 frames at a time: rows that compare renders keep to whole blocks.
constexpr uint32_t kBlock = 64;
// What the sound output asks for at a time: 23 ms.
constexpr uint32_t kDeviceBlock = 1024;
// What a voice the library used before adds to a render, at most (-66 dB).
constexpr int kVoiceTrace = 16;

std::vector<int16_t> Render(AudioMixer& mixer, uint32_t frames, uint32_t block = kBlock) {
    std::vector<int16_t> out(size_t(frames) * 2);
    for (uint32_t done = 0; done < frames; done += block) {
        mixer.Render(out.data() + size_t(done) * 2, std::min(block, frames - done));
    }
    return out;
}

// Whole blocks of the sound output, so that renders that are compared keep the same blocks.
uint32_t DeviceFrames(uint32_t ms) {
    return uint32_t(uint64_t(ms) * kRate / 1000 / kDeviceBlock * kDeviceBlock);
}

// The loudest sample from a frame on.
int Loudest(const std::vector<int16_t>& out, uint32_t fromFrame) {
    int most = 0;
    for (size_t i = size_t(fromFrame) * 2; i < out.size(); ++i) {
        most = std::max(most, std::abs(int(out[i])));
    }
    return most;
}

// The frame after the last one louder than a voice's trace, 0 when none is.
uint32_t SoundEnd(const std::vector<int16_t>& out) {
    for (size_t i = out.size(); i-- > 0;) {
        if (std::abs(int(out[i])) > kVoiceTrace) return uint32_t(i / 2) + 1;
    }
    return 0;
}

// The largest difference of two renders of one length.
int MostDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        most = std::max(most, std::abs(a[i] - b[i]));
    }
    return a.size() == b.size() ? most : INT16_MAX;
}

bool Sounds(const std::vector<int16_t>& out) {
    for (int16_t sample : out) {
        if (std::abs(sample) > 30) return true;
    }
    return false;
}

// At 96 ticks a quarter and 120 a minute: a piano chord, a snare and a bass drum on the drum
// channel, a trumpet bent up, louder and panned left, then the chord let go.
// clang-format off
std::vector<uint8_t> Tune() {
    return SmfBuilder(96)
        .Event(0, {0xC1, 56}).Event(0, {0xB1, 7, 120}).Event(0, {0xB1, 10, 20})
        .Event(0, {0x90, 60, 100}).Event(0, {0x90, 64, 100}).Event(0, {0x99, 38, 110})
        .Event(24, {0x99, 36, 120}).Event(0, {0x91, 67, 100}).Event(24, {0xE1, 0, 80})
        .Event(48, {0x80, 60, 0}).Event(0, {0x80, 64, 0}).Event(0, {0x81, 67, 0})
        .End(48).File();
}
// clang-format on
constexpr uint32_t kTuneFrames = (kRate * 3 / 4 / kBlock + 20) * kBlock;

std::vector<int16_t> PlayedAlone(const std::vector<uint8_t>& tune) {
    auto mixer = AudioMixer::Create(kRate);
    MidiPlayer player;
    EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
    EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Load(tune.data(), tune.size()));
    EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
    return Render(*mixer, kTuneFrames);
}

class MidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::IsMidiSynthAvailable()) {
            GTEST_SKIP() << "no MIDI synthesiser";
        }
    }
};

// Players share one synthesiser, each on 16 channels of its own: every slot sounds as a first
// player alone on a synthesiser of its own, whatever the others play at a gain of 0 and
// whatever a player before left on its channels (the synthesiser's channel 9 is the drum
// channel of a new one, and is slot 9's first channel here).
TEST_F(MidiPlayerTest, EverySlotSoundsAsAPlayerAloneOnASynthesiserOfItsOwn) {
    const std::vector<uint8_t> tune = Tune();
    const std::vector<int16_t> alone = PlayedAlone(tune);
    ASSERT_TRUE(Sounds(alone));
    constexpr int kLastSlot = platform::MidiSynth::kSlots - 1;
    static_assert(kLastSlot > 9);
    for (const int slot : {1, 9, kLastSlot}) {
        SCOPED_TRACE(slot);
        auto mixer = AudioMixer::Create(kRate);
        std::vector<std::unique_ptr<MidiPlayer>> others;
        for (int i = 0; i < slot; ++i) {
            others.push_back(std::make_unique<MidiPlayer>());
            ASSERT_EQ(platform::MIDI_PLAYER_OK, others.back()->Open(mixer));
            ASSERT_EQ(platform::MIDI_PLAYER_OK, others.back()->Load(tune.data(), tune.size()));
            others.back()->SetGain(0.0f);
            others.back()->Play(0, true);
        }
        MidiPlayer player;
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Load(tune.data(), tune.size()));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
        EXPECT_EQ(alone, Render(*mixer, kTuneFrames));
    }
    // A slot given back after every controller of every channel was set, the bend range made
    // an octave, the programs, banks, bends and pressures changed.
    auto mixer = AudioMixer::Create(kRate);
    MidiPlayer keeper;  // keeps the synthesiser while the slot changes hands
    ASSERT_EQ(platform::MIDI_PLAYER_OK, keeper.Open(mixer));
    {
        SmfBuilder storm(96);
        for (uint8_t channel = 0; channel < 16; ++channel) {
            const uint8_t control = uint8_t(0xB0 | channel);
            for (uint8_t controller = 0; controller < 120; ++controller) {
                storm.Event(0,
                            {control, controller, uint8_t((controller * 5 + channel * 3) % 128)});
            }
            storm.Event(0, {control, 101, 0})
                .Event(0, {control, 100, 0})
                .Event(0, {control, 6, 12});
            storm.Event(0, {uint8_t(0xC0 | channel), uint8_t(channel * 7)});
            storm.Event(0, {uint8_t(0xE0 | channel), 0, 100});
            storm.Event(0, {uint8_t(0xD0 | channel), 90});
        }
        const std::vector<uint8_t> stormFile = storm.Event(0, {0x90, 60, 100}).End(96).File();
        MidiPlayer before;
        ASSERT_EQ(platform::MIDI_PLAYER_OK, before.Open(mixer));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, before.Load(stormFile.data(), stormFile.size()));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, before.Play(0, false));
        Render(*mixer, 4 * kRate / kBlock * kBlock);
    }
    Render(*mixer, 100 * kBlock);
    MidiPlayer player;
    ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Load(tune.data(), tune.size()));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
    // The library's voices keep a trace of their last note: a few steps of 32,768 apart.
    EXPECT_LE(MostDifference(alone, Render(*mixer, kTuneFrames)), kVoiceTrace);
}

// A flood past what a sequence may send plays slower, and whole: its time waits while its
// messages do, and none is dropped.
TEST_F(MidiPlayerTest, AFloodPlaysSlowerAndWhole) {
    constexpr uint32_t kNotes = 3000;
    SmfBuilder flood(96);
    for (uint32_t i = 0; i < kNotes; ++i) {
        flood.Event(0, {0x90, uint8_t(i % 128), 1});
    }
    const std::vector<uint8_t> file = flood.End(1).File();
    auto mixer = AudioMixer::Create(kRate);
    MidiPlayer player;
    ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Load(file.data(), file.size()));
    Render(*mixer, kBlock);  // the slot's channels made fresh
    platform::ClearMidiSynthWork();
    ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
    // The play's reset and the notes, past the start's allowance, at the messages a second.
    const double seconds =
        double(3 * 16 + kNotes - platform::kMidiBurstMessages) / platform::kMidiMessagesPerSecond;
    const uint32_t early = uint32_t(seconds * 0.95 * kRate) / kBlock * kBlock;
    Render(*mixer, early);
    EXPECT_TRUE(player.IsPlaying());
    // Its time ran while the library took its reset up, a block of the library's, then waited.
    EXPECT_EQ(kBlock * 1000 / kRate, player.GetPositionMs());
    EXPECT_LT(platform::GetMidiSynthWork().messages, 3 * 16 + kNotes);
    Render(*mixer, uint32_t(seconds * 0.1 * kRate) / kBlock * kBlock + 10 * kBlock);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetLengthMs(), player.GetPositionMs());
    // Then at the end the notes let go: both pedals up and every note off, on each channel.
    EXPECT_EQ(3 * 16 + kNotes + 3 * 16, platform::GetMidiSynthWork().messages);
}

// Fixed bug: the synthesiser went on rendering after a play's end only when some play had
// lasted past a render block, so a click that started and ended within one (1,024 frames) was
// cut there: a snare click's second 46 ms window was 0 against its long twin's 275. A play's
// release rings out after its end as its long twin's does (the same events, its track ending at
// 500 ms), for the tail of a second; then its channels are silenced. Fixed bug: a note still
// held at the end sounded at full level for the whole tail, and the silence cut it with a step
// of some 1,800 (5 % of full scale: a click). It is let go at the end as its note-off would let
// it go, one a pedal holds too, and rings out as the twin that lets it go there does,
// to nothing before the silence.
TEST_F(MidiPlayerTest, APlaysReleaseRingsOutAfterItsEndForTheTail) {
    using effects::Click;
    using effects::LetGoOrgan;
    using effects::PedalledOrgan;
    // "sustained" and "sostenuto": the organ held by that pedal, put down as it starts.
    // clang-format off
    const struct { const char* name; std::vector<uint8_t> file; std::vector<uint8_t> twin; } rows[] = {
        {"snare click", Click(effects::kDrums, effects::kSnare, 0), Click(effects::kDrums, effects::kSnare, effects::kLongTwinTicks)},
        {"piano note",  Click(0, effects::kMiddleC, 0),             Click(0, effects::kMiddleC, effects::kLongTwinTicks)},
        {"held organ",  effects::HeldOrgan(1),                      LetGoOrgan(effects::kLongTwinTicks)},
        {"sustained",   PedalledOrgan(effects::kSustainPedal),      LetGoOrgan(effects::kLongTwinTicks)},
        {"sostenuto",   PedalledOrgan(effects::kSostenutoPedal),    LetGoOrgan(effects::kLongTwinTicks)},
    };
    // clang-format on
    // The tail ends a second after the play's end, a tick in; from the library's next block on
    // nothing of the play sounds.
    const uint32_t tailEnd = kRate + kRate / 192;
    const uint32_t silentFrom = tailEnd + 2 * kBlock;
    // What the silence cuts at most: inaudible.
    constexpr int kInaudibleStep = 4;
    const uint32_t frames = DeviceFrames(1500);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto played = [&](const std::vector<uint8_t>& file) {
            auto mixer = AudioMixer::Create(kRate);
            MidiPlayer player;
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Load(file.data(), file.size()));
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
            return Render(*mixer, frames, kDeviceBlock);
        };
        const std::vector<int16_t> out = played(row.file);
        const std::vector<int16_t> twin = played(row.twin);
        const std::vector<double> windows = effects::RmsWindows(out);
        const std::vector<double> twinWindows = effects::RmsWindows(twin);
        ASSERT_GT(twinWindows[1], 10.0);
        EXPECT_GE(windows[1], twinWindows[1] / 2);
        // The first second, the tail's.
        EXPECT_LE(MostDifference(std::vector<int16_t>(out.begin(), out.begin() + 2 * kRate),
                                 std::vector<int16_t>(twin.begin(), twin.begin() + 2 * kRate)),
                  kVoiceTrace);
        EXPECT_LE(Loudest(out, tailEnd - 2 * kBlock), kInaudibleStep) << "the step at the silence";
        EXPECT_LE(Loudest(out, silentFrom), kVoiceTrace);
    }
}

// Fixed bug: after a play's tail nothing silenced its slot's voices, and the next play on
// another slot rendered them again in its own time: a snare's decay under an effect played a
// second later, a held note for as long as the next effect played. Effects played one after
// another on one synthesiser sound as each played on a synthesiser of its own.
TEST_F(MidiPlayerTest, EffectsOneAfterAnotherSoundAsEachOnASynthesiserOfItsOwn) {
    constexpr uint32_t kNever = UINT32_MAX;
    const std::vector<uint8_t> snare = effects::Click(effects::kDrums, effects::kSnare, 0);
    const std::vector<uint8_t> piano = effects::Click(0, effects::kMiddleC, 0);
    const std::vector<uint8_t> organ = effects::HeldOrgan(1);
    const std::vector<uint8_t> silent = effects::SilentNote();
    // clang-format off
    const struct {
        const char* name; const std::vector<uint8_t>& first; uint32_t stopMs; const std::vector<uint8_t>& second; uint32_t secondMs;
    } rows[] = {
        {"held organ stopped, a silent note 0.5 s later",   organ, 100,    silent, 600},
        {"snare click, a silent note 1 s later",            snare, kNever, silent, 1000},
        {"held organ, a silent note after its tail",        organ, kNever, silent, 1500},
        {"held organ, a piano note within its tail",        organ, kNever, piano,  500},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t stop = row.stopMs == kNever ? kNever : DeviceFrames(row.stopMs);
        const uint32_t second = DeviceFrames(row.secondMs);
        const uint32_t frames = second + DeviceFrames(1500);
        // The time line on a mixer: the first effect played at 0 and stopped at its time, the
        // next played at its time, either of them left out where null.
        const auto played = [&](AudioMixer& mixer, MidiPlayer* first, MidiPlayer* next) {
            std::vector<int16_t> out;
            for (uint32_t at = 0; at < frames; at += kDeviceBlock) {
                if (first != nullptr && at == 0) first->Play(0, false);
                if (first != nullptr && at == stop) first->Stop();
                if (next != nullptr && at == second) next->Play(0, false);
                const std::vector<int16_t> block = Render(mixer, kDeviceBlock, kDeviceBlock);
                out.insert(out.end(), block.begin(), block.end());
            }
            return out;
        };
        const auto opened = [](MidiPlayer& player, const std::shared_ptr<AudioMixer>& mixer,
                               const std::vector<uint8_t>& file) {
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Load(file.data(), file.size()));
        };
        auto shared = AudioMixer::Create(kRate);
        auto firstAlone = AudioMixer::Create(kRate);
        auto secondAlone = AudioMixer::Create(kRate);
        MidiPlayer first, next, firstOnly, nextOnly;
        opened(first, shared, row.first);
        opened(next, shared, row.second);
        opened(firstOnly, firstAlone, row.first);
        opened(nextOnly, secondAlone, row.second);
        const std::vector<int16_t> together = played(*shared, &first, &next);
        const std::vector<int16_t> a = played(*firstAlone, &firstOnly, nullptr);
        const std::vector<int16_t> b = played(*secondAlone, nullptr, &nextOnly);
        std::vector<int16_t> apart(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            apart[i] = int16_t(std::clamp(a[i] + b[i], INT16_MIN, INT16_MAX));
        }
        ASSERT_TRUE(Sounds(a));
        EXPECT_LE(MostDifference(apart, together), kVoiceTrace);
    }
}

// A play's or a seek's reset of its slot's 16 channels is 48 messages of its budget: of as many
// note-ons at the start as the start allows, the last 48 wait until the reset's share is back.
TEST_F(MidiPlayerTest, APlaysAndASeeksResetIsChargedToItsBudget) {
    constexpr uint32_t kReset = 3 * 16;
    SmfBuilder notes(96);
    for (uint32_t i = 0; i < platform::kMidiBurstMessages; ++i) {
        notes.Event(0, {0x90, uint8_t(i % 128), 1});
    }
    const std::vector<uint8_t> file = notes.End(960).File();
    // The library's block in which the play's messages wait for it to take the reset up, and
    // the next; what comes back of the budget while they render: some 4 messages.
    constexpr uint32_t kFirst = 2 * kBlock;
    constexpr uint64_t kRefill = kFirst * platform::kMidiMessagesPerSecond / kRate + 1;
    // The share of the reset comes back in 48 / 1,500 s: 1,412 frames.
    const uint32_t shareBack =
        (kReset * kRate / platform::kMidiMessagesPerSecond / kBlock + 2) * kBlock;
    for (const bool seek : {false, true}) {
        SCOPED_TRACE(seek ? "a seek" : "a play");
        auto mixer = AudioMixer::Create(kRate);
        MidiPlayer player;
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Load(file.data(), file.size()));
        Render(*mixer, kBlock);  // the slot's channels made fresh
        if (seek) {
            ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
            Render(*mixer, kRate / 2);  // the whole start's allowance back
        }
        platform::ClearMidiSynthWork();
        ASSERT_EQ(platform::MIDI_PLAYER_OK, seek ? player.Seek(0) : player.Play(0, false));
        Render(*mixer, kFirst);
        EXPECT_GE(platform::GetMidiSynthWork().messages, platform::kMidiBurstMessages);
        EXPECT_LE(platform::GetMidiSynthWork().messages, platform::kMidiBurstMessages + kRefill);
        Render(*mixer, shareBack);
        EXPECT_EQ(kReset + platform::kMidiBurstMessages, platform::GetMidiSynthWork().messages);
        EXPECT_TRUE(player.IsPlaying());
    }
}

// Fixed bug: each play's reset of its slot's 16 channels (48 messages) was charged to a budget
// that refills 1,500 messages a second and had no floor, so an effect played again faster than
// that ran up a debt: a click at every block (a key each 23 ms) was heard at the first 16 keys
// only, and the last play's note sounded 2 s after the last key. A play started from outside
// is heard at once whatever the plays before it cost, and nothing sounds after the tail. Fixed
// bug: a play's notes started before the library had taken its reset up, and the voices the
// reset silenced stayed taken, counted as playing for up to a second: 9 at once for a snare
// click at every block, which takes 1 alone. The keys take no more voices than one key alone.
TEST_F(MidiPlayerTest, AnEffectPlayedAgainAtEveryBlockIsHeardAtEachKeyAndNeverLate) {
    // clang-format off
    const struct { const char* name; std::vector<uint8_t> file; } rows[] = {
        {"snare click",                       effects::Click(effects::kDrums, effects::kSnare, 0)},
        {"snare click with 20 controllers",   effects::SequencedClick(effects::kDrums, effects::kSnare)},
    };
    // clang-format on
    const uint32_t keys = DeviceFrames(5000) / kDeviceBlock;
    // A key's block is told from the library's third block on: what it had rendered before the
    // play comes first.
    constexpr uint32_t kHeardFrom = 2 * kBlock;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto opened = [&](MidiPlayer& player, const std::shared_ptr<AudioMixer>& mixer) {
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Open(mixer));
            EXPECT_EQ(platform::MIDI_PLAYER_OK, player.Load(row.file.data(), row.file.size()));
        };
        // The block of a key played once.
        auto aloneMixer = AudioMixer::Create(kRate);
        MidiPlayer alone;
        opened(alone, aloneMixer);
        platform::ClearMidiSynthWork();
        ASSERT_EQ(platform::MIDI_PLAYER_OK, alone.Play(0, false));
        const int once = Loudest(Render(*aloneMixer, kDeviceBlock, kDeviceBlock), kHeardFrom);
        const uint32_t voices = platform::GetMidiSynthWork().mostVoices;
        ASSERT_GT(once, 10 * kVoiceTrace);

        auto mixer = AudioMixer::Create(kRate);
        MidiPlayer player;
        opened(player, mixer);
        uint32_t heard = 0;
        platform::ClearMidiSynthWork();
        for (uint32_t key = 0; key < keys; ++key) {
            ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, false));
            heard += Loudest(Render(*mixer, kDeviceBlock, kDeviceBlock), kHeardFrom) >= once / 2;
        }
        // From the last key on: its block, then what sounds after it.
        const uint32_t last =
            kDeviceBlock + SoundEnd(Render(*mixer, DeviceFrames(6000), kDeviceBlock));
        EXPECT_GE(heard * 100, keys * 95) << heard << " of " << keys << " keys heard";
        EXPECT_LE(platform::GetMidiSynthWork().mostVoices, voices);
        // The click's end and the tail after it.
        EXPECT_LE(last, kRate * 6 / 5)
            << "sound " << double(last) / kRate << " s after the last key";
    }
}

}  // namespace
