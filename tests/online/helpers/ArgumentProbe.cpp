// Writes the arguments it was started with (after its own name) to the file named by
// MJ_PROBE_OUT, each ended by a zero byte, so a test can see exactly what a child received.

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* path = std::getenv("MJ_PROBE_OUT");
    if (path == nullptr) {
        return 2;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
