#pragma once

#include <cstdint>
#include <vector>

#include "engine/thread/Lock.h"
#include "platform/video/WindowMessage.h"

// The engine's window handle: the platform window, null once it is gone.
using HWND = platform::SystemWindow*;

// A window-message hook. A nonzero result means the message is handled; the value is the
// message's result and no later hook sees it.
class CWindowHook {
public:
    virtual intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) = 0;
    virtual ~CWindowHook() = default;
};

// The hooks of one window in the order they were attached.
class CHookList {
public:
    virtual void Add(CWindowHook* hook);
    // Removes every element equal to the hook.
    virtual void Remove(CWindowHook* hook);
    virtual void Clear();
    // Offers the message to each hook in turn; the first nonzero result is returned. With none,
    // the window's built-in behaviour runs.
    virtual intptr_t Dispatch(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
    virtual ~CHookList() = default;

    size_t Size();

private:
    std::vector<CWindowHook*> m_hooks;
    CCriticalSection m_lock;
};
