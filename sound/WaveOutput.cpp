/*
 * Keeps the static wave sounds and a byte budget for their samples; the DirectSound output owns
 * the primary buffer, hooks the app manager for its lifetime, and restores every listed sound
 * after a format change or on activation.
 */
#include "sound/WaveOutput.h"

#include <algorithm>

#include "engine/Exception.h"
#include "engine/app/AppManager.h"
#include "sound/DirectSound.h"
#include "sound/Sound.h"

CWaveOutput::CWaveOutput() : m_settings(new CSoundSettings) {}

CWaveOutput::~CWaveOutput() = default;

// Only static wave sounds are listed; registering one twice lists it twice.
int CWaveOutput::RegisterSound(CSound* sound) {
    if (!sound || sound->GetType() != SOUND_WAVE_STATIC) {
        return 1;
    }
    m_sounds.push_back(sound);
    return 0;
}

int CWaveOutput::UnregisterSound(CSound* sound) {
    auto found = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (found == m_sounds.end()) {
        return 1;
    }
    m_sounds.erase(found);
    return 0;
}

// With 30 MB held and 1 MB spent, a 2 MB request fails and a 1 MB one fits, so held plus spent
// never pass kMaxStaticBytes.
bool CWaveOutput::ReserveStaticBytes(uint64_t bytes) {
    if (bytes > GetStaticRoom()) {
        return false;
    }
    m_staticBytes += bytes;
    return true;
}

void CWaveOutput::ReleaseStaticBytes(uint64_t bytes) {
    m_staticBytes -= std::min(bytes, m_staticBytes);
}

// Clamped to the room, so GetStaticRoom cannot wrap; spent bytes are never given back.
void CWaveOutput::SpendStaticBytes(uint64_t bytes) {
    m_spentBytes += std::min(bytes, GetStaticRoom());
}

CWaveOutputDirectSound::CWaveOutputDirectSound(CDirectSound* device) : m_device(device) {
    if (!device) {
        throw CRuntimeException(
            "引数がNULLなのでCWaveOutputDirectSoundのコンストラクトが出来ません");
    }
    m_primary.Reset(new CPrimarySoundBuffer(device));
    CAppManager::Instance()->AddHook(this);
}

CWaveOutputDirectSound::~CWaveOutputDirectSound() {
    CAppManager::Instance()->RemoveHook(this);
    m_primary.Release();
    m_settings.Release();
    m_sounds.clear();
}

int CWaveOutputDirectSound::SetPrimaryFormat(int rateIndex, int bitsIndex, bool stereo) {
    // Rate 2, bits 1, stereo packs to 1 + 2*(1 + 2*2) = 11; the same request again returns 0
    // without touching the device.
    int code = (stereo ? 1 : 0) + 2 * (bitsIndex + 2 * rateIndex);
    if (code == m_formatCode) {
        return 0;
    }
    if (m_device->GetStatus() != 0) {
        return 3;
    }
    if (m_device->SetCooperativeLevel(DSSCL_PRIORITY) != 0) {
        return 1;
    }
    // -1 means no format was set yet, so the primary buffer is created before its first SetFormat.
    if (m_formatCode == -1) {
        m_primary->Create(nullptr, 0, false, nullptr);
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = stereo ? 2 : 1;
    format.nSamplesPerSec = 11025u * static_cast<uint32_t>(rateIndex + 1);
    format.wBitsPerSample = static_cast<uint16_t>(8 * (bitsIndex + 1));
    format.nBlockAlign = static_cast<uint16_t>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (m_primary->SetFormat(&format) != 0) {
        return 2;
    }
    // Stored only after SetFormat succeeds, so a refused format is tried again on the next call.
    m_formatCode = code;
    RestoreAll();
    return 3;
}

COwningPtr<CSoundBuffer> CWaveOutputDirectSound::CreateSecondaryBuffer() {
    if (m_device->GetStatus() != 0) {
        return COwningPtr<CSoundBuffer>(new CNullSoundBuffer);
    }
    return COwningPtr<CSoundBuffer>(new CSecondarySoundBuffer(m_device));
}

intptr_t CWaveOutputDirectSound::OnMessage(HWND, unsigned msg, uintptr_t wparam, intptr_t) {
    if (msg == WM_ACTIVATEAPP && wparam != 0) {
        RestoreAll();
    }
    return 0;
}

void CWaveOutputDirectSound::RestoreAll() {
    // A restore may not change the list, but a copy keeps the walk safe if it does.
    std::list<CSound*> sounds = m_sounds;
    for (CSound* sound : sounds) {
        // The cast rests on RegisterSound admitting only SOUND_WAVE_STATIC sounds.
        static_cast<CBufferedSound*>(sound)->Restore();
    }
}
