#pragma once

#include <cstdint>
#include <vector>

#include "engine/FunctionCallback.h"
#include "engine/OwningPtr.h"
#include "engine/Timer.h"

// Runs callbacks after a delay and then periodically; polled once per frame by the
// application (RunDue). Used on the application thread only.
class CIntervalScheduler {
public:
    CIntervalScheduler();
    virtual ~CIntervalScheduler() = default;

    // First run `delay` ms from now, then every `period` ms; `runs` 0 repeats until cancelled.
    // A period of 0 runs the callback once per RunDue.
    virtual void Register(uint32_t id, uint32_t delay, uint32_t period, uint32_t runs,
                          const COwningPtr<function_callback>& callback);
    // Every entry with this id stops; it is dropped at the next RunDue.
    virtual void Cancel(uint32_t id);
    virtual void RunDue();
    virtual void SetTimer(const COwningPtr<CTimer>& timer);

    size_t GetEntryCount() const { return m_entries.size(); }

private:
    struct Entry {
        uint32_t id;
        uint32_t due;
        uint32_t period;
        uint32_t remainingRuns;
        COwningPtr<function_callback> callback;
        bool cancelled;
        bool finished;
    };

    std::vector<COwningPtr<Entry>> m_entries;
    COwningPtr<CTimer> m_timer;
};
