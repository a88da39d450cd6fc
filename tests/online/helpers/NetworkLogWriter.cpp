// Writes records to the network log and ends at once, to show what the program's end does with
// what is still queued:
//   network_log_writer COUNT STALL_MS
// writes COUNT records "Record <n>." and returns from main. With STALL_MS above 0 the log's
// first sync is held that long, and the records after the first are written once it is held.

#include <chrono>
#include <cstdlib>
#include <string>

#include "online/NetworkLog.h"
#include "tests/online/StalledSync.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const int stallMs = std::atoi(argv[2]);
    // Never let go (nor destroyed): the program ends while its sync is held.
    static StalledSync* const held =
        stallMs > 0 ? new StalledSync(std::chrono::milliseconds(stallMs)) : nullptr;
    for (int n = 0; n < count; ++n) {
        WriteNetworkLog(("Record " + std::to_string(n) + ".").c_str());
        if (n == 0 && held != nullptr && !held->WaitUntilHeld(std::chrono::seconds(5))) {
            return 1;
        }
    }
    return 0;
}
