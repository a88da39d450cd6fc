/*
 * Builds and parses the names of a client's three shared objects, "<base> <server> <pid>" followed
 * by a suffix for each, and lays out the request and reply records in the shared mapping byte by
 * byte. A request is a command byte, a pump flag, the NUL-ended object name, a two-byte
 * little-endian port, the NUL-ended headers, verb and body, and a secure flag. A reply keeps a
 * status in byte 1, a four-byte little-endian length in bytes 2 to 5, and its text from
 * kProxyReplyHeaderBytes on. Writers give 0 or false when a record does not fit, and readers give
 * false when a field is missing, leaving partial output.
 */
#include "online/ProxyRecords.h"

#include <cstring>

namespace {

// What follows the client process id in each object's name.
constexpr std::string_view kMappingSuffix = " File Mapping";
constexpr std::string_view kEventASuffix = " Event A";
constexpr std::string_view kEventBSuffix = " Event B";
constexpr int kMaxDecimalDigits = 10;

// Appends a text and its NUL; false when it does not fit.
bool PutText(const std::string& text, uint8_t* mapping, std::size_t size, std::size_t& at) {
    // The text and its NUL need text.size() + 1 bytes; with size 10 and at 4, texts of up to 5
    // characters fit. Callers keep at no greater than size.
    if (text.size() >= size - at) {
        return false;
    }
    std::memcpy(mapping + at, text.data(), text.size());
    at += text.size();
    mapping[at++] = 0;
    return true;
}

bool GetText(const uint8_t* mapping, std::size_t size, std::size_t& at, std::string& text) {
    if (at >= size) {
        return false;
    }
    // The NUL is searched for only within the mapping, so a field without one is refused rather
    // than read past the end.
    const void* end = std::memchr(mapping + at, 0, size - at);
    if (end == nullptr) {
        return false;
    }
    const std::size_t length = static_cast<const uint8_t*>(end) - (mapping + at);
    text.assign(reinterpret_cast<const char*>(mapping + at), length);
    at += length + 1;
    return true;
}

}  // namespace

ProxyObjectNames MakeProxyObjectNames(std::string_view baseName, std::string_view serverName,
                                      int clientProcessId) {
    std::string stem(baseName);
    // With server "host" and client 1234 the stem is "<base> host 1234", and each name adds its
    // own suffix to it.
    stem.append(" ").append(serverName).append(" ").append(std::to_string(clientProcessId));
    return ProxyObjectNames{stem + std::string(kMappingSuffix), stem + std::string(kEventASuffix),
                            stem + std::string(kEventBSuffix)};
}

int ProxyClientOf(std::string_view objectName) {
    const std::string base = std::string(kProxyBaseName) + " ";
    if (objectName.substr(0, base.size()) != base) {
        return 0;
    }
    std::string_view stem = objectName.substr(base.size());
    bool suffixFound = false;
    // Once one suffix has been stripped, the others are not tried, so only one is removed.
    for (const std::string_view suffix : {kMappingSuffix, kEventASuffix, kEventBSuffix}) {
        if (!suffixFound && stem.size() > suffix.size() &&
            stem.substr(stem.size() - suffix.size()) == suffix) {
            stem.remove_suffix(suffix.size());
            suffixFound = true;
        }
    }
    // "<server> <id>": the server name is a host name, so the id follows the last blank.
    const std::size_t blank = stem.rfind(' ');
    // A blank at position 0 would leave no server name before the id.
    if (!suffixFound || blank == std::string_view::npos || blank == 0) {
        return 0;
    }
    const std::string_view digits = stem.substr(blank + 1);
    // A leading zero is refused, so each id has only the spelling std::to_string gives it; ten
    // digits always fit in long long, and values above 0x7FFFFFFF such as "2147483648" yield 0.
    if (digits.empty() || digits.size() > kMaxDecimalDigits || digits[0] == '0') {
        return 0;
    }
    long long id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        id = id * 10 + (c - '0');
    }
    return id <= 0x7FFFFFFF ? static_cast<int>(id) : 0;
}

std::size_t WriteProxyRequest(const ProxyRequest& request, uint8_t* mapping, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::size_t at = 0;
    mapping[at++] = PROXY_PERFORM_REQUEST;
    mapping[at++] = request.pumpMessages ? 1 : 0;
    // Two bytes must remain for the port after the object name.
    if (!PutText(request.objectName, mapping, size, at) || size - at < 2) {
        return 0;
    }
    // The port goes low byte first: 443 is written as 0xBB, 0x01.
    mapping[at++] = static_cast<uint8_t>(request.port & 0xFF);
    mapping[at++] = static_cast<uint8_t>(request.port >> 8);
    // The final at >= size check keeps one byte for the secure flag.
    if (!PutText(request.extraHeaders, mapping, size, at) ||
        !PutText(request.verb, mapping, size, at) || !PutText(request.body, mapping, size, at) ||
        at >= size) {
        return 0;
    }
    mapping[at++] = request.secure ? 1 : 0;
    // The answer is the number of bytes the request takes in the mapping.
    return at;
}

bool ReadProxyRequest(const uint8_t* mapping, std::size_t size, ProxyRequest& request) {
    if (size < 2 || mapping[0] != PROXY_PERFORM_REQUEST) {
        return false;
    }
    std::size_t at = 1;
    request.pumpMessages = mapping[at++] != 0;
    if (!GetText(mapping, size, at, request.objectName) || size - at < 2) {
        return false;
    }
    request.port = static_cast<uint16_t>(mapping[at] | (mapping[at + 1] << 8));
    at += 2;
    if (!GetText(mapping, size, at, request.extraHeaders) ||
        !GetText(mapping, size, at, request.verb) || !GetText(mapping, size, at, request.body) ||
        at >= size) {
        return false;
    }
    request.secure = mapping[at] != 0;
    return true;
}

bool WriteProxyReply(uint8_t status, std::string_view reply, uint8_t* mapping, std::size_t size) {
    // A nonzero status carries no text, so only the header has to fit.
    const std::size_t length = status == 0 ? reply.size() : 0;
    if (size < kProxyReplyHeaderBytes || length > size - kProxyReplyHeaderBytes) {
        return false;
    }
    // Byte 0 is not written here; it keeps whatever the mapping held.
    mapping[1] = status;
    for (int i = 0; i < 4; ++i) {
        mapping[2 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    if (length > 0) {
        std::memcpy(mapping + kProxyReplyHeaderBytes, reply.data(), length);
    }
    return true;
}

int ReadProxyReply(const uint8_t* mapping, std::size_t size, std::string_view& reply) {
    // A nonzero status fails before the length is read.
    if (size < kProxyReplyHeaderBytes || mapping[1] != 0) {
        return PROXY_REPLY_FAILED;
    }
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length |= static_cast<uint32_t>(mapping[2 + i]) << (8 * i);
    }
    // A length past the mapping's end is refused; otherwise reply points into the mapping itself
    // and holds only as long as its bytes are left unchanged.
    if (length > size - kProxyReplyHeaderBytes) {
        return PROXY_REPLY_TOO_LONG;
    }
    reply =
        std::string_view(reinterpret_cast<const char*>(mapping + kProxyReplyHeaderBytes), length);
    return PROXY_REPLY_OK;
}
