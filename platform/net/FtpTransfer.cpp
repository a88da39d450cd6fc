/*
 * Uploads one open local file to an FTP server through the loaded libcurl. UploadByFtp checks the
 * host, the remote name and the source first, then builds an ftp URL from host, port and the
 * escaped name, sets options on a fresh handle, runs the transfer in one blocking call and maps
 * curl's result onto FtpOutcome. ReadSource feeds the file to curl.
 */
#include "platform/net/FtpTransfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <string>

#include "platform/net/CurlGlobal.h"
#include "platform/net/HostName.h"

namespace platform::net {

namespace {

// Every control character, both separators, and the two names that are folders.
bool IsRemoteFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // The unsigned cast lets bytes of 0x80 and above through, while bytes below 0x20 and DEL
        // are refused; a space is kept.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

size_t ReadSource(char* buffer, size_t size, size_t count, void* context) {
    // A short count, 0 at end of file, ends the upload.
    return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(context));
}

}  // namespace

int UploadByFtp(const FtpUploadRequest& request) {
    // Rewinding sends the whole file even if it was read before; a stream that cannot seek is
    // refused.
    if (!IsHostName(request.host) || !IsRemoteFileName(request.remoteName) ||
        request.source == nullptr || std::fseek(request.source, 0, SEEK_SET) != 0) {
        return FTP_REFUSED;
    }
    // A folder opens for reading too, but has no bytes to send.
    struct stat info {};
    if (fstat(fileno(request.source), &info) != 0 || !S_ISREG(info.st_mode)) {
        return FTP_REFUSED;
    }
    // Without the library no handle exists, which is reported as no connection.
    CURL* curl = EnsureCurl() != nullptr ? Curl().easy_init() : nullptr;
    if (curl == nullptr) {
        return FTP_CONNECT_FAILED;
    }
    // Everything but letters, digits and "-._~" is escaped, so "a b.txt" becomes "a%20b.txt".
    char* escaped = Curl().easy_escape(curl, request.remoteName.data(),
                                       static_cast<int>(request.remoteName.size()));
    if (escaped == nullptr) {
        Curl().easy_cleanup(curl);
        return FTP_REFUSED;
    }
    std::string url = "ftp://";
    url.append(request.host).append(":").append(std::to_string(request.port)).append("/");
    url.append(escaped);
    Curl().free(escaped);
    // The views need not end in a NUL, so copies supply c_str for the options.
    const std::string user(request.user);
    const std::string password(request.password);

    Curl().easy_setopt(curl, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    Curl().easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    Curl().easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    Curl().easy_setopt(curl, CURLOPT_READFUNCTION, ReadSource);
    Curl().easy_setopt(curl, CURLOPT_READDATA, request.source);
    // The size announced is the one fstat read above.
    Curl().easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    Curl().easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    if (request.timeoutMs > 0) {
        Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    }
    const CURLcode code = Curl().easy_perform(curl);
    Curl().easy_cleanup(curl);

    switch (code) {
        case CURLE_OK:
            return FTP_DONE;
        case CURLE_LOGIN_DENIED:
            return FTP_LOGIN_FAILED;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_WEIRD_SERVER_REPLY:
            return FTP_CONNECT_FAILED;
        default:
            return FTP_TRANSFER_FAILED;
    }
}

}  // namespace platform::net
