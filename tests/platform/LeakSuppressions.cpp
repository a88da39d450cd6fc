// SDL keeps a per-thread error buffer for threads it did not start and never frees it when
// such a thread ends (the application thread is one); the leak checker is told to ignore
// allocations made inside SDL.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }
