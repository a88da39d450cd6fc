/*
 * Plays a stream sound through a looping ring buffer three seconds of bytes long. Play builds the
 * ring, fills it 21/8 seconds ahead, starts it and starts a worker thread. On each pass the worker
 * counts how far the play cursor moved, then refills the ring behind it from the stream in pieces
 * of at least half a second. When a non-looping stream ends, the worker silences the rest of the
 * ring, waits until every written byte has played and stops the buffer. m_lock guards the state
 * both threads touch; callers that wait for the worker release it first through JoinWorker.
 */
#include "sound/WaveStreamSound.h"

#include <algorithm>
#include <cstring>

#include "engine/ErrorOutput.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStreamFactory.h"

namespace {

// How long the worker waits when the ring has no room worth filling.
constexpr int kPollMs = 20;

}  // namespace

CWaveStreamSound::CWaveStreamSound(CWaveOutput* output)
    : m_buffer(new CNullSoundBuffer), m_output(output) {
    m_output->RegisterSound(this);
}

CWaveStreamSound::~CWaveStreamSound() {
    Close();
    m_thread.Stop();
    m_output->UnregisterSound(this);
}

uint32_t CWaveStreamSound::BlockAlign() {
    const WAVEFORMATEX* format = m_stream.IsNull() ? nullptr : m_stream->GetFormat();
    // Falls back to 1 when there is no stream or no format, so the callers' `% BlockAlign()` never
    // divides by zero.
    return format && format->nBlockAlign ? format->nBlockAlign : 1;
}

CSoundBuffer* CWaveStreamSound::GetBuffer() {
    CCriticalLock lock(m_lock);
    return m_buffer.Get();
}

int CWaveStreamSound::GetPauseCount() {
    CCriticalLock lock(m_lock);
    return m_pauseCount;
}

void CWaveStreamSound::JoinWorker() {
    // If this thread holds m_lock, possibly entered several times, every entry is released before
    // the join and the same count is re-entered after it. Without this, the worker could block on
    // the lock and the join would wait forever.
    int entries = m_lock.IsLockedByCurrentThread() ? m_lock.LeaveAll() : 0;
    m_thread.Stop();
    m_lock.EnterTimes(entries);
}

int CWaveStreamSound::Load(const std::string& fileName) {
    // Copied before Close clears m_fileName, so a caller passing a reference to that very string
    // still loads its name.
    std::string name = fileName;
    Close();
    CCriticalLock lock(m_lock);
    m_fileName.clear();
    if (name.empty()) {
        return 0;
    }
    COwningPtr<CSoundSettings> settings = m_output->GetSettings();
    // The factory falls back to a null stream. If that stream has no format, m_bytesPerSecond
    // stays 0, and InitBuffer and SetPosition then refuse to work.
    m_stream = settings->GetStreamFactory()->Open(name);
    const WAVEFORMATEX* format = m_stream->GetFormat();
    m_bytesPerSecond = format ? format->nAvgBytesPerSec : 0;
    m_fileName = name;
    int64_t length = m_stream->GetLength();
    // Turns the length into bytes for wrapping m_played: 2000 ms at 44100 bytes/s gives 88200,
    // then trimmed to whole blocks.
    m_total = length > 0 ? static_cast<uint32_t>(length * m_bytesPerSecond / 1000) : 0;
    m_total -= m_total % BlockAlign();
    // Released because SetPosition calls Stop, which joins the worker.
    lock.Unlock();
    // Rewinds the stream and sets m_played; its result is ignored, so Load returns 0 even for a
    // stream with no rate.
    SetPosition(0);
    return 0;
}

int CWaveStreamSound::Close() {
    if (IsPlaying()) {
        Stop();
    }
    JoinWorker();
    CCriticalLock lock(m_lock);
    m_buffer.Reset(new CNullSoundBuffer);
    m_fileName.clear();
    return 0;
}

