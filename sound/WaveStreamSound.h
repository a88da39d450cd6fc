#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/OwningPtr.h"
#include "engine/thread/Lock.h"
#include "engine/thread/WorkerThread.h"
#include "sound/AudioStream.h"
#include "sound/Sound.h"
#include "sound/SoundBuffer.h"

class CWaveOutput;

// A wave sound decoded while it plays: a three-second ring buffer that a worker thread
// refills from the stream. The lock guards everything the two threads share.
//
// The thread is a member rather than a base: the thread's Stop and the sound's Stop share one
// signature, and as bases one override would serve both (the thread's Start would then stop
// the sound it is starting).
class CWaveStreamSound : public CBufferedSound {
public:
    explicit CWaveStreamSound(CWaveOutput* output);
    ~CWaveStreamSound() override;

    int Open(const std::string& fileName) override { return Load(fileName); }
    // 0, also when no reader takes the file (the sound then cannot play).
    int Load(const std::string& fileName);
    int Close() override;
    // 0; 1 ring not built; 2 buffer refused to play; 3 worker thread not started.
    int Play() override;
    int Pause() override;
    int Resume() override;
    int Stop() override;
    bool IsPlaying() override;
    int SetLoop(bool loop) override;
    bool GetLoop() override;
    int SetPosition(int ms) override;
    int GetCurrentPos() override;
    int GetLength() override;
    int SetVolume(int volume) override;
    int GetVolume() override { return m_volume; }
    int SetPan(int pan) override;
    int GetPan() override { return m_pan; }
    int GetType() override { return SOUND_WAVE_STREAM; }
    std::string GetFileName() override;
    int Restore() override;

    // 0; 1 nothing loaded; 2 no format; 3 buffer not made; 4 lock; 5 read; 6 unlock.
    int InitBuffer();
    int StopBuffer();
    // One refill: 0 done or nothing to do; 1 end of the data; 2 read; 3 lock; 4 unlock.
    int GetNextSoundData();

    CSoundBuffer* GetBuffer();
    int GetPauseCount();
    // True while the worker thread runs.
    bool IsWorkerRunning();

    // The worker thread's body.
    void ThreadProc();

private:
    class CRefillThread : public CWorkerThread {
    public:
        explicit CRefillThread(CWaveStreamSound& sound) : m_sound(sound) {}
        ~CRefillThread() override { Stop(); }

    protected:
        void ThreadMain() override { m_sound.ThreadProc(); }

    private:
        CWaveStreamSound& m_sound;
    };

    // Ends the worker thread without holding the lock, so that its pass can finish.
    void JoinWorker();
    // Counts the play cursor's movement since the last poll; the lock is held.
    void AccountPlayed(uint32_t ringSize);
    // Reads n bytes, going round to the start of a looping stream; the lock is held.
    uint32_t ReadStream(uint8_t* destination, uint32_t bytes);
    // Silences the ring behind the last data and waits for the play cursor to get there.
    void Drain(uint32_t ringSize);
    uint32_t BlockAlign();

    COwningPtr<CSoundBuffer> m_buffer;
    COwningPtr<CAudioStream> m_stream;
    CCriticalSection m_lock;
    CWaveOutput* m_output;
    uint32_t m_played = 0;
    uint32_t m_lastWriteCursor = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_deficit = 0;
    uint32_t m_lastPlayCursor = 0;
    std::string m_fileName;
    int m_pauseCount = 0;
    bool m_loop = false;
    uint32_t m_bytesPerSecond = 0;
    uint32_t m_total = 0;
    int m_volume = 0;
    int m_pan = 0;
    // Bytes of data written into the ring and bytes played since the ring was built: their
    // difference is what is still to be heard.
    uint64_t m_written = 0;
    uint64_t m_consumed = 0;
    std::vector<uint8_t> m_scratch;
    std::atomic<bool> m_workerRunning{false};
    // Last: it joins its thread before the fields above go.
    CRefillThread m_thread{*this};
};
