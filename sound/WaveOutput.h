#pragma once

#include <cstdint>
#include <list>

#include "engine/OwningPtr.h"
#include "engine/app/WindowHook.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundSettings.h"

class CSound;
class CDirectSound;

// Where wave sounds get their buffers; keeps the static sounds to restore on activation.
class CWaveOutput {
public:
    CWaveOutput();
    virtual ~CWaveOutput();
    virtual int IsAvailable() = 0;
    // A new buffer, not yet created; never empty.
    virtual COwningPtr<CSoundBuffer> CreateBuffer() = 0;
    virtual COwningPtr<CSoundSettings> GetSettings() { return m_settings; }
    virtual void SetSettings(const COwningPtr<CSoundSettings>& settings) { m_settings = settings; }
    virtual std::list<CSound*>& GetSoundList() { return m_sounds; }
    // 0; 1 refused (only static wave sounds are kept).
    virtual int RegisterSound(CSound* sound);
    // 0; 1 not registered.
    virtual int UnregisterSound(CSound* sound);

    // What the decoded samples of the static sounds of one output may hold together: the
    // sound list's effects, which the build ships at some 2.4 MB. A sound is decoded no further
    // than the room left and refused once it goes past it, so that a set of many sounds cannot
    // grow without end. What a sound decoded and does not keep spends the room it took: once a
    // sound is refused for the room, no later one is decoded at all. So the decoding of one
    // output's static sounds, kept and refused together, stays within the bound, and so does
    // the time it takes (some 1.5 s in the dearest codec taken, broken MPEG layer I frames:
    // bench/sound/SoundListBench).
    static constexpr uint64_t kMaxStaticBytes = uint64_t{32} << 20;
    uint64_t GetStaticBytes() const { return m_staticBytes; }
    // What is left of the bound: neither held nor spent.
    uint64_t GetStaticRoom() const { return kMaxStaticBytes - m_staticBytes - m_spentBytes; }
    // Takes room for a sound's samples: false, and nothing taken, past the room.
    bool ReserveStaticBytes(uint64_t bytes);
    void ReleaseStaticBytes(uint64_t bytes);
    // Bytes a sound decoded and did not keep: they take room for as long as the output lives.
    void SpendStaticBytes(uint64_t bytes);
    // Every byte the static sounds of this output decoded, kept and refused together.
    uint64_t GetDecodedBytes() const { return m_decodedBytes; }
    void CountDecodedBytes(uint64_t bytes) { m_decodedBytes += bytes; }

protected:
    std::list<CSound*> m_sounds;
    uint64_t m_staticBytes = 0;
    uint64_t m_spentBytes = 0;
    uint64_t m_decodedBytes = 0;
    COwningPtr<CSoundSettings> m_settings;
};

class CWaveOutputDirectSound : public CWaveOutput, public CWindowHook {
public:
    // A null device is a programming error (CException).
    explicit CWaveOutputDirectSound(CDirectSound* device);
    ~CWaveOutputDirectSound() override;

    int IsAvailable() override { return 1; }
    COwningPtr<CSoundBuffer> CreateBuffer() override { return CreateSecondaryBuffer(); }
    // Rate index 0..3 (11025 Hz steps), bits index 0..1 (8, 16), stereo: 0 applied or
    // unchanged; 1 priority level refused; 2 format refused; 3 no device or applied after
    // restoring the registered sounds.
    virtual int SetPrimaryFormat(int rateIndex, int bitsIndex, bool stereo);
    virtual COwningPtr<CSoundBuffer> CreateSecondaryBuffer();
    // Restores the registered sounds when the application becomes active; always 0.
    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;

private:
    void RestoreAll();

    CDirectSound* m_device;
    COwningPtr<CSoundBuffer> m_primary;
    int m_formatCode = -1;
};
