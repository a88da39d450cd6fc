#include "app/SpareBuilder.h"

#include <chrono>
#include <exception>
#include <new>
#include <utility>

#include "engine/ErrorOutput.h"
#include "engine/Exception.h"
#include "platform/EndSignals.h"

CSpareBuilder::CSpareBuilder() = default;

CSpareBuilder::~CSpareBuilder() {
    m_thread.Stop();
}

void CSpareBuilder::Queue(Build build) {
    bool start = false;
    {
        CCriticalLock lock(Lock());
        m_builds.push_back(std::move(build));
        start = !m_thread.IsStarted();
        // All: a test waiting for the builds to end waits in the same monitor.
        Lock().NotifyAll();
    }
    if (start && m_thread.Start() != 0) {
        ErrorOut("CSpareBuilder::Queueでスレッドを作れない");
    }
}

void CSpareBuilder::TakeFinished() {
    std::deque<Take> takes;
    {
        CCriticalLock lock(Lock());
        takes.swap(m_takes);
    }
    for (Take& take : takes) take();
}

size_t CSpareBuilder::GetPendingCount() {
    CCriticalLock lock(Lock());
    return m_builds.size() + (m_building ? 1 : 0) + m_takes.size();
}

bool CSpareBuilder::WaitUntilBuilt(int ms) {
    using SteadyClock = std::chrono::steady_clock;
    const SteadyClock::time_point end = SteadyClock::now() + std::chrono::milliseconds(ms);
    CCriticalLock lock(Lock());
    while (!m_builds.empty() || m_building) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
        if (left.count() <= 0) return false;
        Lock().Wait(static_cast<int>(left.count()));
    }
    return true;
}

void CSpareBuilder::RunBuilds() {
    // A stop calls off the work of the build under way (a picture being decoded gives up), so
    // that whoever stops the builder does not wait for it.
    platform::EndCheckScope stopCheck([this] { return m_thread.IsStopRequested(); });
    CCriticalLock lock(Lock());
    for (;;) {
        while (m_builds.empty() && m_thread.IsStopNotRequested()) Lock().Wait();
        if (m_thread.IsStopRequested()) return;
        Build build = std::move(m_builds.front());
        m_builds.pop_front();
        m_building = true;
        lock.Unlock();
        Take take;
        try {
            take = build();
        } catch (const std::bad_alloc&) {
            // What was not built is built by the page that shows it.
            ErrorOut("CSpareBuilderで作成中にメモリ不足");
        } catch (const CException& error) {
            ErrorOut("CSpareBuilderで作成中に例外(%s)", error.GetMessage().c_str());
        } catch (const std::exception& error) {
            ErrorOut("CSpareBuilderで作成中に例外(%s)", error.what());
        } catch (...) {
            ErrorOut("CSpareBuilderで作成中に例外");
        }
        // What the build held goes before the lock is taken again.
        build = nullptr;
        lock.Relock();
        m_building = false;
        if (take) m_takes.push_back(std::move(take));
        Lock().NotifyAll();
    }
}
