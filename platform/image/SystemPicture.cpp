#include "platform/image/SystemPicture.h"

#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>
// After jpeglib.h, whose types its macros use.
#include <jerror.h>

#include "platform/EndSignals.h"

namespace platform {

namespace {

// A progressive picture has some ten scans. Each scan is a pass over every block of the
// picture, so a small file of many tiny scans would be slow; no encoder writes this many.
constexpr int kMaxJpegScans = 100;
// What the library may take besides the target. A picture in one pass needs a few rows of
// blocks; one in several scans (progressive) keeps every coefficient of the picture, two bytes
// for each of 64 per 8 x 8 block and component: 96 MiB for 4096 x 4096, from a file of 100 KB.
// Such a picture is refused from its header; the library's own limit catches the rest, as it
// has no backing store to fall back on.
constexpr long kJpegMaxMemory = 16L << 20;
constexpr uint64_t kJpegBlockBytes = 64 * sizeof(JCOEF);

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool IsGif(const uint8_t* data, size_t size) {
    return size >= 6 && std::memcmp(data, "GIF8", 4) == 0 && (data[4] == '7' || data[4] == '9') &&
           data[5] == 'a';
}

bool IsDrawable(const PixelTarget& target) {
    return target.pixels != nullptr && (target.bytesPerPixel == 3 || target.bytesPerPixel == 4);
}

uint8_t* TargetPixel(const PixelTarget& target, int x, int y) {
    return target.pixels + static_cast<ptrdiff_t>(y) * target.pitch +
           static_cast<ptrdiff_t>(x) * target.bytesPerPixel;
}

// libjpeg reports errors by longjmp back to DecodeJpeg, whose frame holds only plain C values.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// What the jump back says.
constexpr int kJpegFailed = 1;
constexpr int kJpegCalledOff = 2;

[[noreturn]] void JpegFail(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, kJpegFailed);
}

// The library pads entropy data that ends early with empty blocks and only warns, so a few
// hundred bytes could stand for a whole picture: data that runs out fails instead.
void JpegMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        JpegFail(info);
    }
}

// The library's progress: also while it reads every scan of a picture in several before its
// first row.
void JpegScanLimit(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
        JpegFail(info);
    }
    if (IsWorkCalledOff()) {
        longjmp(reinterpret_cast<JpegError*>(info->err)->jump, kJpegCalledOff);
    }
}

// The coefficients of the whole picture, kept when it comes in several scans: each component's
// blocks, rounded up to whole MCUs.
uint64_t JpegCoefficientBytes(const jpeg_decompress_struct& info) {
    uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const uint64_t h = static_cast<uint64_t>(std::max(component.h_samp_factor, 1));
        const uint64_t v = static_cast<uint64_t>(std::max(component.v_samp_factor, 1));
        bytes += (component.width_in_blocks + h - 1) / h * h *
                 ((component.height_in_blocks + v - 1) / v * v) * kJpegBlockBytes;
    }
    return bytes;
}

