#include "sound/WaveStream.h"

#include <algorithm>
#include <cstring>

#include "engine/ErrorOutput.h"

CWaveStream::CWaveStream() : m_file(new CDataFile) {}

CWaveStream::~CWaveStream() {
    Close();
}

int CWaveStream::Open(const char* fileName) {
    Close();
    m_memory = false;
    std::string name = fileName ? fileName : "";
    if (m_file->Open(name, "rb") != 0) {
        m_memory = true;
        if (m_file->Read(name) != 0) {
            ErrorOut("CWaveStream::Load %sのファイル読み込み時のエラー", name.c_str());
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
    int opened = m_memory ? m_riff.OpenMemory(m_file->GetData(), m_file->GetSize())
                          : m_riff.OpenStream(m_file->GetFilePointer());
    if (opened != platform::RIFF_OK) {
        ErrorOut("CWaveStream::Initialize mmioOpenに失敗");
        return 1;
    }
    platform::RiffChunk riff;
    if (m_riff.DescendRiff(WAVE_ID, riff) != platform::RIFF_OK) {
        ErrorOut("CWaveStream::Initialize Waveファイルでない");
        return 2;
    }
    platform::RiffChunk fmt;
    if (m_riff.DescendChunk(FMT_ID, riff, fmt) != platform::RIFF_OK || fmt.size < 16) {
        ErrorOut("CWaveStream::Initialize fmtチャンクが指定できない");
        return 3;
    }
    // A plain PCM format chunk holds 16 bytes; the extra-size field then stays 0.
    m_format = WAVEFORMATEX{};
    m_riff.Read(&m_format, std::min<uint32_t>(fmt.size, sizeof(m_format)));
    if (m_format.wFormatTag != WAVE_FORMAT_PCM) {
        ErrorOut("CWaveStream::Initialize WAVE_FORMAT_PCMじゃない");
        return 4;
    }
    platform::PcmFormat pcm = ToPcmFormat(m_format);
    if (!pcm.IsSupported() || m_format.nBlockAlign != pcm.BlockAlign() ||
        m_format.nAvgBytesPerSec != pcm.AverageBytesPerSecond()) {
        ErrorOut("CWaveStream::Initialize WAVE_FORMAT_PCMじゃない");
        return 4;
    }
    platform::RiffChunk data;
    if (m_riff.Ascend(fmt) != platform::RIFF_OK ||
        m_riff.DescendChunk(DATA_ID, riff, data) != platform::RIFF_OK) {
        ErrorOut("CWaveStream::Initialize データチャンクに行けない");
        return 5;
    }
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
    if (ms < 0 || (ms > 0 && ms >= GetLength())) {
        return 2;
    }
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
    uint32_t count = std::min(bytes, m_dataSize - m_position);
    if (count == 0) {
        return 0;
    }
    if (m_memory) {
        std::memcpy(destination, m_file->GetData() + m_dataOffset + m_position, count);
    } else {
        m_riff.Seek(uint64_t(m_dataOffset) + m_position);
        count = static_cast<uint32_t>(m_riff.Read(destination, count));
    }
    m_position += count;
    return static_cast<int>(count);
}
