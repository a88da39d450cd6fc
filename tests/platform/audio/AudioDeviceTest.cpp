#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

TEST(AudioDeviceTest, ABufferPlayedThroughTheDiskDriverLandsInTheFile) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("mj_disk_audio_" + std::to_string(getpid()) + ".raw"))
                           .string();
    std::filesystem::remove(path);
    DriverScope driver("disk");
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
    ASSERT_NE(nullptr, mixer);
    EXPECT_TRUE(platform::IsAudioOutputPaused()) << "nothing plays yet";
    platform::PcmFormat format;
    format.channels = 2;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    const uint32_t frames = 4410;
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < samples.size(); ++i) {
        samples[i] = int16_t(1000 + (i * 7919) % 20000);  // never 0
    }
    {
        auto buffer = mixer->CreateBuffer(format, frames * 4);
        void* first = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(0, buffer->Lock(0, frames * 4, &first, &size, nullptr, nullptr));
        std::memcpy(first, samples.data(), size);
        buffer->Unlock(first, size, nullptr, 0);
        buffer->Play(false);
        EXPECT_FALSE(platform::IsAudioOutputPaused()) << "a sound wakes the output";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(buffer->IsPlaying());
        while (!platform::IsAudioOutputPaused() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(platform::IsAudioOutputPaused()) << "the output rests once the sound ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    mixer.reset();
    platform::ReleaseAudioMixer();
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    std::filesystem::remove(path);
    auto start = std::find_if(written.begin(), written.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(written.end(), start);
    ASSERT_GE(size_t(written.end() - start), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), start));
    EXPECT_TRUE(
        std::all_of(start + samples.size(), written.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
