#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// How a transfer ended.
enum HttpOutcome {
    HTTP_DONE = 0,         // a whole answer, whatever its status (HttpConnection::Status)
    HTTP_REFUSED = 1,      // the request could not be formed: host, target, verb or headers,
                           // or a HEAD with a body
    HTTP_SEND_FAILED = 2,  // no byte of an answer came, on any hop: connecting or sending
                           // failed, or the connection ended before the answer began
    HTTP_READ_FAILED = 3,  // an answer began (a byte of it came, on any hop) and broke off,
                           // also within its head
    HTTP_BAD_STATUS = 4,   // a whole answer that asks to try later: 5xx or 429
    HTTP_TOO_LARGE = 5,    // the reply is longer than the request allows
};

struct HttpRequest {
    std::string_view host;  // a host name or dotted IPv4 address (IsHostName)
    uint16_t port = 80;
    bool secure = false;                // TLS with the server's certificate and name verified
    std::string_view target;            // path and query; a '/' is put in front when it has none
    std::string_view verb = "GET";      // a HEAD's answer is whole at the end of its head
    std::vector<std::string> headers;   // "Name: value" lines without their line ends
    const std::string* body = nullptr;  // null: no body (an empty text is still a body)
    std::size_t maxReplyBytes = 0;
    uint32_t timeoutMs = 0;        // for the whole transfer, real time; 0 none
    std::function<void()> onData;  // called after each piece of the reply arrives
    // False for a request the server may have acted on: once a byte of its answer has come,
    // or of any answer on the way through its redirects, it is not sent again, not even by
    // the transfer library on a connection kept from before that turns out to have ended.
    bool repeatable = true;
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
    // Sessions whose shared state is held: the open ones, and any ended while a connection
    // still used it (that state can then never be freed).
    static std::size_t LiveCount();

private:
    friend class HttpConnection;
    void* m_share = nullptr;
};

// Requests to servers over connections kept open between them. Redirects are followed
// (up to kMaxRedirects) only to the same scheme, host and port, so the request's headers and
// body never reach another server; a redirect elsewhere is the answer itself.
class HttpConnection {
public:
    explicit HttpConnection(HttpSession& session);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;
    bool IsValid() const { return m_handle != nullptr; }

    static constexpr int kMaxRedirects = 5;

    // Sends the request and reads the reply body into `reply` (also after a bad status and
    // up to a break). An HttpOutcome.
    int Perform(const HttpRequest& request, std::string& reply);
    // The status of the last answer Perform read (after its redirects); 0 when none came.
    long Status() const { return m_status; }

    // What came in on each of the connection's sockets, to tell whether an answer began.
    struct Sockets;

private:
    void* m_handle = nullptr;
    void* m_share = nullptr;
    long m_status = 0;
    std::unique_ptr<Sockets> m_sockets;
};

}  // namespace platform::net
