#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/DataFile.h"
#include "fuzz/FuzzFiles.h"
#include "platform/audio/MidiSequence.h"
#include "platform/audio/RiffReader.h"
#include "sound/ACMStream.h"
#include "sound/WaveStream.h"

// Feeds one input to every reader of outside sound data: the RIFF walk, the WAVE reader
// (from memory, as for archive entries), the MP3 frame header and the MIDI file parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    SilenceErrorOutput();
    std::vector<uint8_t> copy(data, data + size);

    platform::RiffReader riff;
    riff.OpenMemory(copy.data(), copy.size());
    platform::RiffChunk chunk;
    if (riff.DescendRiff(kWaveId, chunk) == 0) {
        platform::RiffChunk inner;
        while (riff.DescendChunk(platform::MakeFourCC('L', 'I', 'S', 'T'), chunk, inner) == 0) {
            riff.Ascend(inner);
        }
    }

    CWaveStream stream;
    std::string name = CDataFile::MemoryBlockName(copy.data(), uint32_t(copy.size()));
    if (stream.Open(name.c_str()) == 0) {
        uint8_t buffer[333];
        int length = stream.GetLength();
        stream.SetCurrentPos(length / 2);
        while (stream.Read(buffer, sizeof(buffer)) > 0) {
        }
        stream.SetCurrentPos(0);
        stream.Read(buffer, 7);
    }

    MP3HeaderInfo info;
    CACMStream::ParseMP3Header(copy.data(), uint32_t(copy.size()), info);

    platform::MidiSequence sequence;
    if (sequence.Parse(copy.data(), copy.size()) == 0) {
        sequence.TickToMs(uint64_t(size) * 1000);
    }
    return 0;
}
