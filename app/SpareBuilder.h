#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "engine/thread/WorkerThread.h"

// Builds what pages to come will show (the pictures of their texts, their decoded images) on a
// thread of its own beside the frame loop, so that no frame waits for it and a key is answered
// in the next frame whatever is queued. Builds run one after another in the order queued. A
// build may hand back a take, a short step that gives what it built to the loop's own objects:
// takes run on the loop's thread, in TakeFinished, after their builds ended.
//
// A build runs on another thread than the loop: it holds copies of what it reads and touches
// only what is safe from any thread (the shared pictures, the text rasteriser, the archives).
class CSpareBuilder {
public:
    using Take = std::function<void()>;
    using Build = std::function<Take()>;

    CSpareBuilder();
    // Stops the thread once the build it is in ends, calling off its work
    // (platform::IsWorkCalledOff), so that a long build gives up at its next look; builds not
    // begun and takes not run are dropped.
    ~CSpareBuilder();
    CSpareBuilder(const CSpareBuilder&) = delete;
    CSpareBuilder& operator=(const CSpareBuilder&) = delete;

    // Queues a build; the thread starts with the first.
    void Queue(Build build);
    // Runs the takes of the builds that ended, in their order (loop thread).
    void TakeFinished();
    // Builds queued or running, and takes not yet run.
    size_t GetPendingCount();
    // Waits at most ms until no build is queued or running: true when none is. For tests and
    // benchmarks, which stand for the time a player spends on a page.
    bool WaitUntilBuilt(int ms);

private:
    class CBuilderThread final : public CWorkerThread {
    public:
        explicit CBuilderThread(CSpareBuilder& owner) : m_owner(owner) {}
        ~CBuilderThread() override { Stop(); }

    protected:
        void ThreadMain() override { m_owner.RunBuilds(); }

    private:
        CSpareBuilder& m_owner;
    };

    void RunBuilds();
    // The queues' lock, which the thread also waits in: the thread's own monitor, so that a
    // stop request wakes it.
    CMonitor& Lock() { return m_thread.GetMonitor(); }

    std::deque<Build> m_builds;
    std::deque<Take> m_takes;
    bool m_building = false;
    // Last: it joins its thread before the queues go.
    CBuilderThread m_thread{*this};
};
