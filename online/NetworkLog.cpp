#include "online/NetworkLog.h"

#include <unistd.h>

#include <ctime>
#include <mutex>

#include "platform/Files.h"

std::string NetworkLogPath() {
    const std::string folder = platform::UserStateFolder();
    return folder.empty() ? folder : folder + "/networklog.log";
}

void WriteNetworkLog(const char* message) {
    const std::string path = NetworkLogPath();
    if (path.empty()) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char timeText[64] = "";
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, timeText) == nullptr) {
        return;
    }
    std::string record = timeText;
    record.append(": [").append(std::to_string(getpid())).append("] ").append(message);
    record.push_back('\n');
    // The program's own writers take turns here, so that none drops its record for another's
    // slow sync; the brief wait for the file is left to other processes.
    static std::mutex turn;
    std::lock_guard<std::mutex> guard(turn);
    // A link planted at the log's place is not followed; a record lands whole or not at all,
    // and one that cannot be written is skipped, as the operation goes on either way.
    platform::AppendToNativeFile(path.c_str(), record.data(), record.size());
}
