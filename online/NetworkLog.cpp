#include "online/NetworkLog.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kLogName[] = "/networklog.log";

// How long the end waits for a writer that is not in the file to leave.
constexpr auto kWriterLeaves = std::chrono::milliseconds(100);

// A record as it was given: the state folder it goes to, as the environment named it (the
// writer checks the folder, so that no caller looks at the disk), the time and process of the
// call, and the message.
struct Record {
    std::string folder;
    std::time_t time = 0;
    pid_t process = 0;
    std::string message;
};

Record MakeRecord(std::string folder, std::string message) {
    return Record{std::move(folder), std::time(nullptr), getpid(), std::move(message)};
}

// What a record adds to the message in the file: asctime's 25 characters, ": [", the process
// id (10 digits at most), "] " and the line end.
constexpr std::size_t kRecordFrameBytes = 25 + 3 + 10 + 2 + 1;

// What a record counts against kNetworkLogBytesKept.
std::size_t KeptSize(const Record& record) {
    return record.folder.size() + kRecordFrameBytes + record.message.size();
}

// Held by the writer while it reads the local time, by a caller that makes the writer, and by
// a fork while it copies the process: the C library's local time holds a lock of its own,
// which a child forked in the middle of it would find held for ever, and a child must not find
// the writer half made. No caller waits on it after the writer is made.
std::mutex forkGuard;

// Appends the record as the file holds it: the time as asctime writes it, ": [pid] ", the
// message and a line end. False, with nothing appended, when the time cannot be had.
bool AppendRecordText(const Record& record, std::string& text) {
    std::tm local{};
    {
        std::lock_guard<std::mutex> guard(forkGuard);
        if (localtime_r(&record.time, &local) == nullptr) {
            return false;
        }
    }
    char timeText[64] = "";
    if (asctime_r(&local, timeText) == nullptr) {
        return false;
    }
    text.append(timeText).append(": [").append(std::to_string(record.process)).append("] ");
    text.append(record.message).push_back('\n');
    return true;
}

// Records dropped since the last notes of them, and where they would have gone.
struct Drops {
    std::size_t busy = 0;     // past the bounds, or after the end
    std::size_t tooLong = 0;  // past kNetworkLogBytesKept on their own
    std::string folder;

    std::size_t NotesDue() const { return (busy > 0 ? 1 : 0) + (tooLong > 0 ? 1 : 0); }
    // The notes of them, which land in their place.
    std::vector<Record> Notes() const;
};

std::string DropMessage(std::size_t count, const char* why) {
    return "Dropped " + std::to_string(count) + (count == 1 ? " record " : " records ") + why + ".";
}

std::vector<Record> Drops::Notes() const {
    std::vector<Record> notes;
    if (busy > 0) {
        notes.push_back(MakeRecord(folder, DropMessage(busy, "while the log was busy")));
    }
    if (tooLong > 0) {
        notes.push_back(MakeRecord(folder, DropMessage(tooLong, "too long for the log")));
    }
    return notes;
}

// The records given to the log in this process and the thread that puts them in the file.
class LogWriter {
public:
    // Without a thread every record is dropped, and the program goes on.
    LogWriter();
    // Queues a record, or drops it past the bounds (or after the end).
    void Add(Record record);
    bool Flush(Clock::duration limit);
    // Gives what is kept `limit` to land, then drops the rest and lets the thread go.
    void End(Clock::duration limit);

    // The writer of the process this one was forked from, as the fork found it: its thread is
    // not in this process, and what it holds is its own process's to land.
    LogWriter* forkedFrom = nullptr;

private:
    void Run();
    // Writes records for one folder, in order, with one append; the lock is held on entry and
    // on return, not while the records are formatted and written.
    void Write(const std::vector<Record>& batch, std::unique_lock<std::mutex>& lock);
    void Keep(Record record);

    std::mutex m_mutex;
    std::condition_variable m_work;      // to the writer
    std::condition_variable m_progress;  // to those waiting for records to land
    std::deque<Record> m_queue;
    // What is queued and in the writer's hands.
    std::size_t m_keptRecords = 0;
    std::size_t m_keptBytes = 0;
    Drops m_drops;
    uint64_t m_given = 0;    // records queued, notes included
    uint64_t m_settled = 0;  // of those, landed or refused by the file
    bool m_writing = false;  // the writer is in the file
    bool m_ended = false;
    bool m_left = false;  // the writer's thread is leaving
    bool m_running = false;
    std::thread m_thread;
};

LogWriter::LogWriter() {
    try {
        m_thread = std::thread(&LogWriter::Run, this);
        m_running = true;
    } catch (const std::system_error&) {
    }
}

void LogWriter::Keep(Record record) {
    ++m_keptRecords;
    m_keptBytes += KeptSize(record);
    m_queue.push_back(std::move(record));
    ++m_given;
}

