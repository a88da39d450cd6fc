#pragma once

#include <chrono>

// A disk that hangs on a flush: this process's next fdatasync (the network log's sync) after
// the object is made waits `stall`, or until the object lets it go, before it syncs. Only the
// log syncs with fdatasync. One at a time; the programs that hold it define fdatasync of
// their own (StalledSync.cpp), which every other sync passes through unchanged.
class StalledSync {
public:
    explicit StalledSync(std::chrono::milliseconds stall);
    // Lets a sync it holds go on.
    ~StalledSync();
    StalledSync(const StalledSync&) = delete;
    StalledSync& operator=(const StalledSync&) = delete;

    // Waits, at most `limit`, until a sync is held; true once one is.
    bool WaitUntilHeld(std::chrono::milliseconds limit);
    void Release();
};
