/*
 * Loads the whole file into memory and reads it either as a compressed RIFF WAVE file or, failing
 * that, as an MP3 file whose first frame header gives the source format. Either path records the
 * data offset and size and a first length in milliseconds. The platform decoder is then opened on
 * the whole buffer: its PCM format becomes the destination format, and its frame count, when it
 * gives one, replaces the length. Read and SetCurrentPos keep a PCM byte position in step with the
 * decoder. Close resets every field, and Open calls it first and after each failure.
 */
#include "sound/ACMStream.h"

#include <algorithm>
#include <cstring>

#include "engine/ErrorOutput.h"
#include "platform/audio/RiffReader.h"
#include "sound/WaveChunks.h"

namespace {

// MPEG-1 bit rates in kbit/s by layer (I, II, III) and index; 0 marks free format and the
// forbidden index.
constexpr uint16_t kBitrates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
// Index 3 of the sample-rate field is reserved; its 0 makes ParseMP3Header reject the frame.
constexpr uint32_t kSampleRates[4] = {44100, 48000, 32000, 0};

constexpr uint16_t MPEGLAYER3_ID_MPEG = 1;
constexpr uint32_t MPEGLAYER3_FLAG_PADDING_OFF = 2;

}  // namespace

// The data file is allocated once and reused by every Open; Close only closes it.
CACMStream::CACMStream() : m_file(new CDataFile) {}

CACMStream::~CACMStream() {
    Close();
}

int CACMStream::Open(const char* fileName) {
    Close();
    std::string name = fileName ? fileName : "";
    int read = m_file->Read(name);
    if (read != 0) {
        ErrorOut("CACMStream::Open ファイル読み込みに失敗(ret=%d) - %s", read, name.c_str());
        return 1;
    }
    // Only a 2 from InitializeNormal (not a RIFF WAVE file) falls back to MP3; plain PCM or a
    // missing data chunk fails here without trying MP3.
    int result = InitializeNormal();
    if (result == 2) {
        result = InitializeMP3();
    }
    if (result != 0) {
        ErrorOut("CACMStream::Open オープンに失敗(ret=%d) - %s", result, name.c_str());
        Close();
        return 2;
    }
    // The decoder is given the whole in-memory file, not the offset and size found above.
    if (m_decoder.Open(m_file->GetData(), m_file->GetSize()) != platform::COMPRESSED_OK) {
        ErrorOut("CACMStream::Open acmStreamOpen()に失敗");
        Close();
        return 4;
    }
    m_destinationFormat = FromPcmFormat(m_decoder.Format());
    m_destinationBlockSize = m_destinationFormat.nBlockAlign;
    // The decoder's count is nearer than the header arithmetic, but a claim all the same: the
    // length positions a stream, and the static sound reads to the real end whatever it says.
    if (m_decoder.ClaimedFrames() > 0) {
        // For example, 441000 frames at 44100 Hz give 10000 ms; the result is capped so the int
        // cannot overflow.
        m_length = static_cast<int>(std::min<uint64_t>(
            m_decoder.ClaimedFrames() * 1000 / m_destinationFormat.nSamplesPerSec, INT32_MAX));
    }
    // Seeks the new decoder to the start and sets both positions; 0 ms passes the range check even
    // when the length is 0.
    SetCurrentPos(0);
    return 0;
}

