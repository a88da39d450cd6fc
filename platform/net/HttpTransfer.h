#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// How a transfer ended.
enum HttpOutcome {
    HTTP_DONE = 0,         // a reply with a 2xx status, read whole
    HTTP_REFUSED = 1,      // the request could not be formed: host, target, verb or headers
    HTTP_SEND_FAILED = 2,  // no reply: the connection, the sending or the reply's head failed
    HTTP_READ_FAILED = 3,  // the reply broke off, or a redirect could not be followed
    HTTP_BAD_STATUS = 4,   // the server answered with a status outside 200..299
    HTTP_TOO_LARGE = 5,    // the reply is longer than the request allows
};

struct HttpRequest {
    std::string_view host;  // a host name or dotted IPv4 address (IsHostName)
    uint16_t port = 80;
    bool secure = false;      // TLS with the server's certificate and name verified
    std::string_view target;  // path and query; a '/' is put in front when it has none
    std::string_view verb = "GET";
    std::vector<std::string> headers;   // "Name: value" lines without their line ends
    const std::string* body = nullptr;  // null: no body (an empty text is still a body)
    std::size_t maxReplyBytes = 0;
    uint32_t timeoutMs = 0;        // for the whole transfer, real time; 0 none
    std::function<void()> onData;  // called after each piece of the reply arrives
};

// Which bytes PercentEncoded keeps as they are; every other byte becomes "%XX".
enum PercentKeep {
    KEEP_PRINTABLE = 0,   // printable ASCII but '#': a request target stays on its line
    KEEP_UNRESERVED = 1,  // letters, digits, '-', '.', '_', '~': a query or form value
};
std::string PercentEncoded(std::string_view text, PercentKeep keep);

// The URL a request goes to: scheme, host, port and the target with every byte outside
// printable ASCII, and '#', percent-encoded (so no target can add a line to the request).
// Empty when the host is not a host name.
std::string HttpRequestUrl(const HttpRequest& request);

// What the transfers of one client share: name lookups and TLS sessions.
class HttpSession {
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    bool IsValid() const { return m_share != nullptr; }

private:
    friend class HttpConnection;
    void* m_share = nullptr;
};

// Requests to servers over connections kept open between them. Redirects are followed,
// but never from https to http and never to another protocol.
class HttpConnection {
public:
    explicit HttpConnection(HttpSession& session);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;
    bool IsValid() const { return m_handle != nullptr; }

    // Sends the request and reads the reply body into `reply` (also after a bad status and
    // up to a break). An HttpOutcome.
    int Perform(const HttpRequest& request, std::string& reply);

private:
    void* m_handle = nullptr;
    void* m_share = nullptr;
};

}  // namespace platform::net
