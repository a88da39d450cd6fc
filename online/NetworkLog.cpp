#include "online/NetworkLog.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

// The pause between tries while another process holds the file's lock: short at first, so
// that a brief hold costs little, then longer, so that a long one costs no processor.
constexpr auto kFirstLockPause = std::chrono::milliseconds(10);
constexpr auto kLongestLockPause = std::chrono::milliseconds(320);

constexpr char kLogName[] = "/networklog.log";

// A record and the state folder it goes to, as the environment named it when it was given;
// the writer checks the folder, so that no caller looks at the disk.
struct Record {
    std::string folder;
    std::string text;
};

// The time as asctime writes it, ": [pid] ", the message and a line end; empty when the time
// cannot be had.
std::string RecordText(const std::string& message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char timeText[64] = "";
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, timeText) == nullptr) {
        return std::string();
    }
    std::string record = timeText;
    record.append(": [").append(std::to_string(getpid())).append("] ").append(message);
    record.push_back('\n');
    return record;
}

// The records given to the log and the thread that puts them in the file.
class LogWriter {
public:
    LogWriter();
    // Queues a record, or drops it past the bounds (or after the end).
    void Add(Record record);
    bool Flush(Clock::duration limit);
    // Gives what is kept `limit` to land, then drops the rest and lets the thread go.
    void End(Clock::duration limit);

private:
    void Run();
    // Writes a batch, waiting for another process's hold on the file as long as it lasts
    // (or until the end). The lock is held on entry and on return.
    void Write(const Record& batch, std::unique_lock<std::mutex>& lock);
    // The record of those dropped, in their place; called with the lock held.
    Record DroppedNote() const;
    void Keep(Record record);

    const pid_t m_process = getpid();
    std::mutex m_mutex;
    std::condition_variable m_work;      // to the writer
    std::condition_variable m_progress;  // to those waiting for records to land
    std::deque<Record> m_queue;
    // What is queued and in the writer's hands.
    std::size_t m_keptRecords = 0;
    std::size_t m_keptBytes = 0;
    // Records dropped since the last note of them, and where they would have gone.
    std::size_t m_dropped = 0;
    std::string m_droppedFolder;
    uint64_t m_given = 0;    // records queued, notes included
    uint64_t m_settled = 0;  // of those, landed or refused by the file
    bool m_writing = false;  // the writer is in the file
    bool m_ended = false;
    bool m_running = false;
    std::thread m_thread;
};

LogWriter::LogWriter() {
    // Without a thread every record is dropped, and the program goes on.
    try {
        m_thread = std::thread(&LogWriter::Run, this);
        m_running = true;
    } catch (const std::system_error&) {
    }
}

Record LogWriter::DroppedNote() const {
    const std::string count = std::to_string(m_dropped);
    return Record{m_droppedFolder,
                  RecordText("Dropped " + count + (m_dropped == 1 ? " record" : " records") +
                             " while the log was busy.")};
}

void LogWriter::Keep(Record record) {
    ++m_keptRecords;
    m_keptBytes += record.folder.size() + record.text.size();
    m_queue.push_back(std::move(record));
    ++m_given;
}

void LogWriter::Add(Record record) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // What was dropped before goes first, in its place.
        Record note = m_dropped > 0 ? DroppedNote() : Record();
        const std::size_t records = m_keptRecords + 1 + (m_dropped > 0 ? 1 : 0);
        const std::size_t bytes = m_keptBytes + record.folder.size() + record.text.size() +
                                  note.folder.size() + note.text.size();
        if (!m_running || m_ended || records > kNetworkLogRecordsKept ||
            bytes > kNetworkLogBytesKept) {
            ++m_dropped;
            m_droppedFolder = record.folder;
            return;
        }
        if (m_dropped > 0) {
            Keep(std::move(note));
            m_dropped = 0;
        }
        Keep(std::move(record));
    }
    m_work.notify_one();
}

