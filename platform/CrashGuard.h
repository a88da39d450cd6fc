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
// do little more than write a report with plain system calls.
using FaultHandler = void (*)(const FaultInfo& fault);

// Catches the fatal signals (segmentation and bus faults, arithmetic and illegal-instruction
// faults, aborts): the first runs the handler, then the process ends with exit code
// CRASH_EXIT_CODE. Later calls replace the handler. The calling thread also gets an
// alternate signal stack, so that its stack overflow is reported too.
inline constexpr int CRASH_EXIT_CODE = 5;
void InstallCrashGuard(FaultHandler handler);

}  // namespace platform
