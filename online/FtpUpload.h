#pragma once

#include <cstdint>
#include <string>

inline constexpr uint16_t kFtpPort = 21;

// Sends one local file (a path in the program's spelling) to an FTP server, passive and
// binary, into the folder the login starts in, under the file's own name: the part of the
// path after its last '\' or '/'. A name that is empty, "." or "..", or holds a control
// character, and a file that cannot be read, are refused at once; every other failure is
// tried again, up to 16 attempts within 10 s (on the installed clock). 0 when the file was
// uploaded, 1 when it was not. The credentials go to the server only.
uint8_t UploadFileByFtp(const std::string& serverName, const std::string& userName,
                        const std::string& password, const std::string& localPath,
                        uint16_t port = kFtpPort);

// The remote name for a local path, as above (before the refusals); exposed for tests.
std::string FtpRemoteName(const std::string& localPath);
