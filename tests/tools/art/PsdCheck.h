#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A minimal PSD reader of its own, kept apart from the writer so that the two
// check each other: flat 8-bit RGB with 3 or 4 channels, raw or PackBits.
struct CPsdPicture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
};

// "" on success, else what is wrong with the file.
std::string ReadPsd(const std::vector<std::uint8_t>& file, CPsdPicture& picture);

// Decodes one PackBits row; false when it runs past its input or output.
bool UnpackBits(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t outSize);

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
