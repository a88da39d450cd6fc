// The mixer and the MIDI players across threads: the render runs on one (the sound output's),
// the calls a frame makes on another, and no call waits for what the render does meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MidiPlayer.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/audio/SmfBuilder.h"

namespace {

using namespace std::chrono_literals;
using platform::AudioMixer;

// Bounds every wait of these rows: a fault fails its row and the threads still end.
constexpr auto kWaitLimit = 10s;
// What a call may take before the row calls it held up; far above what any takes.
constexpr auto kCallLimit = 5s;

// A gate that opens once; waits on it end after kWaitLimit at most.
class Gate {
public:
    // Tells the waiters under the lock: a waiter may end the gate's life as soon as it wakes.
    void Open() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool IsOpen() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_open;
    }
    bool Wait() {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, kWaitLimit, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

std::shared_ptr<platform::AudioBuffer> PlayingBuffer(AudioMixer& mixer) {
    platform::PcmFormat format;
    format.channels = 1;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    auto buffer = mixer.CreateBuffer(format, 44100 * 2);
    buffer->Play(true);
    return buffer;
}

// Runs `calls` on a thread of its own while the render is held; true when they all returned
// within kCallLimit. `release` lets the render go on either way, so every thread ends.
template <class Calls>
bool ReturnWhileHeld(Calls calls, Gate& release) {
    std::atomic<bool> done{false};
    std::thread caller([&] {
        calls();
        done = true;
    });
    const bool returned =
        WaitUntil([&] { return done.load(); },
                  std::chrono::duration_cast<std::chrono::milliseconds>(kCallLimit));
    release.Open();
    caller.join();
    return returned;
}

// A source whose mix takes as long as the row wants: a synthesiser at its slowest.
class HeldSource : public platform::AudioSource {
public:
    explicit HeldSource(std::atomic<bool>* gone = nullptr) : m_gone(gone) {}
    ~HeldSource() override {
        if (m_gone != nullptr) *m_gone = true;
    }
    bool Mix(float*, uint32_t, uint32_t) override {
        entered.Open();
        release.Wait();
        // Under the address sanitizer a source already gone fails here.
        ++mixes;
        return false;
    }
    Gate entered;
    Gate release;
    int mixes = 0;

private:
    std::atomic<bool>* m_gone;
};

void RenderOnce(AudioMixer& mixer) {
    std::vector<int16_t> out(2 * 1024);
    mixer.Render(out.data(), 1024);
}

// Fixed bug: the mixer called its sources with its lock held, the lock every buffer's call
// takes, so a frame's Play or Stop of a wave effect waited for the whole of a synthesiser's
// render (up to 22 s for a looped controller flood).
TEST(AudioThreadTest, ASourceStillMixingHoldsUpNoBufferCall) {
    auto mixer = AudioMixer::Create(44100);
    auto buffer = PlayingBuffer(*mixer);
    auto held = std::make_shared<HeldSource>();
    HeldSource& source = *held;
    mixer->AddSource(held);
    std::thread renderer([&] { RenderOnce(*mixer); });
    if (!source.entered.Wait()) {
        source.release.Open();
        renderer.join();
        FAIL() << "the render never mixed the source";
    }
    const bool returned = ReturnWhileHeld(
        [&] {
            buffer->SetVolume(-300);
            buffer->SetPan(200);
            uint32_t play = 0, write = 0;
            buffer->GetCurrentPosition(&play, &write);
            buffer->Stop();
            buffer->SetCurrentPosition(0);
            buffer->Play(false);
            (void)buffer->IsPlaying();
            auto another = PlayingBuffer(*mixer);
            another->Stop();
        },
        source.release);
    renderer.join();
    mixer->RemoveSource(held.get());
    EXPECT_TRUE(returned) << "a buffer's call waited for the source's mix";
}

// A source taken out of the mixer while a render mixes it: the removal returns at once, and
// the source stays until its Mix has returned, however the remover lets go of it.
TEST(AudioThreadTest, ASourceRemovedWhileMixedStaysUntilItsMixReturns) {
    auto mixer = AudioMixer::Create(44100);
    std::atomic<bool> gone{false};
    auto held = std::make_shared<HeldSource>(&gone);
    HeldSource* source = held.get();
    mixer->AddSource(held);
    std::thread renderer([&] { RenderOnce(*mixer); });
    if (!source->entered.Wait()) {
        source->release.Open();
        renderer.join();
        FAIL() << "the render never mixed the source";
    }
    const bool returned = ReturnWhileHeld(
        [&] {
            mixer->RemoveSource(source);
            held.reset();
        },
        source->release);
    renderer.join();
    EXPECT_TRUE(returned) << "the removal waited for the source's mix";
    EXPECT_TRUE(gone);
}

class MidiThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::IsMidiSynthAvailable()) {
            GTEST_SKIP() << "no MIDI synthesiser";
        }
    }
    // One note of `ticks` at 96 a quarter, the end as it stops.
    static std::vector<uint8_t> Note(uint32_t ticks) {
        return SmfBuilder(96).Event(0, {0x90, 60, 100}).Event(ticks, {0x80, 60, 0}).End(0).File();
    }

    std::shared_ptr<AudioMixer> m_mixer = AudioMixer::Create(44100);
};

