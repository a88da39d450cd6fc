#include "online/NetworkLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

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
    // A link planted at the log's place is not followed; a record that cannot be written is
    // skipped, as the operation goes on either way.
    const int handle =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0) {
        return;
    }
    const ssize_t written = write(handle, record.data(), record.size());
    static_cast<void>(written);
    close(handle);
}
