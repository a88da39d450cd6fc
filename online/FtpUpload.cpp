/*
 * Uploads a local file to an FTP server through repeated platform FTP attempts, all bounded by one
 * 10 s clock budget. FtpRemoteName supplies the remote name, and UploadFileByFtp opens the file
 * once, hands that stream to every attempt and closes it afterwards.
 */
#include "online/FtpUpload.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/net/FtpTransfer.h"

namespace {

constexpr int kMaxAttempts = 16;
constexpr uint32_t kBudgetMs = 10000;

}  // namespace

std::string FtpRemoteName(const std::string& localPath) {
    // The system's spelling has turned both separators into '/' and the Shift-JIS text into
    // UTF-8, so no trail byte of a double-byte character is taken for a '\'.
    const std::string native = platform::ToNativePath(localPath);
    const std::size_t slash = native.rfind('/');
    // A path with no '/' is returned whole, so "a.txt" stays "a.txt", while "dir/a.txt" gives
    // "a.txt".
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

uint8_t UploadFileByFtp(const std::string& serverName, const std::string& userName,
                        const std::string& password, const std::string& localPath, uint16_t port) {
    const uint32_t start = platform::NowMs();
    const std::string remoteName = FtpRemoteName(localPath);
    std::FILE* source = platform::OpenStream(localPath, "rb");
    if (source == nullptr) {
        return 1;
    }
    uint8_t result = 1;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const uint32_t elapsed = platform::NowMs() - start;
        // The first attempt always runs. Later ones start only while the time elapsed since before
        // the file was opened is within the budget.
        if (attempt > 0 && elapsed > kBudgetMs) {
            break;
        }
        platform::net::FtpUploadRequest request;
        request.host = serverName;
        request.port = port;
        request.user = userName;
        request.password = password;
        request.remoteName = remoteName;
        request.source = source;
        // Each attempt gets only what is left: at 9,990 ms elapsed the limit is 10 ms. A first
        // attempt begun past the budget gets 1 ms instead of a wrapped unsigned value.
        request.timeoutMs = elapsed < kBudgetMs ? kBudgetMs - elapsed : 1;
        const int outcome = platform::net::UploadByFtp(request);
        if (outcome == platform::net::FTP_DONE) {
            result = 0;
            break;
        }
        if (outcome == platform::net::FTP_REFUSED) {
            break;
        }
    }
    std::fclose(source);
    return result;
}