int CWaveStreamSound::InitBuffer() {
    CCriticalLock lock(m_lock);
    if (m_fileName.empty() || m_bytesPerSecond == 0) {
        ErrorOut("CWaveStreamSound::InitBuffer ファイルが読み込めてない");
        return 1;
    }
    const WAVEFORMATEX* format = m_stream->GetFormat();
    if (!format) {
        ErrorOut("CWaveStreamSound::InitBuffer GetStream()->GetFormat()==NULL");
        return 2;
    }
    // 44100 bytes/s gives a 132300-byte ring. GetNextSoundData and ThreadProc compute the same
    // size from m_bytesPerSecond, so all three must agree.
    const uint32_t ringSize = 3 * m_bytesPerSecond;
    COwningPtr<CSoundBuffer> buffer = m_output->CreateBuffer();
    if (buffer->Create(format, ringSize, true, m_output->GetSettings().GetRaw()) != 0) {
        ErrorOut("CWaveStreamSound::InitBuffer サウンドバッファの作成に失敗！");
        return 3;
    }
    m_buffer = buffer;
    // Every cursor and counter restarts at 0 because the new ring's play and write cursors start
    // there.
    m_lastWriteCursor = 0;
    m_writePosition = 0;
    m_deficit = 0;
    m_lastPlayCursor = 0;
    m_written = 0;
    m_consumed = 0;
    m_buffer->SetCurrentPosition(0);
    // The stored volume carries over to each new ring.
    m_buffer->SetVolume(m_volume);
    const uint32_t block = BlockAlign();
    // 44100 bytes/s gives 115762, trimmed to 115760 for 4-byte blocks. This leaves about 3/8 s of
    // the ring unwritten ahead of the first refill.
    uint32_t prefill = m_bytesPerSecond * 21 / 8;
    prefill -= prefill % block;
    void* part = nullptr;
    uint32_t partSize = 0;
    if (m_buffer->Lock(0, prefill, &part, &partSize, nullptr, nullptr) != 0) {
        ErrorOut("CWaveStreamSound::InitBuffer GetBuffer()->Lock()に失敗！");
        return 4;
    }
    // ReadStream returns UINT32_MAX on a reader error, which the check below catches as more than
    // partSize.
    uint32_t read = ReadStream(static_cast<uint8_t*>(part), partSize);
    if (read > partSize) {
        ErrorOut("CWaveStreamSound::InitBuffer GetStream()->Read()に失敗！");
        m_buffer->Unlock(part, partSize, nullptr, 0);
        return 5;
    }
    if (m_buffer->Unlock(part, partSize, nullptr, 0) != 0) {
        ErrorOut("CWaveStreamSound::InitBuffer GetBuffer()->Unlock()に失敗！");
        return 6;
    }
    m_writePosition += read;
    m_written += read;
    if (read < prefill) {
        // The shortfall is added to the next refill's size in GetNextSoundData, so the bytes that
        // could not be filled are asked for again.
        m_deficit = prefill - read;
    }
    return 0;
}

uint32_t CWaveStreamSound::ReadStream(uint8_t* destination, uint32_t bytes) {
    uint32_t done = 0;
    bool rewound = false;
    while (done < bytes) {
        int read = m_stream->Read(destination + done, bytes - done);
        // A negative count, or more than was asked for, is a reader fault; UINT32_MAX tells it
        // apart from any real count.
        if (read < 0 || static_cast<uint32_t>(read) > bytes - done) {
            return UINT32_MAX;
        }
        if (read == 0) {
            // A looping sound goes on from the start at once, so that the ring holds the
            // repeats back to back; a stream with nothing at its start ends all the same.
            if (!m_loop || rewound || m_stream->SetCurrentPos(0) != 0) {
                break;
            }
            rewound = true;
            continue;
        }
        rewound = false;
        done += static_cast<uint32_t>(read);
    }
    return done;
}

