/*
 * Recognises a picture held in a data file's bytes in memory, then either decodes it (BMP, PNG,
 * PSD, kga) into a locked surface or draws it (system pictures, plug-in formats, BMPs) into a
 * drawing context. Detect must run first: it resets the loader, remembers the file and tries each
 * detector in turn. The first detector that accepts leaves the state that GetSize, Draw, Decode
 * and GetPalette dispatch on: the BMP pointers, m_format with a cached size, the system-picture
 * flag, or a loaded plug-in with its entry points. Apart from plug-ins, whose size is checked in
 * GetSize, detection checks the claimed size against kPictureLimits and the bytes present before
 * any pixel memory is taken. Decoders write ARGB8888 straight into a matching surface, or else
 * into scratch that is converted row by row afterwards.
 */
#include "draw/ImageLoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/LZSSCodec.h"
#include "draw/DibBits.h"
#include "draw/PixelRow.h"
#include "draw/PngDecoder.h"
#include "draw/SurfaceInfo.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/image/SystemPicture.h"

namespace {

// The BMP file header that comes before the DIB header.
constexpr size_t kBmpFileHeader = 14;
// 14 bytes of file header plus a 40-byte info header; no shorter file can be a BMP this loader
// reads.
constexpr size_t kBmpMinimumFile = 54;
// The fixed PSD header: signature, version, reserved bytes, channel count, height, width, depth
// and colour mode.
constexpr size_t kPsdHeader = 26;
// The kga header: "kga" and a zero byte, then width, height, a compression flag, the raw byte
// count and the stored byte count, each 32-bit little-endian.
constexpr size_t kKgaHeader = 24;
// The plug-ins are asked only about files at least this long (they look at the first 2 KiB).
constexpr uint32_t kSusieHeadBytes = 2048;
// The plug-in reads from memory, not from a file.
constexpr unsigned kSusieFromMemory = 1;
// PSD channels: red, green, blue, alpha go to bytes 2, 1, 0, 3 of a B, G, R, A pixel.
constexpr int kPsdChannelByte[4] = {2, 1, 0, 3};
// The most channels a PSD header may declare; a larger count is refused before any row table is
// sized from it.
constexpr int kPsdMaxChannels = 56;
// An LZSS stream expands most as groups of a flag byte and eight 2-byte references of the
// longest match each: 17 bytes give 144, and no shorter group does better.
constexpr uint64_t kLzssGroupBytes = 1 + 8 * 2;
constexpr uint64_t kLzssGroupMostOutput = 8 * CLZSSCodec::kLongestMatch;

// Reads 4 bytes; the caller must already know they lie inside the file.
uint32_t Little32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Big-endian counterpart of Little32, used for PSD fields.
uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

uint16_t Big16(const uint8_t* p) {
    // The byte operands are promoted to int before the shift, so the high byte is not lost.
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Where a PSD's channel data starts, found by walking its three length-prefixed sections.
struct PsdLayout {
    int channels;
    int width;
    int height;
    // 0 for raw planes, 1 for PackBits rows; PsdDataFits refuses any other value.
    int compression;
    size_t data;  // first byte after the compression word
};

// Fills layout from a PSD's header and section lengths; false unless the signature matches, the
// depth is 8 and the colour mode is 3 (RGB), and every section length stays inside size.
bool ReadPsdLayout(const uint8_t* p, size_t size, PsdLayout& layout) {
    if (size < kPsdHeader || std::memcmp(p, "8BPS", 4) != 0 || Big16(p + 22) != 8 ||
        Big16(p + 24) != 3) {
        return false;
    }
    layout.channels = Big16(p + 12);
    // Clamped so the cast cannot turn negative; kPictureLimits later refuses such a size anyway.
    layout.height = static_cast<int>(std::min<uint32_t>(Big32(p + 14), INT32_MAX));
    layout.width = static_cast<int>(std::min<uint32_t>(Big32(p + 18), INT32_MAX));
    size_t at = kPsdHeader;
    // Skips the colour mode data, the image resources and the layer and mask information, each a
    // 4-byte length and its body.
    for (int section = 0; section < 3; ++section) {
        // at never exceeds size here, so the subtraction cannot wrap.
        if (size - at < 4) return false;
        const uint32_t length = Big32(p + at);
        at += 4;
        if (length > size - at) return false;
        at += length;
    }
    if (size - at < 2) return false;
    layout.compression = Big16(p + at);
    layout.data = at + 2;
    return true;
}

// True when the data after the layout can hold the picture it claims: a bound on what a
// header may make the loader allocate.
bool PsdDataFits(const PsdLayout& l, size_t size) {
    // The channel count is bounded here because it multiplies the row tables and the loops in
    // DecodePSD.
    if (l.channels < 3 || l.channels > kPsdMaxChannels || !kPictureLimits.Fits(l.width, l.height)) {
        return false;
    }
    const uint64_t available = size - l.data;
    // Done in 64 bits so that channels x height x width cannot overflow before it is compared.
    const uint64_t rows = uint64_t{static_cast<uint32_t>(l.channels)} * l.height;
    if (l.compression == 0) return rows * l.width <= available;
    // A PackBits row needs two bytes for each 128 it holds, and two for its count.
    if (l.compression == 1) return rows * (2 + 2 * ((l.width + 127) / 128)) <= available;
    return false;
}

// One PackBits row of `width` bytes into every fourth byte of out: 0, or 1 when the row's
// bytes run out or its runs do not make exactly `width` bytes.
int UnpackBitsRow(const uint8_t* in, size_t count, uint8_t* out, int width) {
    // Used by DecodePSD with `out` already offset to the channel's byte, so the stride of 4 lands
    // on one byte of each pixel.
    size_t at = 0;
    int x = 0;
    while (x < width) {
        if (at >= count) return 1;
        // A header byte below 128 means a literal run of n + 1 bytes; 128 and above means one byte
        // repeated 257 - n times, so 0xFE gives 3 copies.
        const int n = in[at++];
        if (n < 128) {
            const int length = n + 1;
            // Both the input and the row must hold the whole literal; a run that overshoots width
            // fails the row and does not clip.
            if (count - at < static_cast<size_t>(length) || width - x < length) return 1;
            for (int i = 0; i < length; ++i) out[(x + i) * 4] = in[at + i];
            at += length;
            x += length;
        } else {
            const int length = 257 - n;
            if (at >= count || width - x < length) return 1;
            const uint8_t value = in[at++];
            for (int i = 0; i < length; ++i) out[(x + i) * 4] = value;
            x += length;
        }
    }
    return 0;
}

// Rows of ARGB8888 pixels (width x 4 bytes each) into a locked surface of any type.
void ConvertRows(const uint8_t* pixels, CSurfaceInfo* info, int width, int height) {
    // The source stride is width x 4; the destination advances by the surface's pitch, which may
    // be wider than a row.
    for (int y = 0; y < height; ++y) {
        ConvertPixelRow(pixels + static_cast<size_t>(y) * width * 4, ARGB8888,
                        info->GetPixels() + static_cast<ptrdiff_t>(y) * info->GetPitch(),
                        info->GetType(), width);
    }
}

// An ARGB8888 block of width x height the decoder may write: the surface itself when its
// rows are exactly that, else the scratch buffer.
uint8_t* Canvas(CSurfaceInfo* info, int width, std::vector<uint8_t>& scratch, size_t bytes) {
    // When the surface already has this exact layout, the decoder writes into it directly and no
    // conversion pass is needed.
    if (info->GetType() == ARGB8888 && info->GetPitch() == width * 4) {
        return info->GetPixels();
    }
    // Zero-filled, so bytes a decoder leaves unwritten read as 0; callers compare the result with
    // the surface's pixels to learn whether ConvertRows is still due.
    scratch.assign(bytes, 0);
    return scratch.data();
}

bool IsLetterOrDigit(char c) {
    // ASCII only, so the test does not depend on the locale or on whether char is signed.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

CImageLoader::CImageLoader() = default;

CImageLoader::~CImageLoader() {
    // Qualified so this class's Reset runs, which frees any plug-in memory the loader still holds.
    CImageLoader::Reset();
}

const uint8_t* CImageLoader::Data() const {
    return m_file != nullptr ? m_file->GetData() : nullptr;
}

uint32_t CImageLoader::Size() const {
    // 0 without a file or its data, so each detector's length test refuses it before touching the
    // bytes.
    return m_file != nullptr && m_file->GetData() != nullptr ? m_file->GetSize() : 0;
}

int CImageLoader::Reset() {
    m_bmpFile = nullptr;
    m_bmpHeader = nullptr;
    m_bmpPixels = nullptr;
    m_systemPicture = false;
    // The plug-in's blocks are freed before its library and entry points are dropped.
    FreeSusieMemory();
    m_isSupported = nullptr;
    m_getPictureInfo = nullptr;
    m_getPicture = nullptr;
    m_susie.reset();
    m_width = 0;
    m_height = 0;
    m_hasAlpha = 0;
    m_format = IMAGE_NONE;
    // Cleared last; callers that must keep the file after a reset save and restore it.
    m_file = nullptr;
    return 0;
}

int CImageLoader::Detect(CDataFile* file) {
    Reset();
    m_file = file;
    // Short-circuits: the first detector returning 0 wins, so the order matters for data more than
    // one of them would accept.
    if (DetectBMP(file) == 0 || DetectPNG(file) == 0 || DetectPSD(file) == 0 ||
        DetectKga(file) == 0 || DetectOlePicture(file) == 0 || DetectSusie(file) == 0) {
        return 0;
    }
    return 1;
}

int CImageLoader::DetectBMP(CDataFile*) {
    const uint8_t* p = Data();
    const uint32_t size = Size();
    if (size < kBmpMinimumFile || p[0] != 'B' || p[1] != 'M') {
        return 1;
    }
    // The header must describe a picture of a size we take, in a format we draw, with all its
    // pixels inside the file: a header alone never makes the loader allocate the picture.
    const uint32_t offset = Little32(p + 10);
    DibHeader header;
    // The pixel offset must leave room for file and info headers and point inside the file; a
    // height of INT32_MIN is refused because std::abs of it overflows.
    if (offset < kBmpFileHeader + 40 || offset >= size ||
        !ReadDibHeader(p + kBmpFileHeader, offset - kBmpFileHeader, header) ||
        header.height == INT32_MIN || !kPictureLimits.Fits(header.width, std::abs(header.height))) {
        return 1;
    }
    const uint64_t bits = DibBitsBytes(header);
    // The pixel bytes the header implies must all lie between the offset and the end of the file.
    if (bits == 0 || bits > size - offset) return 1;
    m_bmpFile = p;
    m_bmpHeader = p + kBmpFileHeader;
    m_bmpPixels = p + offset;
    return 0;
}

int CImageLoader::DetectPNG(CDataFile*) {
    const uint8_t* p = Data();
    const uint32_t size = Size();
    if (size < 8) return 1;
    const bool signature = p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G';
    // Besides the real signature, a variant whose first four bytes are 00 FF 00 FF is accepted;
    // ReadPngSize then decides.
    const bool masked = p[0] == 0x00 && p[1] == 0xFF && p[2] == 0x00 && p[3] == 0xFF;
    if (!signature && !masked) return 1;
    int width = 0, height = 0;
    if (ReadPngSize(p, size, kPictureLimits, width, height) != 0) return 1;
    m_width = width;
    m_height = height;
    m_hasAlpha = 1;
    m_format = IMAGE_PNG;
    return 0;
}

int CImageLoader::DetectPSD(CDataFile*) {
    PsdLayout layout;
    if (!ReadPsdLayout(Data(), Size(), layout) || !PsdDataFits(layout, Size())) {
        return 1;
    }
    m_width = layout.width;
    m_height = layout.height;
    m_hasAlpha = 1;
    m_format = IMAGE_PSD;
    return 0;
}

int CImageLoader::DetectKga(CDataFile*) {
    const uint8_t* p = Data();
    const uint32_t size = Size();
    if (size < 3 || std::memcmp(p, "kga", 3) != 0) return 1;
    // Return 2 means the "kga" prefix matched but the fourth byte did not; 3 means the header is
    // short or its sizes disagree.
    if (size < 4 || p[3] != 0) return 2;
    if (size < kKgaHeader) return 3;
    const uint32_t width = Little32(p + 4), height = Little32(p + 8);
    const uint64_t raw = Little32(p + 16), stored = Little32(p + 20);
    // The sizes must agree with each other and with the file.
    if (!kPictureLimits.Fits(width, height) || raw != uint64_t{width} * height * 4) return 3;
    const uint64_t available = size - kKgaHeader;
    // Compressed data must fit in the file and cannot claim more output than LZSS can give: raw x
    // 17 <= stored x 144, so 170 stored bytes allow at most 1440 raw bytes.
    if (Little32(p + 12) != 0
            ? stored > available || raw * kLzssGroupBytes > stored * kLzssGroupMostOutput
            : raw > available) {
        return 3;
    }
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_hasAlpha = 1;
    m_format = IMAGE_KGA;
    return 0;
}

int CImageLoader::DetectOlePicture(CDataFile*) {
    if (!platform::IsSystemPicture(Data(), Size())) return 1;
    int width = 0, height = 0;
    if (platform::ReadSystemPictureSize(Data(), Size(), kPictureLimits, width, height) !=
        platform::PICTURE_OK) {
        // Resetting while keeping the file lets Detect go on to the plug-in detector with clean
        // state.
        CDataFile* file = m_file;
        Reset();
        m_file = file;
        return 2;
    }
    m_width = width;
    m_height = height;
    m_systemPicture = true;
    return 0;
}

int CImageLoader::DetectSusie(CDataFile* file) {
    const std::string extension = file != nullptr ? file->GetExtension() : std::string();
    // The extension names a library: letters and digits only, so no name can leave the folder.
    if (extension.empty() || !std::all_of(extension.begin(), extension.end(), IsLetterOrDigit)) {
        return 1;
    }
    const std::string folder = platform::ToNativePath(GetBaseDirectory() + kSusieFolder);
    // Held in a unique_ptr so every refusal below drops the library; only success moves it into
    // m_susie.
    auto library = std::make_unique<platform::SharedLibrary>();
    if (folder.empty() || library->OpenInFolder(folder, "if" + extension + ".spi") != 0) {
        return 1;
    }
    auto isSupported = reinterpret_cast<SusieIsSupported>(library->FindSymbol("IsSupported"));
    auto getInfo = reinterpret_cast<SusieGetPictureInfo>(library->FindSymbol("GetPictureInfo"));
    auto getPicture = reinterpret_cast<SusieGetPicture>(library->FindSymbol("GetPicture"));
    if (isSupported == nullptr || getInfo == nullptr || getPicture == nullptr ||
        Size() < kSusieHeadBytes) {
        return 1;
    }
    if (isSupported(nullptr, Data()) == 0) {
        // Reset here clears any state left by earlier detectors; the file is put back for the
        // caller.
        Reset();
        m_file = file;
        return 1;
    }
    m_susie = std::move(library);
    m_isSupported = isSupported;
    m_getPictureInfo = getInfo;
    m_getPicture = getPicture;
    return 0;
}

int CImageLoader::GetSize(int& width, int& height) {
    if (m_bmpHeader != nullptr) {
        DibHeader header;
        // The header was checked at detection, so its result is not checked again here.
        ReadDibHeader(m_bmpHeader, m_bmpPixels - m_bmpHeader, header);
        width = header.width;
        height = std::abs(header.height);
        return 0;
    }
    if (m_format != IMAGE_NONE || m_systemPicture) {
        width = m_width;
        height = m_height;
        return 0;
    }
    if (m_susie) {
        // Unlike the other formats, the plug-in is asked afresh on each call, and a size beyond
        // kPictureLimits is refused.
        SusiePictureInfo info{};
        if (m_getPictureInfo(Data(), static_cast<long>(Size()), kSusieFromMemory, &info) != 0 ||
            !kPictureLimits.Fits(info.width, info.height)) {
            return 1;
        }
        width = info.width;
        height = info.height;
        return 0;
    }
    return 1;
}

int CImageLoader::Draw(HDC context) {
    if (context == nullptr) return 1;
    if (m_bmpHeader != nullptr) {
        // The header span runs up to the pixels and the pixel span to the end of the file, so
        // DrawDibBits is bounded by the file.
        return DrawDibBits(context, m_bmpHeader, m_bmpPixels - m_bmpHeader, m_bmpPixels,
                           Data() + Size() - m_bmpPixels);
    }
    if (m_systemPicture) {
        return platform::DrawSystemPicture(Data(), Size(), kPictureLimits, *context) ==
                       platform::PICTURE_OK
                   ? 0
                   : 1;
    }
    if (m_susie) {
        // Frees blocks from an earlier draw before the plug-in hands back new ones.
        FreeSusieMemory();
        if (m_getPicture(Data(), static_cast<long>(Size()), kSusieFromMemory, &m_susieHeader,
                         &m_susieBits, nullptr, 0) != 0 ||
            m_susieHeader == nullptr || m_susieBits == nullptr) {
            // After a failed picture call the loader keeps only its file, so later Draw and
            // GetSize calls return 1.
            CDataFile* file = m_file;
            Reset();
            m_file = file;
            return 1;
        }
        // The plug-in's own bitmap: its header tells how much of each block there is.
        DibHeader header;
        const auto* info = static_cast<const uint8_t*>(m_susieHeader);
        if (!ReadDibHeader(info, 40, header)) return 1;
        // Palette size: coloursUsed or 2 to the bit count for 8 bits or fewer, three masks for
        // BI_BITFIELDS, and none otherwise.
        const size_t colours =
            header.bitCount <= 8
                ? (header.coloursUsed != 0 ? header.coloursUsed : size_t{1} << header.bitCount)
            : header.compression == BI_BITFIELDS ? 3
                                                 : 0;
        // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 = 8 words, 32
        // bytes.
        const size_t rowBytes =
            ((uint64_t{static_cast<uint32_t>(header.width)} * header.bitCount + 31) / 32) * 4;
        const int result = DrawDibBits(
            context, info, header.size + colours * 4, static_cast<const uint8_t*>(m_susieBits),
            rowBytes * static_cast<size_t>(std::abs(int64_t{header.height})));
        // The plug-in's blocks live only for this one draw.
        FreeSusieMemory();
        return result;
    }
    return 1;
}

void CImageLoader::FreeSusieMemory() {
    std::free(m_susieBits);
    std::free(m_susieHeader);
    m_susieBits = nullptr;
    m_susieHeader = nullptr;
}

int CImageLoader::Decode(CSurfaceInfo* info) {
    // A BMP leaves m_format at IMAGE_NONE, so it is tested before the switch; system pictures and
    // plug-ins give -1 and can only be drawn.
    if (m_bmpHeader != nullptr) return DecodeBMP(info);
    switch (m_format) {
        case IMAGE_PNG:
            return DecodePNG(info);
        case IMAGE_PSD:
            return DecodePSD(info);
        case IMAGE_KGA:
            return DecodeKga(info);
        default:
            return -1;
    }
}

int CImageLoader::DecodeBMP(CSurfaceInfo* info) {
    DibHeader header;
    if (m_bmpHeader == nullptr || !ReadDibHeader(m_bmpHeader, m_bmpPixels - m_bmpHeader, header)) {
        return 1;
    }
    // Only uncompressed 16- and 24-bit rows are decoded here; other BMPs get codes 2 or 3 and can
    // still be drawn.
    if (header.compression != BI_RGB) return 2;
    int sourceType;
    if (header.bitCount == 16) {
        sourceType = RGB555;
    } else if (header.bitCount == 24) {
        sourceType = RGB888;
    } else {
        return 3;
    }
    const int width = header.width, height = std::abs(header.height);
    const uint64_t bits = DibBitsBytes(header);
    if (bits == 0 || bits > static_cast<uint64_t>(Data() + Size() - m_bmpPixels)) return 4;
    // Each row's stride is taken as the pixel byte total divided by the height.
    const size_t rowBytes = static_cast<size_t>(bits / height);
    if (info->GetWidth() < width || info->GetHeight() < height) return 5;
    for (int i = 0; i < height; ++i) {
        if (platform::IsWorkCalledOff()) return kDecodeCalledOff;
        // A negative height means rows are stored top-down; otherwise surface row i comes from
        // stored row height - 1 - i, so with height 3, row 0 reads stored row 2.
        const int row = header.height < 0 ? i : height - 1 - i;
        ConvertPixelRow(m_bmpPixels + rowBytes * row, sourceType,
                        info->GetPixels() + static_cast<ptrdiff_t>(i) * info->GetPitch(),
                        info->GetType(), width);
    }
    return 0;
}

int CImageLoader::DecodePNG(CSurfaceInfo* info) {
    if (info->GetWidth() < m_width || info->GetHeight() < m_height) return 1;
    std::vector<uint8_t> scratch;
    const size_t bytes = static_cast<size_t>(m_width) * m_height * 4;
    uint8_t* canvas = Canvas(info, m_width, scratch, bytes);
    const int decoded = DecodePngPixels(Data(), Size(), m_width, m_height, canvas);
    if (decoded == PNG_CALLED_OFF) return kDecodeCalledOff;
    if (decoded != 0) return 1;
    if (canvas != info->GetPixels()) ConvertRows(canvas, info, m_width, m_height);
    return 0;
}

int CImageLoader::DecodePSD(CSurfaceInfo* info) {
    PsdLayout layout;
    const uint8_t* p = Data();
    const size_t size = Size();
    // The layout is read again and must match the size found at detection, as the surface was
    // sized from it.
    if (!ReadPsdLayout(p, size, layout) || !PsdDataFits(layout, size) || layout.width != m_width ||
        layout.height != m_height || info->GetWidth() < m_width || info->GetHeight() < m_height) {
        return 1;
    }
    const int width = layout.width, height = layout.height;
    std::vector<uint8_t> scratch;
    uint8_t* canvas = Canvas(info, width, scratch, static_cast<size_t>(width) * height * 4);
    // Only the first four channels (R, G, B, A) are written; any extra channels are never read.
    const int stored = std::min(layout.channels, 4);
    const size_t rowStride = static_cast<size_t>(width) * 4;
    if (layout.compression == 0) {
        const uint8_t* in = p + layout.data;
        for (int k = 0; k < stored; ++k) {
            // Raw data is planar: all rows of channel 0, then of channel 1, and so on.
            for (int y = 0; y < height; ++y, in += width) {
                if (platform::IsWorkCalledOff()) return kDecodeCalledOff;
                uint8_t* out = canvas + y * rowStride + kPsdChannelByte[k];
                for (int x = 0; x < width; ++x) out[x * 4] = in[x];
            }
        }
    } else {
        // The row byte counts of every channel come first; channels past the fourth are skipped.
        const uint8_t* counts = p + layout.data;
        const size_t rows = static_cast<size_t>(layout.channels) * height;
        // The count table holds 2 bytes for each row of every channel, and row data starts right
        // after it.
        size_t at = layout.data + rows * 2;
        for (size_t row = 0; row < rows; ++row) {
            if (platform::IsWorkCalledOff()) return kDecodeCalledOff;
            const size_t count = Big16(counts + row * 2);
            if (count > size - at) return 1;
            // Rows are grouped by channel, so with height 100, row 250 is channel 2 (blue) at y
            // 50.
            const int k = static_cast<int>(row / height);
            if (k < stored) {
                const int y = static_cast<int>(row % height);
                if (UnpackBitsRow(p + at, count, canvas + y * rowStride + kPsdChannelByte[k],
                                  width) != 0) {
                    return 1;
                }
            }
            // Skipped rows of the fifth channel and later still advance past their bytes.
            at += count;
        }
    }
    if (stored == 3) {
        // A picture without an alpha channel is made fully opaque, including when the canvas is
        // the surface itself.
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) canvas[i * 4 + 3] = 0xFF;
    }
    if (canvas != info->GetPixels()) ConvertRows(canvas, info, width, height);
    return 0;
}

int CImageLoader::DecodeKga(CSurfaceInfo* info) {
    int width = 0, height = 0;
    // Takes the size cached at detection, whose raw byte count already matched width x height x 4.
    if (GetSize(width, height) != 0) return -1;
    if (info->GetWidth() < width || info->GetHeight() < height) return 1;
    const uint8_t* p = Data();
    const uint32_t raw = Little32(p + 16);
    const uint8_t* stored = p + kKgaHeader;
    if (Little32(p + 12) == 0) {
        // Uncompressed pixels are already ARGB8888 rows and are converted straight from the file.
        ConvertRows(stored, info, width, height);
        return 0;
    }
    std::vector<uint8_t> scratch;
    uint8_t* canvas = Canvas(info, width, scratch, raw);
    // The stream is expanded in one go, some 0.1 s for the largest picture: looked at around it.
    if (platform::IsWorkCalledOff()) return kDecodeCalledOff;
    CLZSSCodec codec;
    // The final argument is passed as false.
    if (codec.Decode(stored, Little32(p + 20), canvas, raw, false) != CLZSSCodec::DECODE_OK) {
        return 3;
    }
    // Checked again after the uninterruptible expansion so a called-off run skips the conversion
    // pass.
    if (platform::IsWorkCalledOff()) return kDecodeCalledOff;
    if (canvas != info->GetPixels()) ConvertRows(canvas, info, width, height);
    return 0;
}

int CImageLoader::GetPalette(PaletteSlot* entries) {
    DibHeader header;
    if (m_bmpHeader == nullptr || !ReadDibHeader(m_bmpHeader, m_bmpPixels - m_bmpHeader, header)) {
        return 1;
    }
    int colours;
    switch (header.bitCount) {
        case 1:
            colours = 2;
            break;
        case 2:
            colours = 4;
            break;
        case 4:
            colours = 16;
            break;
        case 8:
            // 236 picture colours fill entries 10 to 245, between the twenty system entries.
            colours = 236;
            break;
        case 0:
        case 3:
        case 5:
        case 6:
        case 7:
            // These bit counts still get the system entries, but no picture colours.
            colours = 0;
            break;
        default:
            return 2;
    }
    // The system's own twenty entries at both ends, the picture's colours between.
    for (int i = 0; i < 256; ++i) entries[i] = PaletteSlot{0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        // Explicit entries carry the system palette index in their red field.
        entries[i] = PaletteSlot{static_cast<uint8_t>(i), 0, 0, PC_EXPLICIT};
        entries[246 + i] = PaletteSlot{static_cast<uint8_t>(246 + i), 0, 0, PC_EXPLICIT};
    }
    const uint8_t* table = m_bmpHeader + header.size;
    // Only entries that fit between the header and the pixels are read, so a short colour table
    // leaves the rest zero.
    const int available = static_cast<int>((m_bmpPixels - table) / 4);
    for (int i = 0; i < std::min(colours, available); ++i) {
        // The file stores blue, green, red, reserved; the slot takes red, green, blue.
        entries[10 + i] = PaletteSlot{table[i * 4 + 2], table[i * 4 + 1], table[i * 4],
                                      PC_RESERVED | PC_NOCOLLAPSE};
    }
    return 0;
}

COwningPtr<CImageLoader> CImageLoaderFactory::Create() {
    return COwningPtr<CImageLoader>(new CImageLoader);
}

namespace ImageLoaderFactory {

COwningPtr<CImageLoaderFactory>& Holder() {
    // A function-local static, built on first use, so Init works whatever order statics are
    // initialised in.
    static COwningPtr<CImageLoaderFactory> holder;
    return holder;
}

void Init() {
    // A second call keeps the existing factory.
    if (Holder().IsNull()) {
        Holder().Reset(new CImageLoaderFactory);
    }
}

}  // namespace ImageLoaderFactory

namespace {
// The factory exists before the program's entry.
const bool factoryReady = (ImageLoaderFactory::Init(), true);
}  // namespace
