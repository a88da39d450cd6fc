/*
 * Keeps one window and hook list per thread; the hook calls do nothing on a thread that never set
 * a list.
 */
#include "sound/SoundWindow.h"

#include "engine/ThreadLocal.h"

namespace {

struct SoundWindowEntry {
    HWND window = nullptr;
    CHookList* hooks = nullptr;
};

// A function-local static, so the slot exists on first use whatever the order of static
// initialization.
CThreadLocal<SoundWindowEntry>& Entries() {
    static CThreadLocal<SoundWindowEntry> entries;
    return entries;
}

}  // namespace

void SetSoundWindow(HWND window, CHookList* hooks) {
    Entries().Set(SoundWindowEntry{window, hooks});
}

HWND GetSoundWindow() {
    return Entries().Get().window;
}

void AddSoundHook(CWindowHook* hook) {
    if (CHookList* hooks = Entries().Get().hooks) {
        hooks->Add(hook);
    }
}

void RemoveSoundHook(CWindowHook* hook) {
    if (CHookList* hooks = Entries().Get().hooks) {
        hooks->Remove(hook);
    }
}
