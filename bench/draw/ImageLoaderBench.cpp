// Decoding a 1024 x 768 PackBits PSD (the format of the whole image set) into an ARGB8888
// plane against libpng decoding the same picture as a PNG, in the same iteration; "ratio" is
// PNG time / PSD time and bytes_per_second the PSD's output. Before timing, both decodes are
// checked against the picture they were made from.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "data/DataFile.h"
#include "draw/FastPlane.h"
#include "draw/ImageLoader.h"
#include "platform/Files.h"
#include "platform/image/PngWriter.h"
#include "tools/imagegen/PsdWriter.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Art-like content: flat fields and gradients with some noise, and an alpha that is mostly
// opaque with soft edges.
CRgbaImage Picture() {
    CRgbaImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(size_t(kWidth) * kHeight * 4);
    std::mt19937 random(5);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * kWidth + x) * 4];
            const bool field = (x / 64 + y / 48) % 3 == 0;
            p[0] = field ? 40 : static_cast<uint8_t>(x / 4);
            p[1] = field ? 90 : static_cast<uint8_t>(y / 3 + (random() & 3));
            p[2] = field ? 60 : static_cast<uint8_t>((x + y) / 8);
            p[3] = (x < 8 || y < 8) ? static_cast<uint8_t>(x * y * 4) : 255;
        }
    }
    return image;
}

bool Matches(CFastPlane& plane, const CRgbaImage& image) {
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* row = info->GetPixels() + y * info->GetPitch();
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* want = &image.pixels[(size_t(y) * kWidth + x) * 4];
            const uint8_t* got = row + x * 4;
            if (got[0] != want[2] || got[1] != want[1] || got[2] != want[0] || got[3] != want[3]) {
                return false;
            }
        }
    }
    return true;
}

// Detects and decodes a file held in memory into the plane.
int Decode(const std::vector<uint8_t>& bytes, CFastPlane& plane) {
    CDataFile file;
    if (file.Read(CDataFile::MemoryBlockName(bytes.data(), uint32_t(bytes.size()))) != 0) return 1;
    CImageLoader loader;
    if (loader.Detect(&file) != 0) return 2;
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    if (info->Lock() != 0) return 3;
    const int result = loader.Decode(info);
    info->Unlock();
    return result;
}

void BM_PsdPackBitsVersusPng(benchmark::State& state) {
    const CRgbaImage image = Picture();
    const std::vector<uint8_t> psd = EncodePsd(image);
    std::vector<uint32_t> argb(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    char folder[] = "/tmp/psdbenchXXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string pngPath = std::string(folder) + "/picture.png";
    platform::WritePng(pngPath, argb.data(), kWidth, kHeight, true);
    CDataFile pngFile;
    pngFile.Read(platform::FromNativePath(pngPath));
    const std::vector<uint8_t> png(pngFile.GetData(), pngFile.GetData() + pngFile.GetSize());
    platform::RemoveFile(platform::FromNativePath(pngPath));
    rmdir(folder);

    CFastPlane fromPsd, fromPng;
    fromPsd.CreateSurface(kWidth, kHeight, ARGB8888);
    fromPng.CreateSurface(kWidth, kHeight, ARGB8888);
    if (Decode(psd, fromPsd) != 0 || Decode(png, fromPng) != 0 || !Matches(fromPsd, image) ||
        !Matches(fromPng, image)) {
        state.SkipWithError("a decoder does not give the picture back");
        return;
    }
    TimeAgainstPeer(
        state, [&] { Decode(psd, fromPsd); }, [&] { Decode(png, fromPng); });
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    state.counters["psdBytes"] = double(psd.size());
}

BENCHMARK(BM_PsdPackBitsVersusPng)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
