/*
 * Holds one block of pixel memory and shows it two ways: a DeviceContext that pictures are drawn
 * into, and a CSurfaceInfo over the same bytes and pitch for fills, saving and blitting. Create is
 * the only place memory is obtained. Load and CaptureFromDC both go through Create, so they drop
 * whatever surface was there before. Release returns the memory and points the surface info at
 * nothing. A bit depth is turned into a byte width for the pitch and into a surface type for the
 * surface info.
 */
#include "draw/DIBSurface.h"

#include <cstring>

#include "data/DataFile.h"
#include "draw/ImageLoader.h"
#include "draw/PlaneEffects.h"
#include "platform/PixelMemory.h"

namespace {

// 15 and 16 bits both map to RGB555, and 32 bits splits on alpha. 8 bits gives
// SURFACE_UNRECOGNISED and any other depth gives SURFACE_NONE.
int TypeOfDepth(int bitsPerPixel, bool alpha) {
    switch (bitsPerPixel) {
        case 8:
            return SURFACE_UNRECOGNISED;
        case 15:
        case 16:
            return RGB555;
        case 24:
            return RGB888;
        case 32:
            return alpha ? ARGB8888 : XRGB8888;
        default:
            return SURFACE_NONE;
    }
}

// A return of 0 marks a depth Create refuses, so odd depths such as 12 fail there and no memory is
// taken.
int BytesOfDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 8:
            return 1;
        case 15:
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

// Sections larger than this are refused.
constexpr int64_t kMaxSectionBytes = int64_t{1} << 31;

}  // namespace

CDIBSurface::CDIBSurface() : m_surfaceInfo(new CSurfaceInfo) {}

// Naming CDIBSurface::Release makes this class's version run, and it frees the memory even when
// Create never succeeded.
CDIBSurface::~CDIBSurface() {
    CDIBSurface::Release();
}

int CDIBSurface::Create(int width, int height, int bitsPerPixel, bool alpha) {
    // Releasing first means a Create that fails leaves no surface, even when one existed before
    // the call.
    Release();
    if (width <= 0 || height <= 0) {
        return 1;
    }
    if (alpha) {
        bitsPerPixel = 32;
    }
    const int bytes = BytesOfDepth(bitsPerPixel);
    if (bytes == 0) {
        return 1;
    }
    // The row size is rounded up to 4 bytes in 64-bit arithmetic, so width times bytes cannot
    // overflow. For example, width 5 at 24 bits gives 15, plus 3 is 18, masked down to 16.
    const int64_t pitch = (int64_t{width} * bytes + 3) & ~int64_t{3};
    if (pitch * height > kMaxSectionBytes) {
        return 1;
    }
    m_bytes = static_cast<size_t>(pitch * height);
    m_pixels = platform::AllocatePixelMemory(m_bytes);
    if (m_pixels == nullptr) {
        m_bytes = 0;
        return 1;
    }
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    // The context and the surface info get the same pointer and pitch, so drawing through one is
    // seen by the other.
    m_context = DeviceContext{m_pixels, static_cast<int>(pitch), width, height, bytes};
    m_surfaceInfo->SetMemory(m_pixels, static_cast<int32_t>(pitch), SIZE{width, height},
                             TypeOfDepth(bitsPerPixel, alpha));
    return 0;
}

// The surface info keeps its old type but is marked invalid. Release runs at the start of every
// Create and in the destructor.
int CDIBSurface::Release() {
    platform::FreePixelMemory(m_pixels, m_bytes);
    m_pixels = nullptr;
    m_bytes = 0;
    m_width = 0;
    m_height = 0;
    m_context = DeviceContext{};
    m_surfaceInfo->SetMemory(nullptr, 0, SIZE{0, 0}, m_surfaceInfo->GetType());
    m_surfaceInfo->SetValid(false);
    return 0;
}

int CDIBSurface::GetSize(int& width, int& height) {
    if (m_pixels == nullptr) {
        return 1;
    }
    width = m_width;
    height = m_height;
    return 0;
}

int CDIBSurface::Clear(const RECT* rect) {
    // The fill goes through the surface info's effect with no third argument, so it acts on the
    // shared pixels.
    return m_surfaceInfo->Effect(static_cast<int>(PlaneEffectOp::Fill), rect, nullptr);
}

int CDIBSurface::SaveBMP(const std::string& fileName, const RECT* rect) {
    return m_surfaceInfo->SaveBMP(fileName.c_str(), rect);
}

int CDIBSurface::Load(const std::string& fileName, int bitsPerPixel) {
    CDataFile file;
    file.Read(fileName);
    // The loader is picked by Detect on the file's bytes. The surface is then made at the
    // picture's size without alpha, and the loader draws through GetDC. A failed draw (4) still
    // leaves the surface made.
    COwningPtr<CImageLoader> loader = ImageLoaderFactory::Holder()->Create();
    if (loader->Detect(&file) != 0) {
        return 1;
    }
    int width = 0, height = 0;
    if (loader->GetSize(width, height) != 0) {
        return 2;
    }
    if (Create(width, height, bitsPerPixel, false) != 0) {
        return 3;
    }
    return loader->Draw(GetDC()) != 0 ? 4 : 0;
}

int CDIBSurface::CaptureFromDC(HDC source, const RECT* rect, int bitsPerPixel) {
    // A rectangle with right <= left or bottom <= top gives a size of 0 or less, so Create fails
    // and 1 is returned.
    if (rect == nullptr || source == nullptr ||
        Create(rect->right - rect->left, rect->bottom - rect->top, bitsPerPixel, false) != 0) {
        return 1;
    }
    const int from = source->bytesPerPixel, to = m_context.bytesPerPixel;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const int sx = rect->left + x, sy = rect->top + y;
            // A pixel outside the source reads as black, as a failed read does.
            uint8_t bgr[4] = {0, 0, 0, 0};
            // Only sources with 3 or more bytes per pixel are read, and only their first three
            // bytes (B, G, R). Any other source stays black.
            if (sx >= 0 && sy >= 0 && sx < source->width && sy < source->height && from >= 3) {
                std::memcpy(bgr,
                            source->pixels + static_cast<ptrdiff_t>(sy) * source->pitch +
                                static_cast<ptrdiff_t>(sx) * from,
                            3);
            }
            uint8_t* out = m_context.pixels + static_cast<ptrdiff_t>(y) * m_context.pitch +
                           static_cast<ptrdiff_t>(x) * to;
            // A 3- or 4-byte target takes the three bytes as they are, and a 4th byte is left as
            // Create made it. A 2-byte target keeps the top 5 bits of each channel. For example, B
            // 0xFF, G 0x80, R 0x10 gives 2<<10 | 16<<5 | 31 = 0x0A1F. A 1-byte target is not
            // written.
            if (to >= 3) {
                std::memcpy(out, bgr, 3);
            } else if (to == 2) {
                const uint16_t w =
                    static_cast<uint16_t>((bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | bgr[0] >> 3);
                std::memcpy(out, &w, 2);
            }
        }
    }
    return 0;
}