int CWaveStreamSound::Play() {
    if (IsPlaying()) {
        Stop();
    }
    {
        CCriticalLock lock(m_lock);
        m_pauseCount = 0;
    }
    if (InitBuffer() != 0) {
        Stop();
        return 1;
    }
    int played;
    {
        CCriticalLock lock(m_lock);
        played = m_buffer->Play(true);
    }
    if (played != 0) {
        ErrorOut("CWaveStreamSound::InitBuffer GetBuffer()->Play()に失敗！");
        Stop();
        return 2;
    }
    if (m_thread.Start() != 0) {
        ErrorOut("CWaveStreamSound::InitBuffer CreateThread()に失敗！");
        Stop();
        return 3;
    }
    return 0;
}

int CWaveStreamSound::Stop() {
    {
        CCriticalLock lock(m_lock);
        // Stop does nothing while the sound is paused.
        if (m_pauseCount != 0) {
            return 0;
        }
    }
    // The worker is joined before the buffer stops, so no refill runs against a stopped ring.
    JoinWorker();
    return StopBuffer();
}

int CWaveStreamSound::StopBuffer() {
    CCriticalLock lock(m_lock);
    int result = m_buffer->Stop();
    // Rewinds the ring, the stream and m_played together, so after a stop the position reads 0 and
    // the next Play starts from the beginning.
    m_buffer->SetCurrentPosition(0);
    if (!m_stream.IsNull()) {
        m_stream->SetCurrentPos(0);
    }
    m_played = 0;
    m_pauseCount = 0;
    return result;
}

bool CWaveStreamSound::IsPlaying() {
    CCriticalLock lock(m_lock);
    return m_buffer->GetStatus() == BUFFER_PLAYING;
}

int CWaveStreamSound::Pause() {
    CCriticalLock lock(m_lock);
    return PauseBuffer(*m_buffer, m_pauseCount);
}

int CWaveStreamSound::Resume() {
    CCriticalLock lock(m_lock);
    return ResumeBuffer(*m_buffer, m_pauseCount, true);
}

int CWaveStreamSound::SetLoop(bool loop) {
    CCriticalLock lock(m_lock);
    m_loop = loop;
    return 0;
}

bool CWaveStreamSound::GetLoop() {
    CCriticalLock lock(m_lock);
    return m_loop;
}

int CWaveStreamSound::SetPosition(int ms) {
    bool playing;
    {
        CCriticalLock lock(m_lock);
        if (m_bytesPerSecond == 0) {
            return 1;
        }
        // IsPlaying takes m_lock again; the lock is entered recursively here, as JoinWorker's
        // counts show.
        playing = IsPlaying();
    }
    // Called outside the lock because it joins the worker. It also rewinds the stream, which is
    // why the seek below comes after it.
    Stop();
    {
        CCriticalLock lock(m_lock);
        int length = m_stream->GetLength();
        // 90000 ms on a 60000 ms stream becomes 60000; a length of 0 or less forces 0.
        int clamped = std::clamp(ms, 0, length > 0 ? length : 0);
        m_stream->SetCurrentPos(clamped);
        uint64_t played = uint64_t(clamped) * m_bytesPerSecond / 1000;
        played -= played % BlockAlign();
        // 1500 ms at 176400 bytes/s gives 264600. Play keeps this value, since InitBuffer does not
        // touch m_played.
        m_played = static_cast<uint32_t>(played);
    }
    return playing ? Play() : 0;
}

int CWaveStreamSound::GetCurrentPos() {
    CCriticalLock lock(m_lock);
    return BytesToMs(m_played, m_bytesPerSecond);
}

int CWaveStreamSound::GetLength() {
    CCriticalLock lock(m_lock);
    return m_stream.IsNull() ? -1 : m_stream->GetLength();
}

int CWaveStreamSound::SetVolume(int volume) {
    CCriticalLock lock(m_lock);
    m_volume = volume;
    return m_buffer->SetVolume(volume);
}

int CWaveStreamSound::SetPan(int pan) {
    CCriticalLock lock(m_lock);
    m_pan = pan;
    return m_buffer->SetPan(pan);
}

