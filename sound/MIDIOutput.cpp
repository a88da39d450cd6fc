/*
 * Two MIDI outputs. CMIDIOutputDM forwards every call to a sequence chosen once when it is built:
 * a player on the shared CDirectMusic performance, registered there for the master volume, or a
 * null sequence. CMIDIOutputMCI keeps the file's bytes and takes its own mixer reference and
 * player at the first Play. It learns of a play's end through a message posted to the application
 * window and handled by its window hook. Both count pauses: a Stop while playing sets the count to
 * 1, further Stops raise it, and Resume lowers it and restarts only when it reaches 0.
 */
#include "sound/MIDIOutput.h"

#include <algorithm>
#include <atomic>

#include "data/DataFile.h"
#include "engine/ErrorOutput.h"
#include "engine/app/AppManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"
#include "platform/video/SystemWindow.h"
#include "sound/DirectSound.h"
#include "sound/SoundProvider.h"

bool IsMidiOutAvailable() {
    return CSoundProvider::IsMidiOutAvailable();
}

// The loop flag lives in the output and is passed to each call that starts a play.
class CMIDIOutputDM::Sequence {
public:
    virtual ~Sequence() = default;
    virtual int Open(const std::string& fileName) = 0;
    virtual int Close() = 0;
    virtual int Play(bool loop) = 0;
    virtual int Stop() = 0;
    virtual int Resume(bool loop) = 0;
    virtual bool IsPlaying() = 0;
    virtual int SetPosition(int ms, bool loop) = 0;
    virtual int GetCurrentPos() = 0;
    virtual int GetLength() = 0;
    virtual int SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual std::string GetFileName() = 0;
    virtual int GetPauseCount() const = 0;
};

namespace {

// Without DirectMusic: no device to ask, so -1 from everything.
class NullSequence : public CMIDIOutputDM::Sequence {
public:
    int Open(const std::string&) override { return -1; }
    int Close() override { return 0; }
    int Play(bool) override { return -1; }
    int Stop() override { return -1; }
    int Resume(bool) override { return -1; }
    bool IsPlaying() override { return false; }
    int SetPosition(int, bool) override { return -1; }
    int GetCurrentPos() override { return -1; }
    int GetLength() override { return -1; }
    int SetVolume(int) override { return -1; }
    int GetVolume() override { return -1; }
    std::string GetFileName() override { return std::string(); }
    int GetPauseCount() const override { return 0; }
};

// The sequence as a player on the shared performance.
class PerformanceSequence : public CMIDIOutputDM::Sequence {
public:
    explicit PerformanceSequence(CDirectMusic* music) : m_music(music) {}
    int Open(const std::string& fileName) override;
    int Close() override;
    int Play(bool loop) override;
    int Stop() override;
    int Resume(bool loop) override;
    bool IsPlaying() override { return m_segment && m_segment->IsPlaying(); }
    int SetPosition(int ms, bool loop) override;
    int GetCurrentPos() override;
    int GetLength() override;
    int SetVolume(int volume) override;
    int GetVolume() override { return m_music ? m_music->GetMasterVolume() : 0; }
    std::string GetFileName() override { return m_file.GetName(); }
    int GetPauseCount() const override { return m_pauseCount; }

private:
    CDataFile m_file;
    // The millisecond position from which Resume restarts the play.
    int m_seekPoint = 0;
    int m_pauseCount = 0;
    std::unique_ptr<platform::MidiPlayer> m_segment;
    CDirectMusic* m_music;
};

int PerformanceSequence::Open(const std::string& fileName) {
    Close();
    if (m_file.Read(fileName) != 0) {
        ErrorOut("CMIDIOutputDM::Openで読み込むファイルが無い %s", fileName.c_str());
        return 1;
    }
    auto player = std::make_unique<platform::MidiPlayer>();
    if (!m_music || m_music->GetStatus() != 0 ||
        player->Open(m_music->GetMixer()) != platform::MIDI_PLAYER_OK) {
        return 2;
    }
    if (player->Load(m_file.GetData(), m_file.GetSize()) != platform::MIDI_PLAYER_OK) {
        return 3;
    }
    m_segment = std::move(player);
    // The performance keeps a raw pointer; Close removes it before the player is destroyed.
    m_music->AddPlayer(m_segment.get());
    return 0;
}

int PerformanceSequence::Close() {
    m_file.Close();
    Stop();
    if (m_segment) {
        // m_segment is set only when Open saw a non-null m_music, so no null test is needed here.
        m_music->RemovePlayer(m_segment.get());
        m_segment.reset();
    }
    return 0;
}

int PerformanceSequence::Play(bool loop) {
    if (!m_segment) {
        return -2;
    }
    // Zeroing the count first keeps Stop from raising it; Stop may set it to 1 again, hence the
    // second reset.
    m_pauseCount = 0;
    Stop();
    m_pauseCount = 0;
    m_seekPoint = 0;
    return m_segment->Play(0, loop) == platform::MIDI_PLAYER_OK ? 0 : 1;
}

// For example, while playing, Stop sets the count to 1 and saves the position; a second Stop makes
// it 2. The first Resume lowers it to 1 and returns, and the second plays from the saved point.
// When the count is 0 and nothing plays, the count stays 0.
int PerformanceSequence::Stop() {
    if (m_pauseCount > 0) {
        ++m_pauseCount;
    }
    if (IsPlaying()) {
        m_pauseCount = 1;
        m_seekPoint = static_cast<int>(m_segment->GetPositionMs());
    }
    // Whatever its state: a play that ended may still sound its release, or a held note.
    if (m_segment) {
        m_segment->Stop();
    }
    return 0;
}

int PerformanceSequence::Resume(bool loop) {
    if (!m_segment) {
        return -2;
    }
    if (m_pauseCount == 0) {
        return 0;
    }
    // Also returns while a play is still running, with the count already at 0.
    if (--m_pauseCount > 0 || IsPlaying()) {
        return 0;
    }
    // At count 0 with nothing playing, this Stop leaves the count alone and only silences a
    // sounding release.
    Stop();
    if (m_segment->Play(static_cast<uint32_t>(m_seekPoint), loop) != platform::MIDI_PLAYER_OK) {
        return 1;
    }
    m_pauseCount = 0;
    return 0;
}

int PerformanceSequence::SetPosition(int ms, bool loop) {
    if (!m_segment) {
        return -1;
    }
    int length = GetLength();
    if (length <= 0) {
        return -2;
    }
    // When playing, Stop pauses and Resume replays from the clamped point (70000 ms on a 60000 ms
    // sequence gives 60000). When paused twice, the count goes to 3 and back to 2, so the sequence
    // stays paused with the new point.
    Stop();
    m_seekPoint = std::clamp(ms, 0, length);
    Resume(loop);
    return 0;
}

int PerformanceSequence::GetCurrentPos() {
    if (!IsPlaying()) {
        return -2;
    }
    return static_cast<int>(m_segment->GetPositionMs());
}

int PerformanceSequence::GetLength() {
    if (!m_segment) {
        return -2;
    }
    return static_cast<int>(m_segment->GetLengthMs());
}

// Changes the volume of every sequence on the performance, not just this one.
int PerformanceSequence::SetVolume(int volume) {
    if (m_music) {
        m_music->SetMasterVolume(volume);
    }
    return 0;
}

}  // namespace

