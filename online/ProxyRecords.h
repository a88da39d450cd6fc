#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The records that the proxy link and the local proxy program exchange through their shared
// mapping, and the names of the shared objects. Multi-byte numbers are little-endian.

inline constexpr std::size_t kProxyMappingBytes = 4194304;
// Status byte, reply length; the reply bytes follow.
inline constexpr std::size_t kProxyReplyHeaderBytes = 6;
inline constexpr std::size_t kMaxProxyReplyBytes = kProxyMappingBytes - kProxyReplyHeaderBytes;

// Byte 0 of the mapping, written by the client before it sets event A.
enum ProxyCommand : uint8_t {
    PROXY_PERFORM_REQUEST = 0,
    PROXY_END = 1,
    // Written by the proxy over the command once it has read the request, before any of it can
    // reach the server; its reply leaves it in place.
    PROXY_REQUEST_TAKEN = 2,
};

// The proxy's side: the request in the mapping is taken.
inline void MarkProxyRequestTaken(uint8_t* mapping) {
    mapping[0] = PROXY_REQUEST_TAKEN;
}
// Whether a proxy took the request in the mapping: read once that proxy has ended.
inline bool IsProxyRequestTaken(const uint8_t* mapping) {
    return mapping[0] == PROXY_REQUEST_TAKEN;
}

// How long the link waits for the proxy's answer to a request, from the moment it set event A.
inline constexpr uint32_t kProxyAnswerWindowMs = 5000;

// The base of the object names, given to the proxy with -n.
inline constexpr char kProxyBaseName[] = "Tobi-Rek Local Proxy";
// The number given with -t.
inline constexpr int kProxyPollMs = 1000;

// The three shared objects of one client process and server.
struct ProxyObjectNames {
    std::string mapping;
    std::string eventA;  // the client's "a command lies in the mapping"
    std::string eventB;  // the proxy's "the reply lies in the mapping"
};
ProxyObjectNames MakeProxyObjectNames(std::string_view baseName, std::string_view serverName,
                                      int clientProcessId);
// The client process id in the name of one of those objects under kProxyBaseName; 0 when the
// name is not one of them.
int ProxyClientOf(std::string_view objectName);

// A request record. A missing text travels as an empty one.
struct ProxyRequest {
    bool pumpMessages = false;
    std::string objectName;
    uint16_t port = 0;
    std::string extraHeaders;
    std::string verb;
    std::string body;
    bool secure = false;
};

// Writes the request record at the start of `mapping` (command byte included); its length,
// or 0 when it does not fit. Bytes after the record are left as they were.
std::size_t WriteProxyRequest(const ProxyRequest& request, uint8_t* mapping, std::size_t size);
// Reads a request record; false when it does not end within `size` bytes or its command
// byte is not PROXY_PERFORM_REQUEST.
bool ReadProxyRequest(const uint8_t* mapping, std::size_t size, ProxyRequest& request);

// Writes a reply record: status 0 and the reply bytes, or a non-zero status alone. False
// when the reply does not fit.
bool WriteProxyReply(uint8_t status, std::string_view reply, uint8_t* mapping, std::size_t size);

enum ProxyReplyResult {
    PROXY_REPLY_OK = 0,
    PROXY_REPLY_FAILED = 1,    // the proxy's status byte is not 0
    PROXY_REPLY_TOO_LONG = 2,  // the length field runs past the mapping
};
// Reads a reply record; on PROXY_REPLY_OK `reply` views its bytes inside the mapping.
int ReadProxyReply(const uint8_t* mapping, std::size_t size, std::string_view& reply);
