#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/SourceTree.h"

// The picture corpus of the decoder tests, and the edits the tests make to its files.

inline std::vector<uint8_t> PictureCorpus(const std::string& name) {
    std::ifstream in(SourcePath("tests/draw/images/" + name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline void PutLittle16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Appends a PNG chunk: its length, kind, data and check value.
inline void PutPngChunk(std::vector<uint8_t>& bytes, const char* kind,
                        const std::vector<uint8_t>& data) {
    const auto put32 = [&bytes](uint32_t v) {
        for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(data.size()));
    const size_t at = bytes.size();
    bytes.insert(bytes.end(), kind, kind + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    put32(static_cast<uint32_t>(crc32(0, bytes.data() + at, static_cast<uInt>(bytes.size() - at))));
}

inline void PutBig16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<uint8_t>(v);
}

// Where frame.gif keeps its screen size (after the signature) and its frame size (after the
// screen, the 8-colour table and the graphics control block: byte 45 is the 0x2C that starts
// the descriptor, whose width and height follow its position).
constexpr size_t kGifScreen = 6;
constexpr size_t kGifFrame = 6 + 7 + 24 + 8 + 5;

// frame.gif with its screen and its frame both of another size.
inline std::vector<uint8_t> GifSized(std::vector<uint8_t> bytes, uint16_t w, uint16_t h) {
    PutLittle16(bytes, kGifScreen, w);
    PutLittle16(bytes, kGifScreen + 2, h);
    PutLittle16(bytes, kGifFrame, w);
    PutLittle16(bytes, kGifFrame + 2, h);
    return bytes;
}

// A JPEG whose frame header names another size: its entropy data still holds only the
// original few blocks.
inline std::vector<uint8_t> JpegSized(std::vector<uint8_t> bytes, uint16_t w, uint16_t h) {
    const uint8_t marker[2] = {0xFF, 0xC0};
    const auto frame = std::search(bytes.begin(), bytes.end(), marker, marker + 2) - bytes.begin();
    PutBig16(bytes, static_cast<size_t>(frame) + 5, h);
    PutBig16(bytes, static_cast<size_t>(frame) + 7, w);
    return bytes;
}