void LogWriter::Add(Record record) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::size_t size = KeptSize(record);
        // What was dropped before goes first, in its place.
        std::vector<Record> notes = m_drops.Notes();
        std::size_t bytes = m_keptBytes + size;
        for (const Record& note : notes) {
            bytes += KeptSize(note);
        }
        if (size > kNetworkLogBytesKept) {
            ++m_drops.tooLong;
            m_drops.folder = record.folder;
        } else if (!m_running || m_ended ||
                   m_keptRecords + 1 + notes.size() > kNetworkLogRecordsKept ||
                   bytes > kNetworkLogBytesKept) {
            ++m_drops.busy;
            m_drops.folder = record.folder;
        } else {
            for (Record& note : notes) {
                Keep(std::move(note));
            }
            m_drops = Drops();
            Keep(std::move(record));
        }
    }
    m_work.notify_one();
}

bool LogWriter::Flush(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The notes of records dropped come next, when they are due.
    const uint64_t target = m_given + m_drops.NotesDue();
    const auto settled = [this, target] { return m_settled >= target; };
    if (!m_running || m_ended) {
        return settled();
    }
    return m_progress.wait_for(lock, limit, settled);
}

void LogWriter::End(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running || m_ended) {
        return;
    }
    m_progress.wait_for(lock, limit,
                        [this] { return m_keptRecords == 0 && m_drops.NotesDue() == 0; });
    m_ended = true;
    m_drops.busy += m_queue.size();
    m_queue.clear();
    m_work.notify_all();
    // One held by the disk, or by another's hold on the file, is not waited for, nor one that
    // does not leave at once: it ends when what holds it lets it, or with the process. It
    // touches nothing but this object, which is never destroyed.
    const bool left =
        !m_writing && m_progress.wait_for(lock, kWriterLeaves, [this] { return m_left; });
    lock.unlock();
    if (left) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

void LogWriter::Write(const std::vector<Record>& batch, std::unique_lock<std::mutex>& lock) {
    m_writing = true;
    lock.unlock();
    std::string text;
    for (const Record& record : batch) {
        AppendRecordText(record, text);
    }
    // Only a private folder of the user's takes the log; a link planted at the log's place is
    // not followed; the batch lands whole or not at all, and one the file refuses is skipped.
    // Another process's hold on the file is waited out here, on the writer's own thread.
    const std::string folder =
        platform::PrivateFolderPath(batch.front().folder, platform::MAKE_MISSING);
    if (!folder.empty() && !text.empty()) {
        platform::AppendToNativeFile((folder + kLogName).c_str(), text.data(), text.size(),
                                     platform::APPEND_WAIT_FOR_TURN);
    }
    lock.lock();
    m_writing = false;
}

void LogWriter::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_ended || !m_queue.empty() || m_drops.NotesDue() > 0; });
        if (m_ended) {
            m_left = true;
            m_progress.notify_all();
            return;
        }
        if (m_queue.empty()) {
            for (Record& note : m_drops.Notes()) {
                Keep(std::move(note));
            }
            m_drops = Drops();
        }
        // The records for one file, in order, go together: one write and one sync.
        std::vector<Record> batch;
        std::size_t bytes = 0;
        do {
            bytes += KeptSize(m_queue.front());
            batch.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        } while (!m_queue.empty() && m_queue.front().folder == batch.front().folder);
        Write(batch, lock);
        m_keptRecords -= batch.size();
        m_keptBytes -= bytes;
        if (!m_ended) {
            m_settled += batch.size();
        }
        m_progress.notify_all();
    }
}

// This process's writer, made on first use and never destroyed, as its thread may outlive
// every static. A child forked from a process that has one starts without it, and makes its
// own when it first logs.
std::atomic<LogWriter*> processWriter{nullptr};
// The writers of the processes this one was forked from; never used again.
LogWriter* forkedWriters = nullptr;

LogWriter& Writer() {
    if (LogWriter* writer = processWriter.load()) {
        return *writer;
    }
    std::lock_guard<std::mutex> guard(forkGuard);
    LogWriter* writer = processWriter.load();
    if (writer == nullptr) {
        writer = new LogWriter;
        processWriter.store(writer);
    }
    return *writer;
}

void BeforeFork() {
    forkGuard.lock();
}

void AfterForkInParent() {
    forkGuard.unlock();
}

void AfterForkInChild() {
    if (LogWriter* parents = processWriter.exchange(nullptr)) {
        parents->forkedFrom = forkedWriters;
        forkedWriters = parents;
    }
    forkGuard.unlock();
}

[[maybe_unused]] const int forkHandlers =
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);

// Made before main, so destroyed after every object made since, which may log as it goes.
struct EndAtExit {
    ~EndAtExit() {
        if (LogWriter* writer = processWriter.load()) {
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
    Writer().Add(MakeRecord(std::move(folder), message));
}

bool FlushNetworkLog(uint32_t timeoutMs) {
    // No writer, no record given yet.
    LogWriter* writer = processWriter.load();
    return writer == nullptr || writer->Flush(std::chrono::milliseconds(timeoutMs));
}