// Fixed bug: a MIDI player's synthesiser worked inside the mixer's render under the player's
// lock and the mixer's, so every call on any sound waited for it (95 to 141 ms a click on a
// one-shot flood of note-ons, seconds for a looped one). The render is held here where a
// player's end is told, in the middle of the synthesiser's work.
TEST_F(MidiThreadTest, AMidiRenderInProgressHoldsUpNoCall) {
    const std::vector<uint8_t> blip = Note(4);
    platform::MidiPlayer held;
    platform::MidiPlayer other;
    ASSERT_EQ(platform::MIDI_PLAYER_OK, held.Open(m_mixer));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, other.Open(m_mixer));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, held.Load(blip.data(), blip.size()));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, other.Load(blip.data(), blip.size()));
    auto buffer = PlayingBuffer(*m_mixer);
    Gate entered;
    Gate release;
    held.SetEndHandler([&] {
        entered.Open();
        release.Wait();
    });
    ASSERT_EQ(platform::MIDI_PLAYER_OK, held.Play(0, false));
    ASSERT_EQ(platform::MIDI_PLAYER_OK, other.Play(0, true));
    std::thread renderer([&] {
        std::vector<int16_t> out(2 * 1024);
        for (int i = 0; i < 100 && !entered.IsOpen(); ++i) {
            m_mixer->Render(out.data(), 1024);
        }
    });
    if (!entered.Wait()) {
        release.Open();
        renderer.join();
        FAIL() << "the play never ended";
    }
    const bool returned = ReturnWhileHeld(
        [&] {
            buffer->SetVolume(-300);
            buffer->Stop();
            buffer->Play(false);
            (void)other.IsPlaying();
            (void)other.GetPositionMs();
            other.SetGain(0.5f);
            other.Stop();
            other.Play(0, true);
            other.Seek(1);
            (void)held.IsPlaying();
            (void)held.GetPositionMs();
            (void)held.GetLengthMs();
            held.SetGain(0.5f);
            held.Play(0, false);
            held.Stop();
        },
        release);
    renderer.join();
    held.SetEndHandler(nullptr);
    EXPECT_TRUE(returned) << "a call waited for the synthesiser's work";
}

// Every call of a player and of a buffer while the render runs on another thread, players
// joining and leaving the synthesiser meanwhile: the locks keep both sides apart (the thread
// sanitizer checks it), and each player is left as its last call says.
TEST_F(MidiThreadTest, PlayersCalledWhileTheRenderRunsDoAsTheirLastCallSays) {
    const std::vector<uint8_t> tune = Note(24);
    // Past the start's allowance, so that its messages wait for the budget.
    SmfBuilder notes(96);
    for (uint32_t i = 0; i < 2 * platform::kMidiBurstMessages; ++i) {
        notes.Event(0, {0x90, uint8_t(i % 128), 100});
    }
    const std::vector<uint8_t> flood = notes.End(1).File();
    auto buffer = PlayingBuffer(*m_mixer);
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        std::vector<int16_t> out(2 * 256);
        while (!done) {
            m_mixer->Render(out.data(), 256);
        }
    });
    constexpr int kPlayers = 4;
    platform::MidiPlayer players[kPlayers];
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < kPlayers; ++i) {
            platform::MidiPlayer& player = players[i];
            const std::vector<uint8_t>& file = i % 2 ? flood : tune;
            switch ((round * 3 + i) % 9) {
                case 0:
                    player.Open(m_mixer);
                    // Told on the render thread while the calls go on.
                    player.SetEndHandler([] {});
                    player.Load(file.data(), file.size());
                    break;
                case 1:
                    player.Play(0, round % 2 == 0);
                    break;
                case 2:
                    (void)player.GetPositionMs();
                    (void)player.IsPlaying();
                    break;
                case 3:
                    player.Seek(round % 50);
                    break;
                case 4:
                    player.SetGain(0.5f);
                    buffer->SetVolume(-(round % 100));
                    break;
                case 5:
                    player.Stop();
                    break;
                case 6:
                    player.Play(1, false);
                    buffer->Stop();
                    buffer->Play(true);
                    break;
                case 7:
                    player.Load(file.data(), file.size());
                    break;
                default:
                    player.Close();
                    break;
            }
        }
        std::this_thread::yield();
    }
    for (platform::MidiPlayer& player : players) {
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Open(m_mixer));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Load(tune.data(), tune.size()));
        ASSERT_EQ(platform::MIDI_PLAYER_OK, player.Play(0, true));
        EXPECT_TRUE(player.IsPlaying());
    }
    EXPECT_TRUE(WaitUntil([&] { return players[0].GetPositionMs() > 0; }, 10000ms));
    for (platform::MidiPlayer& player : players) {
        player.Stop();
        EXPECT_FALSE(player.IsPlaying());
        player.Close();
    }
    done = true;
    renderer.join();
}

}  // namespace
