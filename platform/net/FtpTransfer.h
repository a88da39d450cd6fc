#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform::net {

// How an upload ended.
enum FtpOutcome {
    FTP_DONE = 0,
    FTP_REFUSED = 1,          // bad host name or remote name, or the source is unreadable
    FTP_CONNECT_FAILED = 2,   // no control connection
    FTP_LOGIN_FAILED = 3,     // the server refused the user name or password
    FTP_TRANSFER_FAILED = 4,  // the data connection or the storing failed
};

struct FtpUploadRequest {
    std::string_view host;  // host name or dotted IPv4 address (IsHostName)
    uint16_t port = 21;
    std::string_view user;
    std::string_view password;  // travels only to the server, never into a log
    // The file name on the server, stored in the folder the login starts in. It is sent
    // percent-escaped; a name with a separator, a control character, "." or ".." is refused.
    std::string_view remoteName;
    std::FILE* source = nullptr;  // a regular file, read from its start, in binary
    uint32_t timeoutMs = 0;       // for the whole upload, real time; 0 none
};

// One upload over passive FTP (EPSV, then PASV when the server refuses it), binary.
int UploadByFtp(const FtpUploadRequest& request);

}  // namespace platform::net
