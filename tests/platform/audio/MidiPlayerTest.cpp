#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MidiPlayer.h"
#include "tests/platform/audio/HostileTunes.h"
#include "tests/platform/audio/SmfBuilder.h"

namespace {

using platform::AudioMixer;
using platform::MidiPlayer;

constexpr uint32_t kRate = 44100;
// The library renders 64 frames at a time: rows that compare renders keep to whole blocks.
constexpr uint32_t kBlock = 64;
// What a voice the library used before adds to a render, at most (-66 dB).
constexpr int kVoiceTrace = 16;

std::vector<int16_t> Render(AudioMixer& mixer, uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    for (uint32_t done = 0; done < frames; done += kBlock) {
        mixer.Render(out.data() + size_t(done) * 2, std::min(kBlock, frames - done));
    }
    return out;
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
    EXPECT_EQ(0u, player.GetPositionMs());
    EXPECT_LT(platform::GetMidiSynthWork().messages, 3 * 16 + kNotes);
    Render(*mixer, uint32_t(seconds * 0.1 * kRate) / kBlock * kBlock + 10 * kBlock);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetLengthMs(), player.GetPositionMs());
    EXPECT_EQ(3 * 16 + kNotes, platform::GetMidiSynthWork().messages);
}

}  // namespace