// Reads the header and checks the size; with a target, decodes the rows into it as well.
SystemPictureResult DecodeJpeg(const uint8_t* data, size_t size, const PictureLimits& limits,
                               const PixelTarget* target, int& width, int& height) {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegMessage;
    switch (setjmp(error.jump)) {
        case 0:
            break;
        case kJpegCalledOff:
            jpeg_destroy_decompress(&info);
            return PICTURE_CALLED_OFF;
        default:
            jpeg_destroy_decompress(&info);
            return PICTURE_DAMAGED;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMaxMemory;
    progress.progress_monitor = JpegScanLimit;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!limits.Fits(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return PICTURE_TOO_LARGE;
    }
    if (info.progressive_mode && JpegCoefficientBytes(info) > kJpegMaxMemory) {
        jpeg_destroy_decompress(&info);
        return PICTURE_TOO_LARGE;
    }
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    if (target != nullptr) {
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        // From the library's pool, which jpeg_destroy_decompress frees on every path.
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                   JPOOL_IMAGE, info.output_width * 3, 1);
        const int columns = std::min(static_cast<int>(info.output_width), target->width);
        while (info.output_scanline < info.output_height) {
            if (IsWorkCalledOff()) {
                jpeg_destroy_decompress(&info);
                return PICTURE_CALLED_OFF;
            }
            const int y = static_cast<int>(info.output_scanline);
            if (jpeg_read_scanlines(&info, row, 1) != 1) {
                jpeg_destroy_decompress(&info);
                return PICTURE_DAMAGED;
            }
            if (y >= target->height) continue;
            for (int x = 0; x < columns; ++x) {
                std::memcpy(TargetPixel(*target, x, y), row[0] + x * 3, 3);
            }
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return PICTURE_OK;
}

// giflib empties its whole 4096-entry table at every clear code, so a stream of nothing but
// clear codes costs seconds per MiB while drawing nothing. Encoders clear when the table is
// full, or every 254 codes at the most to keep codes short: a frame may have a few clear codes
// and one per 128 of its pixels.
constexpr uint64_t kGifFreeClearCodes = 64;
constexpr uint64_t kGifPixelsPerClearCode = 128;
constexpr int kGifLongestCode = 12;

// Walks the frame's LZW codes from the sub-blocks at `at` (the byte before holds the first
// code size) to its end code, tracking only the code width, and counts the clear codes: false
// when they pass the frame's allowance. Data that ends early is left to the decoder.
bool GifClearCodesFit(const uint8_t* data, size_t size, size_t at, uint64_t pixels) {
    if (at == 0 || at > size) return true;
    const int firstBits = data[at - 1];
    if (firstBits < 1 || firstBits >= kGifLongestCode) return true;
    const uint32_t clear = 1u << firstBits;
    const uint32_t end = clear + 1;
    const uint64_t allowed = kGifFreeClearCodes + pixels / kGifPixelsPerClearCode;
    uint64_t clears = 0;
    int width = firstBits + 1;
    uint32_t next = clear + 2;
    bool first = true;
    uint32_t bits = 0;
    int held = 0;
    size_t block = 0;  // bytes left in the current sub-block
    for (;;) {
        while (held < width) {
            if (block == 0) {
                if (at >= size || data[at] == 0) return true;
                block = data[at++];
            }
            if (at >= size) return true;
            bits |= static_cast<uint32_t>(data[at++]) << held;
            held += 8;
            --block;
        }
        const uint32_t code = bits & ((1u << width) - 1);
        bits >>= width;
        held -= width;
        if (code == clear) {
            if (++clears > allowed) return false;
            width = firstBits + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (code == end) return true;
        if (!first && next < (1u << kGifLongestCode)) ++next;
        first = false;
        if (next == (1u << width) && width < kGifLongestCode) ++width;
    }
}

struct GifReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int ReadGif(GifFileType* file, GifByteType* out, int count) {
    GifReader* reader = static_cast<GifReader*>(file->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), reader->size - reader->at);
    std::memcpy(out, reader->data + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

// A GIF read up to its first frame's descriptor: the canvas (the logical screen, or the
// frame's extent when the screen has no size) and the frame's transparent index.
struct GifFrame {
    GifFrame() = default;
    GifFrame(const GifFrame&) = delete;
    GifFrame& operator=(const GifFrame&) = delete;
    ~GifFrame() {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }

    GifFileType* file = nullptr;
    int transparent = -1;
    int width = 0;
    int height = 0;
};

// Only headers, extension blocks and colour tables are read, no pixel data.
SystemPictureResult OpenGifFrame(GifReader& reader, const PictureLimits& limits, GifFrame& gif) {
    int error = 0;
    gif.file = DGifOpen(&reader, ReadGif, &error);
    if (gif.file == nullptr) return PICTURE_DAMAGED;
    GifFileType* file = gif.file;
    GifRecordType record;
    do {
        if (DGifGetRecordType(file, &record) == GIF_ERROR) return PICTURE_DAMAGED;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return PICTURE_DAMAGED;
            // The graphics control block names the transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 &&
                (block[1] & 1) != 0) {
                gif.transparent = block[4];
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return PICTURE_DAMAGED;
            }
        } else if (record == TERMINATE_RECORD_TYPE) {
            return PICTURE_DAMAGED;
        }
    } while (record != IMAGE_DESC_RECORD_TYPE);
    if (DGifGetImageDesc(file) == GIF_ERROR) return PICTURE_DAMAGED;
    const GifImageDesc& frame = file->Image;
    gif.width = file->SWidth > 0 ? file->SWidth : frame.Left + frame.Width;
    gif.height = file->SHeight > 0 ? file->SHeight : frame.Top + frame.Height;
    // Every row of the frame is decoded, also the rows outside the canvas: it is bounded too.
    if (!limits.Fits(gif.width, gif.height) || !limits.Fits(frame.Width, frame.Height)) {
        return PICTURE_TOO_LARGE;
    }
    if (frame.ColorMap == nullptr && file->SColorMap == nullptr) return PICTURE_DAMAGED;
    // The descriptor's read ends with the first code size: the codes follow.
    if (!GifClearCodesFit(reader.data, reader.size, reader.at,
                          uint64_t{static_cast<uint32_t>(frame.Width)} * frame.Height)) {
        return PICTURE_DAMAGED;
    }
    return PICTURE_OK;
}

SystemPictureResult DrawGif(GifFrame& gif, const PixelTarget& target) {
    GifFileType* file = gif.file;
    const GifImageDesc& frame = file->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : file->SColorMap;
    const int width = std::min(gif.width, target.width);
    const int height = std::min(gif.height, target.height);
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Interlaced frames deliver their rows in four passes.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStart[pass] : 0;
        const int step = frame.Interlace ? kStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (IsWorkCalledOff()) return PICTURE_CALLED_OFF;
            if (DGifGetLine(file, line.data(), frame.Width) == GIF_ERROR) return PICTURE_DAMAGED;
            const int y = frame.Top + row;
            if (y < 0 || y >= height) continue;
            for (int column = 0; column < frame.Width; ++column) {
                const int x = frame.Left + column;
                const int index = line[column];
                if (x < 0 || x >= width || index == gif.transparent || index >= map->ColorCount) {
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                uint8_t* p = TargetPixel(target, x, y);
                p[0] = c.Blue;
                p[1] = c.Green;
                p[2] = c.Red;
            }
        }
    }
    return PICTURE_OK;
}

}  // namespace