CMIDIOutputDM::CMIDIOutputDM(CDirectMusic* music) {
    if (CSoundProvider::IsDirectMusicAvailable()) {
        m_sequence = std::make_unique<PerformanceSequence>(music);
    } else {
        m_sequence = std::make_unique<NullSequence>();
    }
}

CMIDIOutputDM::~CMIDIOutputDM() {
    Close();
}

int CMIDIOutputDM::Open(const std::string& fileName) {
    return m_sequence->Open(fileName);
}

int CMIDIOutputDM::Close() {
    return m_sequence->Close();
}

int CMIDIOutputDM::Play() {
    return m_sequence->Play(m_loop);
}

int CMIDIOutputDM::Stop() {
    return m_sequence->Stop();
}

int CMIDIOutputDM::Resume() {
    return m_sequence->Resume(m_loop);
}

bool CMIDIOutputDM::IsPlaying() {
    return m_sequence->IsPlaying();
}

int CMIDIOutputDM::SetPosition(int ms) {
    return m_sequence->SetPosition(ms, m_loop);
}

int CMIDIOutputDM::GetCurrentPos() {
    return m_sequence->GetCurrentPos();
}

int CMIDIOutputDM::GetLength() {
    return m_sequence->GetLength();
}

int CMIDIOutputDM::SetVolume(int volume) {
    return m_sequence->SetVolume(volume);
}

int CMIDIOutputDM::GetVolume() {
    return m_sequence->GetVolume();
}

std::string CMIDIOutputDM::GetFileName() {
    return m_sequence->GetFileName();
}

int CMIDIOutputDM::GetPauseCount() const {
    return m_sequence->GetPauseCount();
}

namespace {

// Device ids start at 1 and are never reused, so -1 can mean no device and a stale end message
// never matches a newer device.
std::atomic<int> g_nextDevice{1};

}  // namespace

// The window is captured here, and the hook stays registered until the destructor has closed the
// device.
CMIDIOutputMCI::CMIDIOutputMCI() : m_window(CAppManager::Instance()->GetHWnd()) {
    CAppManager::Instance()->AddHook(this);
}

CMIDIOutputMCI::~CMIDIOutputMCI() {
    Close();
    CAppManager::Instance()->RemoveHook(this);
}

