/*
 * Keeps the last kEntryCount trace points in a ring. TraceCall feeds the one log SharedTraceLog
 * makes on first use, and Record writes over the oldest slot unless the newest entry has the same
 * operation name.
 */
#include "online/TraceLog.h"

#include "platform/Clock.h"

void CTraceLog::Record(const char* sourceFile, const char* functionName, int line) {
    if (!m_started) {
        m_started = true;
        for (TraceEntry& entry : m_entries) {
            entry = TraceEntry{"(none)", "(none)", 0, 0};
        }
        return;
    }
    TraceEntry* entry = &m_entries[(m_oldest + kEntryCount - 1) % kEntryCount];
    // A point with the newest entry's name replaces that entry in place, so a run of one operation
    // uses one slot.
    if (entry->functionName != functionName) {
        entry = &m_entries[m_oldest];
        m_oldest = (m_oldest + 1) % kEntryCount;
    }
    *entry = TraceEntry{sourceFile, functionName, line, platform::NowMs()};
}

CTraceLog& SharedTraceLog() {
    static CTraceLog log;
    return log;
}

void TraceCall(const char* sourceFile, const char* functionName, int line) {
    SharedTraceLog().Record(sourceFile, functionName, line);
}
