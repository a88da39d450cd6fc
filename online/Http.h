#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {
class HttpConnection;
}

// Longest reply a request accepts: what one proxy reply record can carry back.
inline constexpr std::size_t kMaxHttpReplyBytes = 4194298;

// Failed request steps, one count per kind; only ever incremented.
struct HttpFailureCounters {
    uint32_t NoRootHandleFailures = 0;  // the process's HTTP session could not be opened
    uint32_t ConnectFailures = 0;       // no connection object for the host
    uint32_t SendFailures = 0;          // no reply: connecting or sending failed
    uint32_t ReadFailures = 0;          // the reply broke off or was too long
    uint32_t StatusFailures = 0;        // the server answered 5xx or 429: try later
};

// Called now and then while a reply is read, so a window stays responsive.
using MessagePump = std::function<void()>;

// Whether a request may be sent again once the server may have had it: no body, and a verb a
// server must not act on (RFC 9110 "safe"). A missing or empty verb is a GET.
bool IsSafeToRepeat(const char* verb, const char* body);

// The HTTP client of one server host. Objects live in a process-wide registry by host name
// and share one process-wide session (the root handle); each keeps its own connection.
// A whole answer is the request's result at once, whatever its status, except 5xx and 429,
// which ask to try later. Those, and every failure to reach the server or read its reply,
// are retried from fresh handles, with a pause that doubles after each attempt (up to
// kMaxRetryPauseMs) until the time budget is spent: 5 s for the first request of the
// process, 120 s after that, less where the caller sets a time limit. A request the server may have
// acted on (one with a body, or a verb other than GET, HEAD and OPTIONS) is not sent again once any
// byte of its answer, or of a redirect on its way, has come: a 5xx or 429 answer to it, or one that
// breaks off (in its head too), is a failure at once. All calls from one thread. A pump may call
// back in: a request on an object whose own request is under way fails at once, and what would
// close or destroy a connection or the session that a transfer under way uses waits until that
// transfer ends (an object let go meanwhile goes at the next InstanceDelete or ShutdownAll; a
// session asked to end, when the last one ends).
class CHttp {
public:
    static constexpr uint32_t kMaxRetryPauseMs = 2400;

    explicit CHttp(const std::string& hostName);
    ~CHttp();
    CHttp(const CHttp&) = delete;
    CHttp& operator=(const CHttp&) = delete;

    // Opens the process's session (the root handle) if none is open.
    static void InitWinInet();

    // Sends one request and reads the reply. objectName is the path and query, verb "GET"
    // or "POST" (null: "GET"); a body (even an empty one) is sent form-encoded with its
    // content type. extraHeaders are "Name: value" lines each ended by CR LF. Port 443
    // makes the request secure. The pump is called at most every 30 ms while the reply is
    // read, when pumpMessages is set. 0 when an answer came (its body is the reply and its
    // status LastStatus), 1 on failure (with an empty reply; LastStatus holds the status of
    // an answer that was refused). The raw form keeps every byte of the reply. A time limit
    // (ms, 0 none) ends the request sooner than its budget would, retries and all.
    uint8_t Request(bool pumpMessages, std::vector<char>& replyBuffer, const char* objectName,
                    uint16_t port, const char* extraHeaders, const char* verb, const char* body,
                    bool secure, const MessagePump& pump, uint32_t timeLimitMs = 0);
    // The text form: the reply up to its first NUL byte.
    uint8_t Request(bool pumpMessages, std::string& reply, const char* objectName, uint16_t port,
                    const char* extraHeaders, const char* verb, const char* body, bool secure,
                    const MessagePump& pump, uint32_t timeLimitMs = 0);

    // Closes this object's connection, then the process's session.
    void Shutdown();

    const std::string& HostName() const { return m_name; }
    // The status of the answer of this object's last request; 0 when it got none.
    long LastStatus() const { return m_lastStatus; }

    // The registered object of a host, made and registered on first use.
    static CHttp* Instance(const std::string& hostName);
    // Destroys every registered object; the session stays open.
    static void InstanceDelete();
    // InstanceDelete, then the session is closed. The exit-time call.
    static void ShutdownAll();

    static const HttpFailureCounters& FailureCounters();
    static bool IsSessionOpen();
    static std::size_t InstanceCount();
    // Back to the state of a new process: everything closed and destroyed, the first-request
    // profile pending again and the counters at 0 (tests).
    static void ResetProcessState();

private:
    void CloseConnection();
    // Destroys every registered object under the trace name of the calling operation.
    static void DeleteInstances(const char* traceName);
    // Closes the session, after the connections on it of every object not in a transfer.
    static void EndSession();
    // EndSession now, or once no transfer uses the session.
    static void EndSessionWhenUnused();

    std::string m_name;
    std::unique_ptr<platform::net::HttpConnection> m_connection;
    long m_lastStatus = 0;
    bool m_busy = false;             // a request of this object is under way
    bool m_shutdownPending = false;  // Shutdown was asked while it was
    class RequestScope;
};