int CACMStream::InitializeNormal() {
    const char* const reader = "CACMStream::InitializeNormal";
    platform::RiffReader riff;
    if (riff.OpenMemory(m_file->GetData(), m_file->GetSize()) != platform::RIFF_OK) {
        ErrorOut("%s mmioOpenに失敗", reader);
        return 1;
    }
    WaveChunks chunks;
    if (const int step = DescendWaveFormat(riff, reader, chunks, m_sourceFormat); step != 0) {
        return step;
    }
    if (m_sourceFormat.wFormatTag == WAVE_FORMAT_PCM) {
        ErrorOut("%s ACMを使うまでもない", reader);
        return 4;
    }
    if (!DescendWaveData(riff, reader, chunks)) {
        return 4;
    }
    const platform::RiffChunk& data = chunks.data;
    m_dataSize = data.size;
    m_dataOffset = static_cast<uint32_t>(data.dataOffset);
    m_sourceBlockSize = m_sourceFormat.nBlockAlign;
    // For example, 100000 data bytes at 16000 bytes/s give 6250 ms; a zero byte rate gives 0
    // instead of a division by zero.
    m_length = m_sourceFormat.nAvgBytesPerSec
                   ? static_cast<int>(uint64_t(m_dataSize) * 1000 / m_sourceFormat.nAvgBytesPerSec)
                   : 0;
    return 0;
}

int CACMStream::ParseMP3Header(const uint8_t* data, uint32_t size, MP3HeaderInfo& info) {
    info = MP3HeaderInfo();
    // Needing more than 128 bytes keeps both the ten ID3 header bytes and the trailer checked at
    // size - 128 inside the buffer.
    if (!data || size <= 128) {
        ErrorOut("CACMStream::InitializeMP3 ファイルサイズが異常(dwFileSize=%u)", size);
        return 1;
    }
    uint32_t start = 0;
    uint32_t available = size;
    if (std::memcmp(data, "ID3", 3) == 0) {
        // The ID3v2 size is four 7-bit bytes: 00 00 02 01 give 2*128+1 = 257, and the 10-byte
        // header (20 with a version 4 footer flag) is added next.
        uint64_t length = ((uint64_t(data[6]) * 128 + data[7]) * 128 + data[8]) * 128 + data[9];
        length += (data[3] >= 4 && (data[5] & 0x10)) ? 20 : 10;
        // The tag plus a 128-byte margin must end before the file does, so the frame header read
        // next is in range.
        if (length + 128 >= size) {
            ErrorOut("CACMStream::InitializeMP3 ID3ヘッダ長が異常(availSize=%u, dwID3Size=%u)",
                     size, static_cast<uint32_t>(length));
            return 1;
        }
        start = static_cast<uint32_t>(length);
        available = size - start;
    }
    const uint8_t* frame = data + start;
    if (frame[0] != 0xFF) {
        ErrorOut("CACMStream::InitializeMP3 MP3チェックphase1に失敗(src[0]=0x%X)", frame[0]);
        return 1;
    }
    // Besides the 0xFF byte, the next five bits must be set: the rest of the sync plus the version
    // bits of MPEG-1, the only version the tables cover.
    if ((frame[1] & 0xF8) != 0xF8) {
        ErrorOut("CACMStream::InitializeMP3 MP3チェックphase2に失敗(src[1]=0x%X)", frame[1]);
        return 1;
    }
    // Layer field values 3, 2 and 1 map to layers 1, 2 and 3; the reserved 0 gives 4.
    int layer = 4 - ((frame[1] >> 1) & 3);
    if (layer == 4) {
        ErrorOut("CACMStream::InitializeMP3 MP3が無効なレイヤ");
        return 1;
    }
    uint32_t kbps = kBitrates[layer - 1][frame[2] >> 4];
    uint32_t rate = kSampleRates[(frame[2] >> 2) & 3];
    // A zero rejects the free-format and forbidden bit rates and the reserved sample rate, and
    // keeps the divisions below from dividing by zero.
    if (kbps == 0 || rate == 0) {
        ErrorOut(
            "CACMStream::InitializeMP3 MP3のビットレートかサンプリングレートが無効(src[2]=0x%X)",
            frame[2]);
        return 1;
    }
    uint16_t channels = (frame[3] >> 6) == 3 ? 1 : 2;
    MPEGLAYER3WAVEFORMAT& format = info.format;
    format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.wfx.nChannels = channels;
    format.wfx.nSamplesPerSec = rate;
    format.wfx.nAvgBytesPerSec = kbps * 1000 / 8;
    format.wfx.nBlockAlign = 1;
    format.wfx.wBitsPerSample = 0;
    format.wfx.cbSize = 12;
    format.wID = MPEGLAYER3_ID_MPEG;
    format.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    // For example, 128 kbit/s at 44100 Hz gives 9216000 / 44100 = 208.
    format.nBlockSize = static_cast<uint16_t>(72000 * kbps / rate);
    format.nFramesPerBlock = 1;
    format.nCodecDelay = 1393;
    // An ID3v1 tag fills the last 128 bytes and is left out of the audio.
    if (std::memcmp(data + size - 128, "TAG", 3) == 0) {
        available -= 128;
    }
    info.start = start;
    info.kilobitsPerSecond = kbps;
    // Offset and size skip the first frame's 4-byte header; a size of 4 or less gives 0.
    info.dataOffset = start + 4;
    info.dataSize = available > 4 ? available - 4 : 0;
    // kbit/s is bits per millisecond: 1600000 bytes at 128 kbit/s give 100000 ms.
    info.lengthMs = static_cast<uint32_t>(uint64_t(info.dataSize) * 8 / kbps);
    return 0;
}

