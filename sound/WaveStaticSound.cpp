#include "sound/WaveStaticSound.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/DataFile.h"
#include "engine/ErrorOutput.h"
#include "platform/EndSignals.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStreamFactory.h"

namespace {

// Decoded samples gather in pieces of this size until the stream ends, and only then is the
// buffer made, of the size they came to: what a header claims never sizes memory.
constexpr uint32_t kPieceBytes = 256 * 1024;

struct DecodedSamples {
    std::vector<std::vector<uint8_t>> pieces;
    uint64_t bytes = 0;
    bool cut = false;        // the stream went on past the limit
    uint64_t delivered = 0;  // all the stream gave, the look past the limit too
};

enum DecodeResult { DECODE_DONE, DECODE_READ_FAILED, DECODE_CALLED_OFF };

// Reads the stream to its end or to `limit` bytes. Whether the work is called off (an end
// signal, or a close waiting for the window) is looked at before each piece, so that a run
// asked to end does not wait for a long sound.
DecodeResult DecodeStream(CAudioStream& stream, uint64_t limit, DecodedSamples& decoded) {
    for (;;) {
        if (platform::IsWorkCalledOff()) {
            return DECODE_CALLED_OFF;
        }
        const uint32_t room =
            static_cast<uint32_t>(std::min<uint64_t>(kPieceBytes, limit - decoded.bytes));
        if (room == 0) {
            uint8_t probe[64];
            const int read = stream.Read(probe, sizeof probe);
            decoded.cut = read > 0;
            decoded.delivered += decoded.cut ? static_cast<uint32_t>(read) : 0;
            return DECODE_DONE;
        }
        std::vector<uint8_t> piece(room);
        uint32_t filled = 0;
        while (filled < room) {
            const int read = stream.Read(piece.data() + filled, room - filled);
            // Compared unsigned, so that -1 counts as a failure too.
            if (static_cast<uint32_t>(read) > room - filled) {
                return DECODE_READ_FAILED;
            }
            if (read == 0) {
                break;
            }
            filled += static_cast<uint32_t>(read);
            decoded.delivered += static_cast<uint32_t>(read);
        }
        piece.resize(filled);
        decoded.bytes += filled;
        if (filled > 0) {
            decoded.pieces.push_back(std::move(piece));
        }
        if (filled < room) {
            return DECODE_DONE;
        }
    }
}

}  // namespace

CWaveStaticSound::CWaveStaticSound(CWaveOutput* output)
    : m_buffer(new CNullSoundBuffer), m_output(output) {
    m_output->RegisterSound(this);
}

CWaveStaticSound::~CWaveStaticSound() {
    Close();
    m_output->UnregisterSound(this);
}

int CWaveStaticSound::Load(const std::string& fileName) {
    std::string name = fileName;
    Close();
    m_fileName.clear();
    if (name.empty()) {
        return 0;
    }
    const auto refusedForRoom = [&name] {
        ErrorOut("CWaveStaticSound::Load %sを読み込みませんでした（音の合計が%lluMBを超えます）",
                 name.c_str(), static_cast<unsigned long long>(CWaveOutput::kMaxStaticBytes >> 20));
        return 1;
    };
    // Once the room is gone nothing more is decoded: the file is not even opened.
    if (m_output->GetStaticRoom() == 0) {
        return refusedForRoom();
    }
    COwningPtr<CSoundSettings> settings = m_output->GetSettings();
    COwningPtr<CAudioStream> stream = settings->GetStreamFactory()->Open(name);
    if (!stream->GetFormat()) {
        return 0;
    }
    const WAVEFORMATEX format = *stream->GetFormat();
    // No more is decoded than the output can still hold: a sound that goes past its bound is
    // refused once it does, not decoded whole first.
    const uint64_t limit = std::min<uint64_t>(kMaxBytes, m_output->GetStaticRoom());
    DecodedSamples decoded;
    const DecodeResult result = DecodeStream(*stream, limit, decoded);
    m_output->CountDecodedBytes(decoded.delivered);
    switch (result) {
        case DECODE_DONE:
            break;
        case DECODE_READ_FAILED:
            m_output->SpendStaticBytes(decoded.delivered);
            ErrorOut("CWaveStaticSound::Load stream->Read()に失敗！");
            return 3;
        case DECODE_CALLED_OFF:
            // The run ends: nothing to tell.
            m_output->SpendStaticBytes(decoded.delivered);
            return 1;
    }
    // The file's bytes go before the buffer comes.
    stream.Release();
    const platform::PcmFormat pcm = ToPcmFormat(format);
    const uint32_t block = pcm.BlockAlign();
    // Whole blocks only: a partial frame at the end would shift every later mix.
    const uint32_t size = static_cast<uint32_t>(block ? decoded.bytes - decoded.bytes % block : 0);
    const bool pastRoom = decoded.cut && limit < kMaxBytes;
    if (decoded.cut && !pastRoom && pcm.AverageBytesPerSecond() != 0) {
        ErrorOut("CWaveStaticSound::Load %sが長すぎるので%u秒で切りました", name.c_str(),
                 kMaxBytes / pcm.AverageBytesPerSecond());
    }
    if (pastRoom || (size != 0 && !m_output->ReserveStaticBytes(size))) {
        m_output->SpendStaticBytes(decoded.delivered);
        return refusedForRoom();
    }
    COwningPtr<CSoundBuffer> buffer = m_output->CreateBuffer();
    if (size == 0 || buffer->Create(&format, size, false, settings.GetRaw()) != 0) {
        ErrorOut("CWaveStaticSound::Load サウンドバッファの作成に失敗！");
        m_output->ReleaseStaticBytes(size);
        m_output->SpendStaticBytes(decoded.delivered);
        return 1;
    }
    m_buffer = buffer;
    m_heldBytes = size;
    uint32_t offset = 0;
    for (std::vector<uint8_t>& piece : decoded.pieces) {
        const uint32_t bytes = std::min(static_cast<uint32_t>(piece.size()), size - offset);
        if (bytes == 0) {
            break;
        }
        void* part = nullptr;
        uint32_t partSize = 0;
        if (m_buffer->Lock(offset, bytes, &part, &partSize, nullptr, nullptr) != 0) {
            ErrorOut("CWaveStaticSound::Load GetBuffer()->Lock()に失敗！");
            return 2;
        }
        std::memcpy(part, piece.data(), std::min(partSize, bytes));
        if (m_buffer->Unlock(part, partSize, nullptr, 0) != 0) {
            ErrorOut("CWaveStaticSound::Load GetBuffer()->Unlock()に失敗！");
            return 4;
        }
        offset += bytes;
        std::vector<uint8_t>().swap(piece);
    }
    WAVEFORMATEX bufferFormat{};
    m_bytesPerSecond = m_buffer->GetFormat(&bufferFormat) == 0 ? bufferFormat.nAvgBytesPerSec : 0;
    m_fileName = name;
    m_length = m_bytesPerSecond ? static_cast<int>(uint64_t(size) * 1000 / m_bytesPerSecond) : 0;
    return 0;
}

