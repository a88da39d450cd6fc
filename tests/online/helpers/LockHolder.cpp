// Holds the exclusive lock of a file, as any other process that can open it can:
//   lock_holder FILE READY SECONDS
// opens FILE for reading, takes its lock, then makes the file READY and holds the lock until
// it is killed or SECONDS have passed. Exit 1 when the lock could not be taken.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file < 0 || flock(file, LOCK_EX) != 0) {
        return 1;
    }
    const int ready = open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (ready < 0) {
        return 1;
    }
    close(ready);
    sleep(static_cast<unsigned>(std::atoi(argv[3])));
    return 0;
}
