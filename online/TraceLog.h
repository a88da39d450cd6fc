#pragma once

#include <array>
#include <cstdint>
#include <string>

// One trace point: where an operation of the online library was, and when.
struct TraceEntry {
    std::string sourceFile;
    std::string functionName;  // class and method joined by "::"
    int line = 0;
    uint32_t timeMs = 0;
};

// The last 16 trace points, oldest first. Consecutive points of one operation collapse into
// one entry that shows the last line reached, so the log tells which operations ran last
// and where each stopped.
class CTraceLog {
public:
    static constexpr int kEntryCount = 16;

    // The first call only fills the log with "(none)" placeholders; later calls record.
    void Record(const char* sourceFile, const char* functionName, int line);
    // Empty until the first Record.
    bool IsEmpty() const { return !m_started; }
    const TraceEntry& Entry(int index) const { return m_entries[(m_oldest + index) % kEntryCount]; }
    const TraceEntry& Newest() const { return Entry(kEntryCount - 1); }

private:
    std::array<TraceEntry, kEntryCount> m_entries;
    int m_oldest = 0;
    bool m_started = false;
};

// The process's trace log, fed by CHttp and CGameAccess. One thread only.
CTraceLog& SharedTraceLog();

// Records a trace point in the process's trace log (the time from the installed clock).
void TraceCall(const char* sourceFile, const char* functionName, int line);

// A trace point at the current source line of the named operation.
#define ONLINE_TRACE(functionName) TraceCall(__FILE__, functionName, __LINE__)