int CWaveStaticSound::LoadShared(const std::string& fileName, CWaveStaticSound& source) {
    Close();
    if (source.m_bytesPerSecond == 0) {
        return 1;
    }
    m_buffer = source.m_buffer->Duplicate();
    m_bytesPerSecond = source.m_bytesPerSecond;
    m_length = source.m_length;
    m_fileName = fileName;
    return 0;
}

int CWaveStaticSound::Close() {
    if (IsPlaying()) {
        Stop();
    }
    m_buffer.Reset(new CNullSoundBuffer);
    m_output->ReleaseStaticBytes(m_heldBytes);
    m_heldBytes = 0;
    m_fileName.clear();
    m_bytesPerSecond = 0;
    return 0;
}

int CWaveStaticSound::Play() {
    m_pauseCount = 0;
    m_buffer->SetCurrentPosition(0);
    if (m_buffer->GetStatus() == BUFFER_PLAYING) {
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    if (m_buffer->Play(m_loop) == 0) {
        return 0;
    }
    if (m_buffer->GetStatus() == BUFFER_LOST) {
        return Restore();
    }
    ErrorOut("CWaveStaticSound::Play GetBuffer()->Play()に失敗！");
    return 1;
}

int CWaveStaticSound::Stop() {
    if (!IsPlaying()) {
        return 0;
    }
    int result = m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
    return result;
}

bool CWaveStaticSound::IsPlaying() {
    return m_buffer->GetStatus() == BUFFER_PLAYING;
}

int CWaveStaticSound::Pause() {
    return PauseBuffer(*m_buffer, m_pauseCount);
}

int CWaveStaticSound::Resume() {
    return ResumeBuffer(*m_buffer, m_pauseCount, m_loop);
}

int CWaveStaticSound::SetPosition(int ms) {
    if (m_bytesPerSecond == 0 || ms < 0) {
        return -1;
    }
    return m_buffer->SetCurrentPosition(
        static_cast<uint32_t>(uint64_t(ms) * m_bytesPerSecond / 1000));
}

int CWaveStaticSound::GetCurrentPos() {
    uint32_t play = 0;
    if (m_buffer->GetCurrentPosition(&play, nullptr) != 0) {
        return -1;
    }
    return BytesToMs(play, m_bytesPerSecond);
}

int CWaveStaticSound::GetVolume() {
    int32_t volume = 0;
    if (m_buffer->GetVolume(&volume) != 0) {
        ErrorOut("CWaveStaticSound::GetVolumeに失敗");
        return 0;
    }
    return volume;
}

int CWaveStaticSound::GetPan() {
    int32_t pan = 0;
    if (m_buffer->GetPan(&pan) != 0) {
        ErrorOut("CWaveStaticSound::GetPanに失敗");
        return 0;
    }
    return pan;
}

int CWaveStaticSound::Restore() {
    if (m_buffer->GetStatus() != BUFFER_LOST) {
        return 0;
    }
    m_buffer->Restore();
    if (m_fileName.empty()) {
        return 0;
    }
    std::string name = m_fileName;
    return Load(name);
}

int CWaveStaticSound::CheckData(const std::string& fileName, const uint8_t* data, uint32_t size) {
    CWaveStreamFactory factory;
    COwningPtr<CAudioStream> stream = factory.OpenAs(CDataFile::MemoryBlockName(data, size),
                                                     CWaveStreamFactory::ExtensionOf(fileName));
    const WAVEFORMATEX* format = stream->GetFormat();
    if (!format || !IsBufferFormat(*format)) {
        return SOUND_DATA_UNREADABLE;
    }
    // One block of samples is something to play; what a sound decodes to past it is cut to
    // the bound when it loads, never refused.
    uint8_t first[64];
    const uint32_t block = std::min<uint32_t>(format->nBlockAlign, sizeof first);
    return stream->Read(first, block) == static_cast<int>(block) ? SOUND_DATA_PLAYABLE
                                                                 : SOUND_DATA_SILENT;
}
