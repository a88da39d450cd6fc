#pragma once

#include "engine/OwningPtr.h"
#include "sound/Sound.h"

class CWaveOutput;

// Every wave sound the provider hands out: forwards to a static or a streaming inner sound
// and can switch between them.
class CWaveSound : public CBufferedSound {
public:
    explicit CWaveSound(CWaveOutput* output);
    ~CWaveSound() override;

    // Carries the file name, loop flag, volume and playing state over to the new inner sound;
    // pan, position and a pause are not carried.
    void SetStreaming(bool streaming);

    int Open(const std::string& fileName) override { return m_inner->Open(fileName); }
    int Close() override { return m_inner->Close(); }
    int Play() override { return m_inner->Play(); }
    int Pause() override { return m_inner->Pause(); }
    int Resume() override { return m_inner->Resume(); }
    // Keeps the volume across the stop; always 0.
    int Stop() override;
    bool IsPlaying() override { return m_inner->IsPlaying(); }
    int SetLoop(bool loop) override { return m_inner->SetLoop(loop); }
    bool GetLoop() override { return m_inner->GetLoop(); }
    int SetPosition(int ms) override { return m_inner->SetPosition(ms); }
    int GetCurrentPos() override { return m_inner->GetCurrentPos(); }
    int GetLength() override { return m_inner->GetLength(); }
    int SetVolume(int volume) override { return m_inner->SetVolume(volume); }
    int GetVolume() override { return m_inner->GetVolume(); }
    int SetPan(int pan) override { return m_inner->SetPan(pan); }
    int GetPan() override { return m_inner->GetPan(); }
    int GetType() override { return SOUND_WAVE; }
    std::string GetFileName() override { return m_inner->GetFileName(); }
    int Restore() override { return m_inner->Restore(); }

    CBufferedSound* GetInner() { return m_inner.Get(); }

private:
    COwningPtr<CBufferedSound> m_inner;
    CWaveOutput* m_output;
    int m_savedVolume = 0;
    bool m_streaming = false;
};
