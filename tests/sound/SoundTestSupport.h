#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "tests/platform/ScratchFolder.h"

// Bytes of a RIFF WAVE file written field by field, independent of the readers under test.
struct WavLayout {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;  // 16 for plain PCM, 18 with the extra-size field
    std::vector<uint8_t> data;
    bool listAfterData = false;
};
std::vector<uint8_t> MakeWav(const WavLayout& layout);

// Deterministic PCM: a seeded pattern of `frames` frames in the format of the layout.
std::vector<uint8_t> PatternPcm(uint16_t channels, uint16_t bits, uint32_t frames, uint32_t seed);

// Signed 16-bit samples of PCM bytes in the layout's format, on the 16-bit scale (8-bit centred
// on 0x80 and shifted by 8), as the mixer should produce them at unity gain.
std::vector<int16_t> ExpectedStereo(const std::vector<uint8_t>& pcm, uint16_t channels,
                                    uint16_t bits);

// Every sample of a file as libsndfile itself decodes it: the reference for our streams.
std::vector<int16_t> DecodeWithLibsndfile(const std::string& nativePath);

// The process's mixer, rendered by hand (the tests select the offline backend).
class OfflineMixer {
public:
    OfflineMixer();
    ~OfflineMixer();
    platform::AudioMixer& Get() { return *m_mixer; }
    std::vector<int16_t> Render(uint32_t frames);

private:
    std::shared_ptr<platform::AudioMixer> m_mixer;
};

// A test file of the program's spelling in a scratch folder.
class SoundFiles {
public:
    // Writes the bytes and returns the program's name of the file.
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes);
    std::string NativePath(const std::string& name) const;
    std::string ProgramName(const std::string& name) const;

private:
    ScratchFolder m_folder;
};
