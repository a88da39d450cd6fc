#pragma once

#include <cstdint>

// A small number naming the calling thread, unique for the life of the process (never reused,
// so a per-thread entry left by an ended thread is never mistaken for a new thread's).
using ThreadId = uint32_t;

// The id that no thread has; stands for "nobody" in owner and id fields.
inline constexpr ThreadId kNoThreadId = 0xFFFFFFFFu;

ThreadId GetCurrentThreadId();