int CACMStream::InitializeMP3() {
    MP3HeaderInfo info;
    if (ParseMP3Header(m_file->GetData(), m_file->GetSize(), info) != 0) {
        return 1;
    }
    m_mp3Format = info.format;
    m_sourceFormat = info.format.wfx;
    m_sourceBlockSize = info.format.nBlockSize;
    m_dataOffset = info.dataOffset;
    m_dataSize = info.dataSize;
    m_length = static_cast<int>(info.lengthMs);
    return 0;
}

int CACMStream::Close() {
    m_decoder.Close();
    m_file->Close();
    // With the formats zeroed, SetCurrentPos returns 1 until the next Open.
    m_destinationFormat = WAVEFORMATEX{};
    m_sourceFormat = WAVEFORMATEX{};
    m_mp3Format = MPEGLAYER3WAVEFORMAT{};
    m_dataSize = 0;
    m_dataOffset = 0;
    m_sourcePosition = 0;
    m_length = 0;
    m_pcmPosition = 0;
    m_sourceBlockSize = 0;
    m_destinationBlockSize = 0;
    return 0;
}

int CACMStream::SetCurrentPos(int ms) {
    uint32_t rate = m_destinationFormat.nAvgBytesPerSec;
    if (rate == 0) {
        return 1;
    }
    if (ms < 0 || (ms > 0 && ms >= GetLength())) {
        return 2;
    }
    // For example, 1500 ms at 44100 Hz is frame 66150; with a 4-byte block, the PCM position
    // becomes 264600 bytes, and the source position is scaled by the source byte rate and capped
    // at the data size.
    uint64_t frame = uint64_t(ms) * m_destinationFormat.nSamplesPerSec / 1000;
    if (m_decoder.SeekFrame(frame) != platform::COMPRESSED_OK) {
        ErrorOut("CACMStream::SetCurrentPos acmStreamOpen()に失敗");
        return 3;
    }
    m_sourcePosition = static_cast<uint32_t>(std::min<uint64_t>(
        frame * m_sourceFormat.nAvgBytesPerSec / m_destinationFormat.nSamplesPerSec, m_dataSize));
    m_pcmPosition = static_cast<uint32_t>(frame * m_destinationFormat.nBlockAlign);
    return 0;
}

int CACMStream::GetCurrentPos() {
    return BytesToMs(m_pcmPosition, m_destinationFormat.nAvgBytesPerSec);
}

int CACMStream::Read(void* destination, uint32_t bytes) {
    if (!m_decoder.IsOpen()) {
        return -1;
    }
    uint64_t produced = m_decoder.Read(destination, bytes);
    // A read that yields nothing counts as the end, and the source position moves to the end of
    // the data.
    if (produced == 0) {
        m_sourcePosition = m_dataSize;
        return 0;
    }
    m_pcmPosition += static_cast<uint32_t>(produced);
    return static_cast<int>(produced);
}