std::string CWaveStreamSound::GetFileName() {
    CCriticalLock lock(m_lock);
    return m_fileName;
}

int CWaveStreamSound::Restore() {
    std::string name;
    {
        CCriticalLock lock(m_lock);
        // Only a lost buffer is rebuilt. Load brings the position back to 0, and the sound is not
        // played again here.
        if (m_fileName.empty() || m_buffer->GetStatus() != BUFFER_LOST) {
            return 0;
        }
        name = m_fileName;
    }
    // Without the lock: Stop waits for the worker, which needs it to finish its pass.
    Stop();
    Load(name);
    return 0;
}

int CWaveStreamSound::GetNextSoundData() {
    CCriticalLock lock(m_lock);
    uint32_t play = 0;
    uint32_t write = 0;
    m_buffer->GetCurrentPosition(&play, &write);
    const uint32_t size = 3 * m_bytesPerSecond;
    // An unmoved write cursor means nothing has been freed since the last pass.
    if (write == m_lastWriteCursor) {
        lock.Unlock();
        m_thread.Wait(kPollMs);
        return 0;
    }
    // The span freed since the last pass, taking the wrap into account: with a ring of 132300, a
    // last cursor of 130000 and a write cursor of 2000, this gives 4300.
    uint32_t n =
        write > m_lastWriteCursor ? write - m_lastWriteCursor : write + size - m_lastWriteCursor;
    n += m_deficit;
    // Refills come in pieces of at least half a second, the deficit included: 22050 bytes at 44100
    // bytes/s.
    if (n < m_bytesPerSecond / 2) {
        lock.Unlock();
        m_thread.Wait(kPollMs);
        return 0;
    }
    m_deficit = 0;
    // The piece is clipped so it never writes past the play cursor. With a ring of 132300,
    // m_writePosition 120000, n 20000 and play 5000, the wrapped 7700 exceeds 5000, so n becomes
    // 12300 + 5000 = 17300.
    if (m_writePosition + n > size) {
        if (n - (size - m_writePosition) > play) {
            n = (size - m_writePosition) + play;
        }
    } else if (m_writePosition < play && play < m_writePosition + n) {
        n = play - m_writePosition;
    }
    // Recorded even when n then rounds down to 0, so the next pass measures from here.
    m_lastWriteCursor = write;
    n -= n % BlockAlign();
    if (n == 0) {
        return 0;
    }
    m_scratch.resize(n);
    uint32_t read = ReadStream(m_scratch.data(), n);
    // Nothing read means the data has ended; ThreadProc takes 1 as the end of the stream.
    if (read == 0) {
        return 1;
    }
    if (read > n) {
        ErrorOut("CWaveStreamSound::GetNextSoundData GetStream()->Read()に失敗！");
        return 2;
    }
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstSize = 0;
    uint32_t secondSize = 0;
    if (m_buffer->Lock(m_writePosition, n, &first, &firstSize, &second, &secondSize) != 0) {
        ErrorOut("CWaveStreamSound::GetNextSoundData GetBuffer()->Lock()に失敗！");
        return 3;
    }
    // Lock may split the range at the ring's end into two parts. The bytes read are spread over
    // both, each copy bounded by its part's size.
    uint32_t head = std::min(read, firstSize);
    std::memcpy(first, m_scratch.data(), head);
    if (second && read > firstSize) {
        std::memcpy(second, m_scratch.data() + firstSize, std::min(read - firstSize, secondSize));
    }
    if (m_buffer->Unlock(first, firstSize, second, secondSize) != 0) {
        ErrorOut("CWaveStreamSound::GetNextSoundData GetBuffer()->Unlock()に失敗！");
        return 4;
    }
    // Only the bytes read advance the write position; a short read leaves its remainder as the
    // deficit for the next pass.
    m_writePosition = (m_writePosition + read) % size;
    m_written += read;
    if (read < n) {
        m_deficit = n - read;
    }
    return 0;
}

void CWaveStreamSound::AccountPlayed(uint32_t ringSize) {
    uint32_t play = 0;
    m_buffer->GetCurrentPosition(&play, nullptr);
    // With play 1000 after a last cursor of 132000 in a 132300 ring, moved is 1300. m_played wraps
    // at m_total, so a looping sound's position starts again: 88000 plus 1000 on a total of 88200
    // gives 800.
    uint32_t moved =
        play >= m_lastPlayCursor ? play - m_lastPlayCursor : play + ringSize - m_lastPlayCursor;
    m_lastPlayCursor = play;
    m_consumed += moved;
    m_played += moved;
    if (m_total != 0) {
        m_played %= m_total;
    }
}

bool CWaveStreamSound::IsWorkerRunning() {
    return m_workerRunning.load();
}

void CWaveStreamSound::ThreadProc() {
    m_workerRunning = true;
    // Clears the running flag on every way out of the loop.
    struct Finish {
        std::atomic<bool>& running;
        ~Finish() { running = false; }
    } finish{m_workerRunning};
    uint32_t ringSize;
    {
        CCriticalLock lock(m_lock);
        // Read once: the ring cannot be rebuilt under a running worker, since Play and Stop join
        // it first.
        ringSize = 3 * m_bytesPerSecond;
    }
    while (!m_thread.IsStopRequested()) {
        {
            CCriticalLock lock(m_lock);
            AccountPlayed(ringSize);
        }
        int result = GetNextSoundData();
        if (result == 0) {
            continue;
        }
        // Any other refill error stops the buffer at once.
        if (result != 1) {
            StopBuffer();
            return;
        }
        CCriticalLock lock(m_lock);
        if (!m_loop) {
            lock.Unlock();
            Drain(ringSize);
            return;
        }
        // A looping sound rewinds and keeps polling.
        m_stream->SetCurrentPos(0);
    }
}

void CWaveStreamSound::Drain(uint32_t ringSize) {
    {
        CCriticalLock lock(m_lock);
        AccountPlayed(ringSize);
        uint64_t unplayed = m_written > m_consumed ? m_written - m_consumed : 0;
        // With a 132300-byte ring and 50000 bytes still unheard, 82300 bytes of silence are
        // written from m_writePosition, so the looping ring plays silence rather than old data
        // once the last sample has played.
        uint32_t silence = ringSize - static_cast<uint32_t>(std::min<uint64_t>(unplayed, ringSize));
        if (silence > 0) {
            void* first = nullptr;
            void* second = nullptr;
            uint32_t firstSize = 0;
            uint32_t secondSize = 0;
            if (m_buffer->Lock(m_writePosition, silence, &first, &firstSize, &second,
                               &secondSize) != 0) {
                ErrorOut("CWaveStreamSound::ThreadProc GetBuffer()->Lock()に失敗！");
                lock.Unlock();
                StopBuffer();
                return;
            }
            // Silence of the format: 8-bit samples centre on 0x80.
            const WAVEFORMATEX* format = m_stream->GetFormat();
            uint8_t fill = platform::SilenceByte(format ? format->wBitsPerSample : 16);
            std::memset(first, fill, firstSize);
            if (second) {
                std::memset(second, fill, secondSize);
            }
            if (m_buffer->Unlock(first, firstSize, second, secondSize) != 0) {
                ErrorOut("CWaveStreamSound::ThreadProc GetBuffer()->Unlock()に失敗！");
                lock.Unlock();
                StopBuffer();
                return;
            }
        }
    }
    while (!m_thread.IsStopRequested()) {
        CCriticalLock lock(m_lock);
        uint32_t before = m_lastPlayCursor;
        AccountPlayed(ringSize);
        // Every written byte has played, so the buffer can stop.
        if (m_consumed >= m_written) {
            lock.Unlock();
            StopBuffer();
            return;
        }
        // The worker waits only when the cursor has not moved; otherwise it polls again at once.
        if (m_lastPlayCursor == before) {
            lock.Unlock();
            m_thread.Wait(kPollMs);
        }
    }
}
