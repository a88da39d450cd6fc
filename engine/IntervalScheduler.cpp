#include "engine/IntervalScheduler.h"

#include <algorithm>

CIntervalScheduler::CIntervalScheduler() : m_timer(new CTimer) {}

void CIntervalScheduler::Register(uint32_t id, uint32_t delay, uint32_t period, uint32_t runs,
                                  const COwningPtr<function_callback>& callback) {
    m_entries.push_back(COwningPtr<Entry>(
        new Entry{id, delay + m_timer->Get(), period, runs, callback, false, false}));
}

void CIntervalScheduler::Cancel(uint32_t id) {
    for (COwningPtr<Entry>& entry : m_entries) {
        if (entry->id == id) {
            entry->cancelled = true;
        }
    }
}

void CIntervalScheduler::RunDue() {
    const uint32_t now = m_timer->Get();
    // A callback may register or cancel entries: walk by index and hold each entry while it
    // runs. Entries registered during this walk wait for the next one.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        COwningPtr<Entry> entry = m_entries[i];
        // A cancelled entry goes now, due or not.
        entry->finished = entry->cancelled;
        while (!entry->finished && static_cast<int32_t>(now - entry->due) >= 0) {
            entry->callback->Invoke();
            if (entry->cancelled || (entry->remainingRuns != 0 && --entry->remainingRuns == 0)) {
                entry->finished = true;
            } else if (entry->period == 0) {
                // Without a period the entry would stay due for ever: once per call is enough.
                break;
            } else {
                entry->due += entry->period;
            }
        }
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const COwningPtr<Entry>& entry) { return entry->finished; }),
                    m_entries.end());
}

void CIntervalScheduler::SetTimer(const COwningPtr<CTimer>& timer) {
    m_timer = timer;
}
