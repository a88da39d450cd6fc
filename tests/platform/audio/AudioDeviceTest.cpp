#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "tests/platform/ScopedEnvironment.h"

namespace {

// Sets the audio driver for one test and puts the old one back.
class DriverScope {
public:
    explicit DriverScope(const char* driver) : m_driver("SDL_AUDIODRIVER", driver) {}

private:
    ScopedEnvironment m_driver;
};

TEST(AudioDeviceTest, AnUnknownDriverGivesNoMixer) {
    DriverScope driver("no-such-driver");
    std::string error;
    EXPECT_EQ(nullptr, platform::AcquireAudioMixer(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::ProbeAudioOutput());
}

// Samples that are never 0, so the file shows where they start.
std::vector<int16_t> TestSamples() {
    std::vector<int16_t> samples(4410 * 2);
    for (uint32_t i = 0; i < samples.size(); ++i) {
        samples[i] = int16_t(1000 + (i * 7919) % 20000);
    }
    return samples;
}

// Plays the 44.1 kHz stereo samples once and waits until they have played and the output
// rests again (paused or closed).
void PlayToTheEnd(platform::AudioMixer& mixer, const std::vector<int16_t>& samples) {
    platform::PcmFormat format;
    format.channels = 2;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    auto buffer = mixer.CreateBuffer(format, bytes);
    void* first = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(0, buffer->Lock(0, bytes, &first, &size, nullptr, nullptr));
    std::memcpy(first, samples.data(), size);
    buffer->Unlock(first, size, nullptr, 0);
    buffer->Play(false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(buffer->IsPlaying());
    while (!platform::IsAudioOutputPaused() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(platform::IsAudioOutputPaused()) << "the output rests once the sound ended";
}

// A tenth of a second of the 44.1 kHz stereo output.
constexpr std::ptrdiff_t kStereoSamplesIn100Ms = 4410 * 2;

std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    return written;
}

std::string DiskFilePath() {
    return (std::filesystem::temp_directory_path() /
            ("mj_disk_audio_" + std::to_string(getpid()) + ".raw"))
        .string();
}

// Threads of the process that SDL started for an audio device.
int DeviceThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("SDLAudio", 0) == 0) ++count;
    }
    return count;
}

// The device threads once there are `expected` of them, or after half a second: a thread just
// started names itself only once it runs.
int DeviceThreadsAwaiting(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    int count = DeviceThreads();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = DeviceThreads();
    }
    return count;
}

bool WaitUntilClosed() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (platform::IsAudioOutputOpen() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !platform::IsAudioOutputOpen();
}

TEST(AudioDeviceTest, ABufferPlayedThroughTheDiskDriverLandsInTheFile) {
    const std::string path = DiskFilePath();
    std::filesystem::remove(path);
    DriverScope driver("disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", path.c_str());
    const std::vector<int16_t> samples = TestSamples();
    std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
    ASSERT_NE(nullptr, mixer);
    EXPECT_TRUE(platform::IsAudioOutputPaused()) << "nothing plays yet";
    PlayToTheEnd(*mixer, samples);
    EXPECT_TRUE(platform::IsAudioOutputOpen()) << "closed before its rest time";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mixer.reset();
    platform::ReleaseAudioMixer();

    std::vector<int16_t> written = ReadSamples(path);
    std::filesystem::remove(path);
    auto start = std::find_if(written.begin(), written.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(written.end(), start);
    ASSERT_GE(size_t(written.end() - start), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), start));
    EXPECT_TRUE(
        std::all_of(start + samples.size(), written.end(), [](int16_t s) { return s == 0; }));
}

TEST(AudioDeviceTest, AQuietOutputClosesItsDeviceAndTheNextSoundOpensItFromItsFirstSample) {
    // A paused device's thread still woke for every buffer, 43 times a second, in a program
    // that had nothing to play.
    const std::string path = DiskFilePath();
    std::filesystem::remove(path);
    DriverScope driver("disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", path.c_str());
    // Long enough that a loaded machine still finds the device open right after the start.
    platform::SetAudioRestBeforeClose(1000);
    const std::vector<int16_t> samples = TestSamples();
    std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
    ASSERT_NE(nullptr, mixer);
    EXPECT_EQ(DeviceThreadsAwaiting(1), 1);
    EXPECT_TRUE(WaitUntilClosed()) << "a program that plays nothing keeps its device";
    EXPECT_EQ(DeviceThreads(), 0);
    // Each opening starts the file anew: what it holds now is the second opening's.
    PlayToTheEnd(*mixer, samples);
    EXPECT_TRUE(WaitUntilClosed()) << "the device stays open after the sound";
    EXPECT_EQ(DeviceThreads(), 0);
    mixer.reset();
    platform::ReleaseAudioMixer();
    platform::SetAudioRestBeforeClose(2000);

    std::vector<int16_t> written = ReadSamples(path);
    std::filesystem::remove(path);
    auto start = std::find_if(written.begin(), written.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(written.end(), start);
    // The sound starts within the reopened device's first buffers (a device opens paused, and
    // the disk driver writes the silence of a paused device, so a loaded machine may see one
    // before the sound resumes it), well before the second the first opening rested, and
    // nothing of it is lost.
    EXPECT_LT(start - written.begin(), kStereoSamplesIn100Ms);
    ASSERT_GE(size_t(written.end() - start), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), start));
}

}  // namespace
