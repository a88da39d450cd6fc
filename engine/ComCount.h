#pragma once

// A per-thread count of users of the component system, so that components can start and
// end their use in pairs without knowing of each other. The system itself needs no start
// here; only the count is kept.

// 0; the first call on a thread starts the thread's use.
int ComInitializeForThread();
// 0; 1 on a thread that never started.
int ComUninitializeForThread();
// The calling thread's count (0 when it has none).
int ComCountForThread();
