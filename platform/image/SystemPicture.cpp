#include "platform/image/SystemPicture.h"

#include <gif_lib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

namespace platform {

namespace {

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool IsGif(const uint8_t* data, size_t size) {
    return size >= 6 && std::memcmp(data, "GIF8", 4) == 0 && (data[4] == '7' || data[4] == '9') &&
           data[5] == 'a';
}

// libjpeg reports errors by longjmp back to DecodeJpeg, whose frame holds only plain C values.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegFail(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

SystemPictureResult DecodeJpeg(const uint8_t* data, size_t size, int maxSide,
                               SystemPicture& picture) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    // volatile: changed between the setjmp and a possible jump back to it.
    volatile SystemPictureResult result = PICTURE_DAMAGED;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > static_cast<JDIMENSION>(maxSide) ||
        info.image_height > static_cast<JDIMENSION>(maxSide)) {
        result = PICTURE_TOO_LARGE;
        jpeg_destroy_decompress(&info);
        return result;
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height * 4, 0xFF);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            picture.pixels.data() + static_cast<size_t>(info.output_scanline) * picture.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // libjpeg-turbo leaves the fourth byte of BGRA at 255: the picture is opaque.
    return PICTURE_OK;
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

struct GifCloser {
    ~GifCloser() {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }
    GifFileType* file = nullptr;
};

// The first frame of a GIF on a transparent canvas of the logical screen's size.
SystemPictureResult DecodeGif(const uint8_t* data, size_t size, int maxSide,
                              SystemPicture& picture) {
    GifReader reader{data, size, 0};
    int error = 0;
    GifCloser gif;
    gif.file = DGifOpen(&reader, ReadGif, &error);
    if (gif.file == nullptr) return PICTURE_DAMAGED;
    GifFileType* file = gif.file;
    int transparent = -1;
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
                transparent = block[4];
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
    const int width = file->SWidth > 0 ? file->SWidth : frame.Left + frame.Width;
    const int height = file->SHeight > 0 ? file->SHeight : frame.Top + frame.Height;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || frame.Width <= 0 ||
        frame.Height <= 0 || frame.Width > maxSide || frame.Height > maxSide) {
        return PICTURE_TOO_LARGE;
    }
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : file->SColorMap;
    if (map == nullptr) return PICTURE_DAMAGED;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Interlaced frames deliver their rows in four passes.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStart[pass] : 0;
        const int step = frame.Interlace ? kStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (DGifGetLine(file, line.data(), frame.Width) == GIF_ERROR) return PICTURE_DAMAGED;
            const int y = frame.Top + row;
            if (y < 0 || y >= height) continue;
            for (int column = 0; column < frame.Width; ++column) {
                const int x = frame.Left + column;
                const int index = line[column];
                if (x < 0 || x >= width || index == transparent || index >= map->ColorCount) {
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                uint8_t* p = picture.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
                p[0] = c.Blue;
                p[1] = c.Green;
                p[2] = c.Red;
                p[3] = 0xFF;
            }
        }
    }
    return PICTURE_OK;
}

}  // namespace

bool IsSystemPicture(const uint8_t* data, size_t size) {
    return data != nullptr && (IsJpeg(data, size) || IsGif(data, size));
}

SystemPictureResult DecodeSystemPicture(const uint8_t* data, size_t size, int maxSide,
                                        SystemPicture& picture) {
    picture = SystemPicture{};
    SystemPictureResult result = PICTURE_UNKNOWN;
    if (data != nullptr && IsJpeg(data, size)) {
        result = DecodeJpeg(data, size, maxSide, picture);
    } else if (data != nullptr && IsGif(data, size)) {
        result = DecodeGif(data, size, maxSide, picture);
    }
    if (result != PICTURE_OK) picture = SystemPicture{};
    return result;
}

}  // namespace platform
