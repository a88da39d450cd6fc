/*
 * Locking, single-pixel read-back and BMP and kga output of a surface. Lock and Unlock refuse a
 * surface without pixels, throw on a repeated call and pass the rest to the lock functor. GetPixel
 * locks, reads one pixel through the colour-format dispatch and unlocks through SurfaceLockGuard.
 * SaveBMP and SaveKga clamp the rectangle, build the whole file in memory (header, then converted
 * pixel rows) and hand it to WriteWholeFile in one write; both read m_view.pixels directly without
 * calling Lock.
 */
#include "draw/SurfaceInfo.h"

#include <cstring>
#include <vector>

#include "data/DataFile.h"
#include "data/LZSSCodec.h"
#include "draw/PixelRow.h"
#include "draw/blit/PixelFormat.h"
#include "engine/Exception.h"

using korubeniGameSDK3rd::KTL::CRuntimeException;

namespace {

// Little-endian stores, as both file headers need; only the low 16 bits of v are written here.
void PutLittle16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLittle32(uint8_t* p, uint32_t v) {
    PutLittle16(p, v);
    PutLittle16(p + 2, v >> 16);
}

// The whole file goes to disk in one write of the file object.
int WriteWholeFile(const char* fileName, const std::vector<uint8_t>& bytes) {
    // The write takes a 32-bit length, so a larger buffer returns 2 before anything reaches disk.
    if (bytes.size() > UINT32_MAX) {
        return 2;
    }
    CDataFile file;
    return file.Write(fileName, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

CSurfaceInfo::CSurfaceInfo() : m_lockFunctor(new CSurfaceLockFunctor) {}

CSurfaceInfo::~CSurfaceInfo() = default;

int CSurfaceInfo::Lock() {
    if (!m_valid) {
        return -1;
    }
    if (m_locked) {
        throw CRuntimeException("２重Lock(CSurfaceInfo::Lock)");
    }
    m_locked = 1;
    const int result = m_lockFunctor->Lock();
    // A functor that refuses leaves the surface unlocked, so no caller must unlock it.
    if (result != 0) {
        m_locked = 0;
    }
    return result;
}

int CSurfaceInfo::Unlock() {
    if (!m_valid) {
        return -1;
    }
    if (!m_locked) {
        throw CRuntimeException("２重UnlockCSurfaceInfo::Unlock");
    }
    // The flag is cleared before the functor runs, so a failing functor Unlock still leaves the
    // surface unlocked; its result is only reported.
    m_locked = 0;
    return m_lockFunctor->Unlock();
}

void CSurfaceInfo::SetMemory(uint8_t* pixels, int32_t pitch, const SIZE& size, int type) {
    m_view.pixels = pixels;
    m_view.pitch = pitch;
    m_view.width = size.cx;
    m_view.height = size.cy;
    m_view.type = type;
    m_valid = 1;
}

void CSurfaceInfo::SetLockFunctor(const COwningPtr<CSurfaceLockFunctor>& functor) {
    if (functor.GetRaw() != nullptr) {
        m_lockFunctor = functor;
    } else {
        m_lockFunctor.Reset(new CSurfaceLockFunctor);
    }
}

void CSurfaceInfo::ClampRect(RECT* out, const RECT* rect) const {
    *out = ClampToSize(rect, m_view.width, m_view.height);
}

int CSurfaceInfo::GetPixel(int x, int y, uint32_t* argb) {
    if (Lock() != 0) {
        return 0;
    }
    // The guard is made only after a successful Lock, so its Unlock always pairs with one; the
    // out-of-range return below unlocks through it.
    SurfaceLockGuard guard(this);
    if (x < 0 || y < 0 || x >= m_view.width || y >= m_view.height) {
        return -1;
    }
    const uint8_t* p = m_view.pixels + static_cast<ptrdiff_t>(y) * m_view.pitch +
                       static_cast<ptrdiff_t>(x) * GetBytesPerPixel();
    uint32_t result = 0;
    // The dispatch runs the lambda with the format type of m_view.type; when no format matches,
    // decoded is false and result stays 0.
    const bool decoded = WithColourFormat(m_view.type, [&](auto format) {
        using Format = decltype(format);
        const Rgba8 c = Format::Decode(p);
        // Types without alpha read back with an alpha of 0 here.
        const uint32_t a = Format::kHasAlpha ? c.a : 0;
        result = a << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    });
    *argb = result;
    // Palette8 reports success whatever the dispatch returned.
    if (m_view.type == Palette8) {
        return 0;
    }
    return decoded ? 0 : -2;
}

int CSurfaceInfo::SaveBMP(const char* fileName, const RECT* rect) {
    RECT r;
    ClampRect(&r, rect);
    // 64-bit sizes keep w * 3 * h and the file size from overflowing int.
    const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
    if (w <= 0 || h <= 0) {
        return -1;
    }
    // Rows pad to a multiple of 4 bytes: w = 5 gives 15 bytes, rounded up to 16.
    const int64_t rowSize = (w * 3 + 3) & ~int64_t{3};
    // 54 is the 14-byte file header plus the 40-byte info header.
    const int64_t fileSize = 54 + rowSize * h;
    // Pad bytes and rows the converter cannot fill stay zero: no uninitialised byte is written.
    std::vector<uint8_t> file(static_cast<size_t>(fileSize), 0);
    uint8_t* header = file.data();
    header[0] = 'B';
    header[1] = 'M';
    PutLittle32(header + 2, static_cast<uint32_t>(fileSize));
    // Pixel data offset, info header size, width, positive height (bottom-up rows), one plane, 24
    // bits and the horizontal and vertical pixels per metre follow.
    PutLittle32(header + 10, 54);
    PutLittle32(header + 14, 40);
    PutLittle32(header + 18, static_cast<uint32_t>(w));
    PutLittle32(header + 22, static_cast<uint32_t>(h));
    PutLittle16(header + 26, 1);
    PutLittle16(header + 28, 24);
    PutLittle32(header + 38, 3780);
    PutLittle32(header + 42, 3780);
    const int bytes = GetBytesPerPixel();
    // With a positive height the first file row is the bottom one, so row k reads surface row
    // r.bottom - 1 - k.
    for (int64_t k = 0; k < h; ++k) {
        const uint8_t* source = m_view.pixels +
                                (r.bottom - 1 - k) * static_cast<ptrdiff_t>(m_view.pitch) +
                                static_cast<ptrdiff_t>(r.left) * bytes;
        ConvertPixelRow(source, m_view.type, file.data() + 54 + k * rowSize, RGB888,
                        static_cast<int>(w));
    }
    return WriteWholeFile(fileName, file);
}

int CSurfaceInfo::SaveKga(const char* fileName, const RECT* rect, bool compress) {
    RECT r;
    ClampRect(&r, rect);
    const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
    if (w <= 0 || h <= 0) {
        return -1;
    }
    // Four bytes per pixel, as the block is always ARGB8888.
    const size_t rawSize = static_cast<size_t>(w * h * 4);
    std::vector<uint8_t> converted;
    const uint8_t* block = nullptr;
    const bool whole =
        r.left == 0 && r.top == 0 && r.right == m_view.width && r.bottom == m_view.height;
    // A whole, tightly packed ARGB8888 surface already is the pixel block, so it is used in place
    // with no copy.
    if (whole && m_view.type == ARGB8888 && m_view.pitch == m_view.width * 4) {
        block = m_view.pixels;
    } else {
        // Zero-filled, so rows of a type the converter refuses are written as zeros.
        converted.assign(rawSize, 0);
        const int bytes = GetBytesPerPixel();
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* source = m_view.pixels +
                                    (r.top + y) * static_cast<ptrdiff_t>(m_view.pitch) +
                                    static_cast<ptrdiff_t>(r.left) * bytes;
            ConvertPixelRow(source, m_view.type, converted.data() + y * w * 4, ARGB8888,
                            static_cast<int>(w));
        }
        block = converted.data();
    }

    // Compression replaces the raw block only when Encode returns 0; otherwise the raw block is
    // stored with flag 0.
    const uint8_t* stored = block;
    uint32_t storedSize = static_cast<uint32_t>(rawSize);
    uint32_t flag = 0;
    uint8_t* packed = nullptr;
    if (compress) {
        CLZSSCodec codec;
        uint32_t packedSize = 0;
        if (codec.Encode(block, packed, static_cast<uint32_t>(rawSize), packedSize, true) == 0) {
            stored = packed;
            storedSize = packedSize;
            flag = 1;
        }
    }
    // The 24-byte header: "kga" and a zero, width, height, flag (1 for LZSS), raw size and stored
    // size, then the stored bytes.
    std::vector<uint8_t> file(24 + static_cast<size_t>(storedSize));
    file[0] = 'k';
    file[1] = 'g';
    file[2] = 'a';
    file[3] = 0;
    PutLittle32(file.data() + 4, static_cast<uint32_t>(w));
    PutLittle32(file.data() + 8, static_cast<uint32_t>(h));
    PutLittle32(file.data() + 12, flag);
    PutLittle32(file.data() + 16, static_cast<uint32_t>(rawSize));
    PutLittle32(file.data() + 20, storedSize);
    std::memcpy(file.data() + 24, stored, storedSize);
    // packed is freed here, after its bytes are copied into the file buffer.
    delete[] packed;
    return WriteWholeFile(fileName, file);
}
