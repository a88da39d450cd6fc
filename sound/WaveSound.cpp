/*
 * Forwards every call to one inner static or streaming sound; SetStreaming rebuilds the inner
 * sound of the other kind and replays the old one's state onto it.
 */
#include "sound/WaveSound.h"

#include "sound/WaveStaticSound.h"
#include "sound/WaveStreamSound.h"

// Every wave sound starts static, matching m_streaming false.
CWaveSound::CWaveSound(CWaveOutput* output)
    : m_inner(new CWaveStaticSound(output)), m_output(output) {}

CWaveSound::~CWaveSound() = default;

void CWaveSound::SetStreaming(bool streaming) {
    if (streaming == m_streaming) {
        return;
    }
    m_streaming = streaming;
    std::string name = m_inner->GetFileName();
    bool loop = m_inner->GetLoop();
    int volume = m_inner->GetVolume();
    bool playing = m_inner->IsPlaying();
    m_inner->Close();
    if (streaming) {
        m_inner.Reset(new CWaveStreamSound(m_output));
    } else {
        m_inner.Reset(new CWaveStaticSound(m_output));
    }
    m_inner->SetLoop(loop);
    m_inner->Open(name);
    if (playing) {
        m_inner->Play();
    }
    m_inner->SetVolume(volume);
}

int CWaveSound::Stop() {
    // Saved so the volume after a stop is what it was before.
    m_savedVolume = m_inner->GetVolume();
    m_inner->Stop();
    m_inner->SetVolume(m_savedVolume);
    return 0;
}
