#pragma once

// An auto-reset event with a remembered "set" state: a wait consumes the signal, while IsSet
// stays true from Set until Reset.
class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent() = default;

    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    virtual bool Set();
    virtual void Reset();
    // ms < 0 waits without limit. 0 signalled, 1 time-out.
    virtual int Wait(int ms);
    virtual bool IsSet();

private:
    friend int WaitForAnyEvent(CEvent* const* events, int count, int ms);

    // Both guarded by the process-wide signal mutex.
    bool m_set = false;
    bool m_signalled = false;
};

// Waits until one of the events is signalled and consumes that one signal (the first of the
// list when several are). Returns its index, or -1 on time-out; ms < 0 waits without limit.
int WaitForAnyEvent(CEvent* const* events, int count, int ms);
