/*
 * Writes 0xAARRGGBB pixels as an 8-bit-per-channel PNG through libpng. WritePng unpacks the pixels
 * into RGB or RGBA byte rows and opens the file. WriteRows then drives libpng over those rows.
 * libpng errors longjmp back into WriteRows and its warnings are discarded.
 */
#include "platform/image/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

void Silent(png_structp, png_const_charp) {}

void ErrorJump(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// libpng jumps back here on an error: only plain C values live in this frame.
bool WriteRows(std::FILE* file, png_bytep* rows, int width, int height, bool keepAlpha) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorJump, Silent);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // A later libpng error jumps back here with a nonzero value; both structs are destroyed and
    // false is returned, and a null info is passed as null.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              bool keepAlpha) {
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    const int channels = keepAlpha ? 4 : 3;
    // For example, 2 x 2 pixels without alpha take 2 * 2 * 3 = 12 bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const uint32_t v = pixels[i];
        uint8_t* p = bytes.data() + i * channels;
        // 0x80112233 becomes the bytes 11 22 33, followed by 80 when alpha is kept.
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
        if (keepAlpha) p[3] = static_cast<uint8_t>(v >> 24);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[y] = bytes.data() + static_cast<size_t>(y) * width * channels;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = WriteRows(file, rows.data(), width, height, keepAlpha);
    // fclose is checked as well, so a failed final flush also returns false; the file is left as
    // written in either case.
    return std::fclose(file) == 0 && written;
}

}  // namespace platform
