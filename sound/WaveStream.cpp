/*
 * Reads the samples of a PCM RIFF WAVE file for the sound code. Open uses the file on disk when it
 * opens, and otherwise reads the whole file into memory. Initialize then walks the RIFF chunks to
 * the format and data chunks. Both paths share the data chunk's offset and size and a byte
 * position inside it, which SetCurrentPos sets from milliseconds and Read advances. Close resets
 * all of this, so the same object can be opened again.
 */
#include "sound/WaveStream.h"

#include <algorithm>
#include <cstring>

#include "engine/ErrorOutput.h"
#include "platform/EndSignals.h"
#include "sound/WaveChunks.h"

CWaveStream::CWaveStream() : m_file(new CDataFile) {}

CWaveStream::~CWaveStream() {
    Close();
}

int CWaveStream::Open(const char* fileName) {
    // Closing first means a second Open starts from reset fields and a closed parser.
    Close();
    m_memory = false;
    std::string name = fileName ? fileName : "";
    if (m_file->Open(name, "rb") != 0) {
        m_memory = true;
        if (m_file->Read(name) != 0) {
            // A read given up for the end of the run is no error.
            if (!platform::IsWorkCalledOff()) {
                ErrorOut("CWaveStream::Load %sのファイル読み込み時のエラー", name.c_str());
            }
            return 1;
        }
    }
    if (Initialize() != 0) {
        Close();
        return 2;
    }
    return 0;
}

int CWaveStream::Initialize() {
    const char* const reader = "CWaveStream::Initialize";
    int opened = m_memory ? m_riff.OpenMemory(m_file->GetData(), m_file->GetSize())
                          : m_riff.OpenStream(m_file->GetFilePointer());
    if (opened != platform::RIFF_OK) {
        ErrorOut("%s mmioOpenに失敗", reader);
        return 1;
    }
    WaveChunks chunks;
    if (const int step = DescendWaveFormat(m_riff, reader, chunks, m_format); step != 0) {
        return step;
    }
    // Plain PCM in a layout the mixer plays, whose block and byte-rate fields agree with it.
    const platform::PcmFormat pcm = ToPcmFormat(m_format);
    if (m_format.wFormatTag != WAVE_FORMAT_PCM || !pcm.IsSupported() ||
        m_format.nBlockAlign != pcm.BlockAlign() ||
        m_format.nAvgBytesPerSec != pcm.AverageBytesPerSecond()) {
        ErrorOut("%s WAVE_FORMAT_PCMじゃない", reader);
        return 4;
    }
    if (!DescendWaveData(m_riff, reader, chunks)) {
        return 5;
    }
    const platform::RiffChunk& data = chunks.data;
    // Trims the data chunk to whole blocks, so Read never hands out part of a sample frame: a size
    // of 1003 with nBlockAlign 4 gives 1000.
    m_dataSize = data.size - data.size % m_format.nBlockAlign;
    m_dataOffset = static_cast<uint32_t>(data.dataOffset);
    SetCurrentPos(0);
    return 0;
}

int CWaveStream::Close() {
    m_riff.Close();
    m_file->Close();
    m_format = WAVEFORMATEX{};
    m_dataOffset = 0;
    m_dataSize = 0;
    m_position = 0;
    return 0;
}

int CWaveStream::GetLength() {
    return BytesToMs(m_dataSize, m_format.nAvgBytesPerSec);
}

int CWaveStream::SetCurrentPos(int ms) {
    uint32_t rate = m_format.nAvgBytesPerSec;
    if (rate == 0) {
        return 1;
    }
    // A position of 0 passes even for an empty data chunk, so a rewind to the start succeeds once
    // a format is loaded.
    if (ms < 0 || (ms > 0 && ms >= GetLength())) {
        return 2;
    }
    // Computed in 64 bits so that ms times rate cannot overflow: 1500 ms at 176400 bytes/s gives
    // 264600, already a multiple of a 4-byte block.
    uint64_t position = uint64_t(ms) * rate / 1000;
    position -= position % m_format.nBlockAlign;
    m_position = static_cast<uint32_t>(std::min<uint64_t>(position, m_dataSize));
    if (!m_memory) {
        m_riff.Seek(uint64_t(m_dataOffset) + m_position);
    }
    return 0;
}

int CWaveStream::GetCurrentPos() {
    return BytesToMs(m_position, m_format.nAvgBytesPerSec);
}

int CWaveStream::Read(void* destination, uint32_t bytes) {
    if (m_format.nAvgBytesPerSec == 0) {
        return -1;
    }
    // m_position never passes m_dataSize, because SetCurrentPos clamps it and Read adds at most
    // the remainder, so this subtraction does not wrap; a result of 0 is the end of the data.
    uint32_t count = std::min(bytes, m_dataSize - m_position);
    if (count == 0) {
        return 0;
    }
    if (m_memory) {
        std::memcpy(destination, m_file->GetData() + m_dataOffset + m_position, count);
    } else {
        // Seeks on every read so the file position follows m_position; only the count the reader
        // actually returns advances it.
        m_riff.Seek(uint64_t(m_dataOffset) + m_position);
        count = static_cast<uint32_t>(m_riff.Read(destination, count));
    }
    m_position += count;
    return static_cast<int>(count);
}