bool LogWriter::Flush(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A note of records dropped comes next, when one is due.
    const uint64_t target = m_given + (m_dropped > 0 ? 1 : 0);
    const auto settled = [this, target] { return m_settled >= target; };
    if (!m_running || m_ended) {
        return settled();
    }
    return m_progress.wait_for(lock, limit, settled);
}

void LogWriter::End(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A copy of the process made by fork has no writer thread.
    if (!m_running || m_ended || getpid() != m_process) {
        return;
    }
    m_progress.wait_for(lock, limit, [this] { return m_keptRecords == 0 && m_dropped == 0; });
    m_ended = true;
    m_dropped += m_queue.size();
    m_queue.clear();
    const bool inTheFile = m_writing;
    lock.unlock();
    m_work.notify_all();
    // One held by the disk is not waited for: it ends when the disk lets it, or with the
    // process. It touches nothing but this object, which is never destroyed.
    if (inTheFile) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void LogWriter::Write(const Record& batch, std::unique_lock<std::mutex>& lock) {
    for (auto pause = kFirstLockPause; !m_ended; pause = std::min(2 * pause, kLongestLockPause)) {
        m_writing = true;
        lock.unlock();
        // Only a private folder of the user's takes the log; a link planted at the log's place
        // is not followed; the batch lands whole or not at all, and one the file refuses is
        // skipped.
        const std::string folder =
            platform::PrivateFolderPath(batch.folder, platform::MAKE_MISSING);
        const int error = folder.empty() ? ENOENT
                                         : platform::AppendToNativeFile(
                                               (folder + kLogName).c_str(), batch.text.data(),
                                               batch.text.size(), platform::APPEND_NO_WAIT);
        lock.lock();
        m_writing = false;
        if (error != EWOULDBLOCK) {
            return;
        }
        m_work.wait_for(lock, pause, [this] { return m_ended; });
    }
}

void LogWriter::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_ended || !m_queue.empty() || m_dropped > 0; });
        if (m_ended) {
            return;
        }
        if (m_queue.empty()) {
            Keep(DroppedNote());
            m_dropped = 0;
        }
        // The records for one file, in order, go together: one write and one sync.
        Record batch = std::move(m_queue.front());
        m_queue.pop_front();
        std::size_t records = 1;
        std::size_t bytes = batch.folder.size() + batch.text.size();
        while (!m_queue.empty() && m_queue.front().folder == batch.folder) {
            batch.text += m_queue.front().text;
            bytes += m_queue.front().folder.size() + m_queue.front().text.size();
            m_queue.pop_front();
            ++records;
        }
        Write(batch, lock);
        m_keptRecords -= records;
        m_keptBytes -= bytes;
        if (!m_ended) {
            m_settled += records;
        }
        m_progress.notify_all();
    }
}

// The writer, made on first use and never destroyed, as its thread may outlive every static.
std::atomic<LogWriter*> madeWriter{nullptr};

LogWriter& Writer() {
    static LogWriter* const writer = [] {
        auto* made = new LogWriter;
        madeWriter.store(made);
        return made;
    }();
    return *writer;
}

// Made before main, so destroyed after every object made since, which may log as it goes.
struct EndAtExit {
    ~EndAtExit() {
        if (LogWriter* writer = madeWriter.load()) {
            writer->End(std::chrono::milliseconds(kNetworkLogEndWaitMs));
        }
    }
} endAtExit;

}  // namespace

std::string NetworkLogPath() {
    const std::string folder = platform::UserStateFolder();
    return folder.empty() ? folder : folder + kLogName;
}

void WriteNetworkLog(const char* message) {
    std::string folder = platform::UserStateFolderName();
    if (folder.empty()) {
        return;
    }
    std::string text = RecordText(message);
    if (text.empty()) {
        return;
    }
    Writer().Add(Record{std::move(folder), std::move(text)});
}

bool FlushNetworkLog(uint32_t timeoutMs) {
    // No writer, no record given yet.
    LogWriter* writer = madeWriter.load();
    return writer == nullptr || writer->Flush(std::chrono::milliseconds(timeoutMs));
}
