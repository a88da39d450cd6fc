// What leak-checking builds ignore in every program that links the window library.
//
// SDL keeps a per-thread error buffer for threads it did not start (the application thread
// is one) and never frees it when such a thread ends; allocations made inside SDL and the
// desktop bus library it starts are therefore not reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\nleak:libdbus-1\n";
}
