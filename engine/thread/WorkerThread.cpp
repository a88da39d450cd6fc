/*
 * Runs an engine thread over pthreads. Start creates the thread and waits on a handshake.
 * ThreadEntry stores the thread id, lists the thread in the registry, runs the task or ThreadMain,
 * and unlists it at the end. Stop sets the stop request and joins or detaches the thread. The
 * thread lock is the lock inside m_task. Start and Stop release all of its recursive entries
 * around their blocking steps, so the new or ending thread can take it. Stop requests and
 * interrupts wake waits in the thread's own monitor and in Wait; the per-thread holder lets
 * GetCurrent find the object.
 */
#include "engine/thread/WorkerThread.h"

#include "engine/Exception.h"
#include "engine/thread/ThreadRegistry.h"

CThreadLocal<CWorkerThread*>& CWorkerThread::GetCurrentHolder() {
    static CThreadLocal<CWorkerThread*> holder;
    return holder;
}

CWorkerThread* CWorkerThread::GetCurrent() {
    CThreadLocal<CWorkerThread*>& holder = GetCurrentHolder();
    // Looked up without creating an entry for threads that never had one.
    return holder.IsUnset() ? nullptr : holder.Get();
}

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread() {
    Stop();
}

int CWorkerThread::StartTask(const COwningPtr<function_callback>& task) {
    // Start takes the same lock again, so the task set here is the one the new thread reads.
    CCriticalLock lock(ThreadLock());
    m_task = task;
    return Start();
}

void CWorkerThread::ResetEvents() {
    m_stopRequest.Reset();
    m_startHandshake.Reset();
    m_interrupt.Reset();
    m_started.Reset();
}

int CWorkerThread::Start() {
    CCriticalLock lock(ThreadLock());
    // Any earlier run is joined or detached before the handle is overwritten.
    Stop();
    ResetEvents();
    m_joinable = true;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (m_stackSize != 0) {
        pthread_attr_setstacksize(&attributes, m_stackSize);
    }
    pthread_t handle;
    int created = pthread_create(&handle, &attributes, &CWorkerThread::ThreadEntry, this);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        return -1;
    }
    m_handle = handle;
    m_hasHandle = true;

    // The thread lock is released around the handshake: the new thread may need it (a stop
    // request from elsewhere), and it must not wait on us.
    int held = ThreadLock().LeaveAll();
    // The new thread sets this only after it has listed itself and read its task, so by the time
    // Start returns the thread is in the registry.
    int result = m_startHandshake.Wait(-1);
    ThreadLock().EnterTimes(held);
    return result;
}

void* CWorkerThread::ThreadEntry(void* argument) {
    CWorkerThread* self = static_cast<CWorkerThread*>(argument);
    // Stored first, so GetThreadId is right for any stop request that arrives from here on.
    self->m_threadId.store(GetCurrentThreadId(), std::memory_order_release);
    CThreadRegistry* registry = CThreadRegistry::Instance();
    registry->Add(self);

    CLockedOwningPtr<function_callback> task;
    // Read into a local before the handshake, so changes made to m_task after Start returns do not
    // change what runs.
    task = self->m_task;

    self->m_started.Set();
    self->m_startHandshake.Set();
    GetCurrentHolder().Set(self);

    if (!task.IsNull()) {
        task->Invoke();
        self->m_task.Reset();
    } else {
        self->ThreadMain();
    }

    // Cleared before Remove, so this thread's holder entry is gone before StopAll or WaitAll sees
    // the thread end.
    GetCurrentHolder().ClearCurrentThread();
    self->RequestStop();
    // After this the registry may delete the object at its next purge, so self is not used again.
    registry->Remove(self);
    task.Reset();
    return nullptr;
}

void CWorkerThread::SetTask(const COwningPtr<function_callback>& task) {
    CCriticalLock lock(ThreadLock());
    m_task = task;
}

int CWorkerThread::Stop() {
    CCriticalLock lock(ThreadLock());
    RequestStop();
    if (!m_hasHandle) {
        return 0;
    }
    // Checked before the handle is cleared, so a self-stop leaves the handle for a later Stop from
    // another thread.
    if (GetThreadId() == GetCurrentThreadId()) {
        return 2;
    }
    pthread_t handle = m_handle;
    // Cleared before the join, so a second Stop that gets the lock while it is released finds
    // nothing to join.
    m_hasHandle = false;
    m_threadId.store(kNoThreadId, std::memory_order_release);
    if (!m_joinable) {
        pthread_detach(handle);
        return 0;
    }
    // Released around the join: the ending thread takes the lock in its own stop request.
    int held = ThreadLock().LeaveAll();
    int joined = pthread_join(handle, nullptr);
    ThreadLock().EnterTimes(held);
    return joined == 0 ? 0 : 1;
}

int CWorkerThread::RunHere() {
    Stop();
    ResetEvents();
    {
        CCriticalLock lock(ThreadLock());
        m_joinable = false;
    }
    // The calling thread's id, so that RequestStop wakes its monitor waits and Stop returns 2 from
    // inside ThreadMain.
    m_threadId.store(GetCurrentThreadId(), std::memory_order_release);
    CThreadRegistry* registry = CThreadRegistry::Instance();
    registry->Add(this);
    m_started.Set();
    ThreadMain();
    m_started.Reset();
    registry->Remove(this);
    m_threadId.store(kNoThreadId, std::memory_order_release);
    return 0;
}

bool CWorkerThread::IsStarted() {
    return m_started.IsSet();
}

bool CWorkerThread::IsStopNotRequested() {
    return !m_stopRequest.IsSet();
}

void CWorkerThread::RequestStop() {
    CCriticalLock lock(ThreadLock());
    // NotifyThread needs the monitor held; the thread lock is taken first.
    CCriticalLock monitor(m_monitor);
    m_monitor.NotifyThread(GetThreadId());
    m_stopRequest.Set();
}

ThreadId CWorkerThread::GetThreadId() const {
    return m_threadId.load(std::memory_order_acquire);
}

int CWorkerThread::WaitMonitor(int ms) {
    // An interrupt set before the call is consumed and thrown without waiting.
    if (TestAndClearInterrupt()) {
        throw CInterruptedException();
    }
    return m_monitor.Wait(ms);
}

int CWorkerThread::Wait(int ms) {
    if (TestAndClearInterrupt()) {
        throw CInterruptedException();
    }
    CEvent* events[2] = {&m_stopRequest, &m_interrupt};
    // Either event ends the sleep. The interrupt is tested again afterwards, so an interrupt
    // during the sleep throws, while a stop request returns 1; a negative result (time-out) gives
    // 0.
    int woken = WaitForAnyEvent(events, 2, ms);
    if (TestAndClearInterrupt()) {
        throw CInterruptedException();
    }
    return woken >= 0 ? 1 : 0;
}

int CWorkerThread::Notify() {
    return m_monitor.Notify();
}

void CWorkerThread::NotifyAll() {
    m_monitor.NotifyAll();
}

void CWorkerThread::Interrupt() {
    CCriticalLock monitor(m_monitor);
    // Drops this thread's waiter from the monitor, so a monitor wait ends and then throws when it
    // sees the interrupt.
    m_monitor.RemoveThread(GetThreadId());
    m_interrupt.Set();
}

bool CWorkerThread::IsInterrupted() {
    return m_interrupt.IsSet();
}

bool CWorkerThread::TestAndClearInterrupt() {
    // Held so that an Interrupt cannot fall between the test and the reset and be lost.
    CCriticalLock monitor(m_monitor);
    bool interrupted = m_interrupt.IsSet();
    m_interrupt.Reset();
    return interrupted;
}

CEvent& CWorkerThread::GetInterruptEvent() {
    return m_interrupt;
}

void CWorkerThread::SetStackSize(size_t bytes) {
    CCriticalLock lock(ThreadLock());
    // Read only by the next Start; a thread already running keeps its stack.
    m_stackSize = bytes;
}
