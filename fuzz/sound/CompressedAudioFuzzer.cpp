// Compressed sound files from outside (WAVE codecs, MP3) read through the compressed-audio
// stream from a file: opening, seeking and reading stay inside the data the decoder gives.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "sound/ACMStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    SilenceErrorOutput();
    const std::string name = PutFuzzFile("sound.bin", bytes, size);
    CACMStream stream;
    if (stream.Open(name.c_str()) != 0) {
        return 0;
    }
    std::vector<std::uint8_t> buffer(4093);
    const int length = stream.GetLength();
    stream.SetCurrentPos(length / 2);
    stream.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    stream.SetCurrentPos(0);
    // A bounded read: a hostile header may promise hours of sound.
    for (int i = 0;
         i < 64 && stream.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size())) > 0; ++i) {
    }
    stream.SetCurrentPos(length);
    stream.Close();
    return 0;
}
