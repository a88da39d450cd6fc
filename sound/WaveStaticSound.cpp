#include "sound/WaveStaticSound.h"

#include <cstring>

#include "engine/ErrorOutput.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStreamFactory.h"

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
    COwningPtr<CSoundSettings> settings = m_output->GetSettings();
    COwningPtr<CAudioStream> stream = settings->GetStreamFactory()->Open(name);
    const WAVEFORMATEX* format = stream->GetFormat();
    if (!format) {
        return 0;
    }
    uint64_t size = uint64_t(stream->GetLength() < 0 ? 0 : stream->GetLength()) *
                    format->nAvgBytesPerSec / 1000;
    // Whole blocks only: a partial frame at the end would shift every later mix.
    if (format->nBlockAlign) {
        size -= size % format->nBlockAlign;
    }
    COwningPtr<CSoundBuffer> buffer = m_output->CreateBuffer();
    if (size == 0 || size > UINT32_MAX ||
        buffer->Create(format, static_cast<uint32_t>(size), false, settings.GetRaw()) != 0) {
        ErrorOut("CWaveStaticSound::Load サウンドバッファの作成に失敗！");
        m_buffer.Reset(new CNullSoundBuffer);
        return 1;
    }
    m_buffer = buffer;
    void* part = nullptr;
    uint32_t partSize = 0;
    if (m_buffer->Lock(0, static_cast<uint32_t>(size), &part, &partSize, nullptr, nullptr) != 0) {
        ErrorOut("CWaveStaticSound::Load GetBuffer()->Lock()に失敗！");
        return 2;
    }
    int read = stream->Read(part, partSize);
    if (static_cast<uint32_t>(read) > partSize) {
        ErrorOut("CWaveStaticSound::Load stream->Read()に失敗！");
        m_buffer->Unlock(part, partSize, nullptr, 0);
        return 3;
    }
    // A stream that ends early leaves silence, not whatever the buffer held.
    std::memset(static_cast<uint8_t*>(part) + read, platform::SilenceByte(format->wBitsPerSample),
                partSize - static_cast<uint32_t>(read));
    if (m_buffer->Unlock(part, partSize, nullptr, 0) != 0) {
        ErrorOut("CWaveStaticSound::Load GetBuffer()->Unlock()に失敗！");
        return 4;
    }
    WAVEFORMATEX bufferFormat{};
    m_bytesPerSecond = m_buffer->GetFormat(&bufferFormat) == 0 ? bufferFormat.nAvgBytesPerSec : 0;
    m_fileName = name;
    m_length = m_bytesPerSecond ? static_cast<int>(size * 1000 / m_bytesPerSecond) : 0;
    return 0;
}

int CWaveStaticSound::Close() {
    if (IsPlaying()) {
        Stop();
    }
    m_buffer.Reset(new CNullSoundBuffer);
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
