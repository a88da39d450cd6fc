#pragma once

#include <cstdint>
#include <memory>

#include "draw/DeviceContext.h"
#include "engine/OwningPtr.h"
#include "platform/SharedLibrary.h"
#include "platform/image/PictureLimits.h"

class CDataFile;
class CSurfaceInfo;

// One entry of a 256-colour palette built from a BMP's colour table, with its flags.
struct PaletteSlot {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};

// Palette entry flags.
enum PaletteFlag : uint8_t {
    PC_RESERVED = 0x01,
    PC_EXPLICIT = 0x02,
    PC_NOCOLLAPSE = 0x04,
};

// The formats a loader decodes into a locked surface itself.
enum ImageFormat : int {
    IMAGE_NONE = 0,
    IMAGE_PNG = 2,
    IMAGE_PSD = 3,
    IMAGE_KGA = 4,
};

// What a decoder gives when its work was called off part way (platform::IsWorkCalledOff: the
// run is about to end).
inline constexpr int kDecodeCalledOff = -6;

// The largest picture the loader accepts, checked against the header at detection, before any
// memory is taken for pixels; a size beyond it is refused. The largest picture the program
// draws is a 1024 x 768 screen; 16 Mi pixels (4096 x 4096) is over twenty times that, and as the
// 32-bit plane made from it 64 MiB.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 24;
inline constexpr platform::PictureLimits kPictureLimits{kMaxPictureSide, kMaxPicturePixels};

// The picture plug-in entry points: native libraries named "if<extension>.spi" in the folder
// "SPI" under the base directory. Memory the picture call hands back is freed with free().
struct SusiePictureInfo {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t xDensity;
    uint16_t yDensity;
    int16_t colorDepth;
    void* info;
};
extern "C" {
using SusieIsSupported = int (*)(const char* fileName, const void* head);
using SusieGetPictureInfo = int (*)(const void* buffer, long length, unsigned flag,
                                    SusiePictureInfo* info);
using SusieGetPicture = int (*)(const void* buffer, long length, unsigned flag, void** header,
                                void** bits, void* progress, long data);
}

// Recognises a picture file and decodes it: BMP, PNG, PSD and kga into a locked surface;
// BMP formats it cannot decode directly, JPEG and GIF (the system's pictures) and plug-in
// formats by drawing into a drawing context. Every read is bounded by the file.
class CImageLoader {
public:
    CImageLoader();
    CImageLoader(const CImageLoader&) = delete;
    CImageLoader& operator=(const CImageLoader&) = delete;
    virtual ~CImageLoader();

    // 0 when a detector took the file (BMP, PNG, PSD, kga, system picture, plug-in in turn).
    virtual int Detect(CDataFile* file);
    // 0, or 1 when nothing is loaded; a size it gives is always within kPictureLimits.
    virtual int GetSize(int& width, int& height);
    virtual int HasAlpha() { return m_hasAlpha; }
    // Draws the picture at (0, 0): 0; 1 for formats that are only decoded, or failure (also
    // when its work was called off part way; plug-ins draw their pictures whole).
    virtual int Draw(HDC context);
    // Decodes into a locked surface of the picture's size: 0; else the decoder's code, or
    // kDecodeCalledOff. Every decoder looks whether its work is called off between rows.
    virtual int Decode(CSurfaceInfo* info);
    virtual int Reset();
    // The palette of a BMP: 0; 1 not a BMP, 2 a bit count without one.
    virtual int GetPalette(PaletteSlot* entries);

    virtual int DetectPNG(CDataFile* file);
    virtual int DetectPSD(CDataFile* file);
    virtual int DetectBMP(CDataFile* file);
    virtual int DetectKga(CDataFile* file);
    // JPEG and GIF, which the system's picture loader read; only their headers are read here,
    // the pixels when the picture is drawn.
    virtual int DetectOlePicture(CDataFile* file);
    virtual int DetectSusie(CDataFile* file);
    virtual int DecodeBMP(CSurfaceInfo* info);
    virtual int DecodePNG(CSurfaceInfo* info);
    virtual int DecodePSD(CSurfaceInfo* info);
    virtual int DecodeKga(CSurfaceInfo* info);
    virtual void FreeSusieMemory();

    int GetFormat() const { return m_format; }
    bool IsBMP() const { return m_bmpHeader != nullptr; }

private:
    const uint8_t* Data() const;
    uint32_t Size() const;

    const uint8_t* m_bmpFile = nullptr;
    const uint8_t* m_bmpHeader = nullptr;
    const uint8_t* m_bmpPixels = nullptr;
    int m_hasAlpha = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_format = IMAGE_NONE;
    // A JPEG or GIF whose header was read, standing for the picture object.
    bool m_systemPicture = false;
    std::unique_ptr<platform::SharedLibrary> m_susie;
    SusieIsSupported m_isSupported = nullptr;
    SusieGetPictureInfo m_getPictureInfo = nullptr;
    SusieGetPicture m_getPicture = nullptr;
    CDataFile* m_file = nullptr;
    void* m_susieBits = nullptr;
    void* m_susieHeader = nullptr;
};

class CImageLoaderFactory {
public:
    virtual ~CImageLoaderFactory() = default;
    virtual COwningPtr<CImageLoader> Create();
};

namespace ImageLoaderFactory {
// Fills the process-wide holder (done by a static initialiser; again harmless).
void Init();
// The holder; empty only before Init.
COwningPtr<CImageLoaderFactory>& Holder();
}  // namespace ImageLoaderFactory

// The plug-in folder under the base directory, and the rule for the extensions asked of it.
inline constexpr const char* kSusieFolder = "SPI";
