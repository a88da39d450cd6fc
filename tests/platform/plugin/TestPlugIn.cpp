// A minimal plug-in: one exported function the loader tests look up.
extern "C" __attribute__((visibility("default"))) int PlugInAnswer() {
    return 42;
}