// Only reads the bytes; the player and mixer are taken later, by OpenDevice.
int CMIDIOutputMCI::Open(const std::string& fileName) {
    Close();
    CDataFile file;
    if (file.ReadToVector(fileName, m_data) != 0) {
        ErrorOut("CMIDIOutputMCI::Openで読み込むファイルが無い %s", fileName.c_str());
        return 1;
    }
    m_fileName = file.GetName();
    return 0;
}

int CMIDIOutputMCI::OpenDevice() {
    if (m_device != -1) {
        return 0;
    }
    auto player = std::make_unique<platform::MidiPlayer>();
    std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
    // The mixer is released only when it was acquired, keeping each acquire paired with one
    // release.
    if (!mixer || player->Open(mixer) != platform::MIDI_PLAYER_OK ||
        player->Load(m_data.data(), m_data.size()) != platform::MIDI_PLAYER_OK) {
        player.reset();
        if (mixer) {
            platform::ReleaseAudioMixer();
        }
        ErrorOut("CMIDIOutput::MIDIデバイスがオープンできない。");
        return 1;
    }
    m_device = g_nextDevice.fetch_add(1);
    HWND window = m_window;
    int device = m_device;
    // Runs on the render thread: it only posts, the hook does the rest on this thread.
    player->SetEndHandler([window, device] {
        if (window) {
            window->Post(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device);
        }
    });
    m_mixer = std::move(mixer);
    m_player = std::move(player);
    return 0;
}

int CMIDIOutputMCI::Close() {
    // The data is cleared even when no device was taken.
    m_data.clear();
    m_fileName.clear();
    if (m_device == -1) {
        return 0;
    }
    if (m_playing) {
        Stop();
    }
    m_player.reset();
    m_mixer.reset();
    platform::ReleaseAudioMixer();
    m_device = -1;
    m_savedPosition = 0;
    return 0;
}

int CMIDIOutputMCI::Play() {
    m_pauseCount = 0;
    if (OpenDevice() != 0) {
        return 1;
    }
    Stop();
    m_pauseCount = 0;
    // Plays without looping: the loop is made by OnMessage calling Play again at the end.
    if (m_player->Play(0, false) != platform::MIDI_PLAYER_OK) {
        return 2;
    }
    m_playing = true;
    return 0;
}

int CMIDIOutputMCI::Stop() {
    if (!RecordStop()) {
        return 1;
    }
    // Whatever its state: a play that ended may still sound its release, or a held note.
    m_player->Stop();
    return 0;
}

bool CMIDIOutputMCI::RecordStop() {
    if (m_pauseCount > 0) {
        ++m_pauseCount;
    }
    if (m_device == -1) {
        return false;
    }
    if (m_playing) {
        m_pauseCount = 1;
        m_savedPosition = static_cast<int>(m_player->GetPositionMs());
        m_playing = false;
    }
    return true;
}

int CMIDIOutputMCI::Resume() {
    if (m_pauseCount == 0) {
        return 0;
    }
    if (--m_pauseCount > 0) {
        return 0;
    }
    // Requires a device already taken by an earlier Play; OpenDevice then returns 0 at once.
    if (m_device == -1 || OpenDevice() != 0) {
        return 1;
    }
    if (m_playing) {
        return 0;
    }
    if (m_player->Play(static_cast<uint32_t>(m_savedPosition), false) != platform::MIDI_PLAYER_OK) {
        return 2;
    }
    m_pauseCount = 0;
    m_playing = true;
    return 0;
}

int CMIDIOutputMCI::SetPosition(int ms) {
    if (m_device == -1) {
        return -1;
    }
    // Negative times become 0; the pause count and the saved position are left unchanged.
    if (m_player->Seek(static_cast<uint32_t>(std::max(ms, 0))) != platform::MIDI_PLAYER_OK) {
        ErrorOut("Err SetCurrentPos");
        return -1;
    }
    return 0;
}

int CMIDIOutputMCI::GetCurrentPos() {
    if (m_device == -1) {
        return -1;
    }
    return static_cast<int>(m_player->GetPositionMs());
}

int CMIDIOutputMCI::GetLength() {
    if (m_device == -1) {
        return -1;
    }
    return static_cast<int>(m_player->GetLengthMs());
}

intptr_t CMIDIOutputMCI::OnMessage(HWND, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    // Only end notifications for the current device id are handled; anything else returns 0,
    // unhandled.
    if (msg != MM_MCINOTIFY || m_device == -1 || lparam != m_device ||
        wparam != MCI_NOTIFY_SUCCESSFUL) {
        return 0;
    }
    if (m_loop) {
        // Play restarts from 0 and resets the pause count.
        Play();
    } else if (m_player->IsPlaying()) {
        Stop();  // a play started since; the end told is an earlier one's
    } else {
        // The play ended by itself: its release sounds on.
        RecordStop();
    }
    return 1;
}
