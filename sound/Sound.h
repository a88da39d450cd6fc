#pragma once

#include <string>

// The values GetType answers.
enum SoundType {
    SOUND_NULL = 0,
    SOUND_MIDI_MCI = 1,
    SOUND_MIDI_DM = 2,
    SOUND_WAVE_STATIC = 3,
    SOUND_WAVE_STREAM = 4,
    SOUND_WAVE = 5,
};

// Every sound the program plays. Positions and lengths are milliseconds; volume and pan are
// hundredths of a decibel (volume 0 full, -10000 silent; pan -10000 left to 10000 right).
class CSound {
public:
    virtual int Open(const std::string& fileName) = 0;
    virtual int Close() = 0;
    virtual int Play() = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual int SetLoop(bool loop) = 0;
    virtual bool GetLoop() = 0;
    virtual int SetPosition(int ms) = 0;
    virtual int GetCurrentPos() = 0;
    virtual int GetLength() = 0;
    virtual int SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual int SetPan(int pan) = 0;
    virtual int GetPan() = 0;
    virtual int GetType() = 0;
    virtual std::string GetFileName() = 0;
    // ms into hours, minutes, seconds and milliseconds: 0, or -1 for a negative ms.
    virtual int MsToTime(int ms, int* hours, int* minutes, int* seconds, int* milliseconds);
    // The inverse; any negative input gives -1 and leaves out untouched.
    virtual int TimeToMs(int* out, int hours, int minutes, int seconds, int milliseconds);
    virtual ~CSound() = default;
};

// A sound that keeps a device buffer, which may be lost and then rebuilt.
class CBufferedSound : public CSound {
public:
    virtual int Restore() = 0;
};

// Stands in for a missing device or file: silent, and never fails.
class CNullSound : public CSound {
public:
    int Open(const std::string&) override { return 0; }
    int Close() override { return 0; }
    int Play() override { return 0; }
    int Pause() override { return 0; }
    int Resume() override { return 0; }
    int Stop() override { return 0; }
    bool IsPlaying() override { return false; }
    int SetLoop(bool loop) override {
        m_loop = loop;
        return 0;
    }
    bool GetLoop() override { return m_loop; }
    int SetPosition(int) override { return -1; }
    int GetCurrentPos() override { return -1; }
    int GetLength() override { return -1; }
    int SetVolume(int) override { return -1; }
    int GetVolume() override { return -10000; }
    int SetPan(int) override { return -1; }
    int GetPan() override { return 0; }
    int GetType() override { return SOUND_NULL; }
    std::string GetFileName() override { return std::string(); }

private:
    bool m_loop = false;
};