bool IsSystemPicture(const uint8_t* data, size_t size) {
    return data != nullptr && (IsJpeg(data, size) || IsGif(data, size));
}

SystemPictureResult ReadSystemPictureSize(const uint8_t* data, size_t size,
                                          const PictureLimits& limits, int& width, int& height) {
    if (data != nullptr && IsJpeg(data, size)) {
        return DecodeJpeg(data, size, limits, nullptr, width, height);
    }
    if (data != nullptr && IsGif(data, size)) {
        GifReader reader{data, size, 0};
        GifFrame gif;
        const SystemPictureResult result = OpenGifFrame(reader, limits, gif);
        if (result == PICTURE_OK) {
            width = gif.width;
            height = gif.height;
        }
        return result;
    }
    return PICTURE_UNKNOWN;
}

SystemPictureResult DrawSystemPicture(const uint8_t* data, size_t size, const PictureLimits& limits,
                                      const PixelTarget& target) {
    if (!IsSystemPicture(data, size)) return PICTURE_UNKNOWN;
    if (!IsDrawable(target)) return PICTURE_BAD_TARGET;
    if (IsJpeg(data, size)) {
        int width = 0, height = 0;
        return DecodeJpeg(data, size, limits, &target, width, height);
    }
    GifReader reader{data, size, 0};
    GifFrame gif;
    const SystemPictureResult result = OpenGifFrame(reader, limits, gif);
    return result == PICTURE_OK ? DrawGif(gif, target) : result;
}

}  // namespace platform
