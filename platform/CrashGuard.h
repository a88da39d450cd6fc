#pragma once

#include <cstdint>

namespace platform {

// What a fatal signal tells about the fault.
struct FaultInfo {
    int signal = 0;
    int code = 0;           // the signal's si_code
    uintptr_t address = 0;  // the faulting address, where the signal has one
};

// Called on the faulting thread (on an alternate stack) before the process ends; it should
// do little more than write a report, with async-signal-safe calls only: the fault may have
// come inside the allocator or a lock of the C library.
using FaultHandler = void (*)(const FaultInfo& fault);

// Catches the fatal signals (segmentation and bus faults, arithmetic and illegal-instruction
// faults, aborts): the first runs the handler, then the process ends with exit code
// CRASH_EXIT_CODE. Whatever the handler does, the process ends with that code within
// kCrashBoundSeconds of the fault: a handler that waits (a write that never ends) is cut off
// then, one that faults again ends it at once. A fault on another thread while the handler
// runs waits for that end. Later calls replace the handler. The calling thread also gets an
// alternate signal stack, so that its stack overflow is reported too.
inline constexpr int CRASH_EXIT_CODE = 5;
inline constexpr unsigned kCrashBoundSeconds = 2;
void InstallCrashGuard(FaultHandler handler);

}  // namespace platform
