#include "online/Http.h"

#include <algorithm>
#include <string_view>

#include "online/TraceLog.h"
#include "platform/Clock.h"
#include "platform/net/HttpTransfer.h"

namespace {

constexpr uint16_t kSecurePort = 443;
// Between two messages dispatched while a reply is read.
constexpr uint32_t kPumpIntervalMs = 30;
// The first pause after a failed attempt; each later one doubles, up to kMaxRetryPauseMs.
constexpr uint32_t kRetryPauseMs = 150;
constexpr uint32_t kPumpingRetryPauseMs = 100;
constexpr char kFormContentType[] = "content-type: application/x-www-form-urlencoded";

// The retry settings; the first request of the process uses the short one.
struct RetryProfile {
    uint32_t budgetMs;
    // Attempt number above which a pumping request pauses the shorter time.
    int pumpingAttempts;
};
constexpr RetryProfile kFirstRequestProfile{5000, 2};
constexpr RetryProfile kLaterRequestProfile{120000, 4};

struct ProcessState {
    std::unique_ptr<platform::net::HttpSession> session;
    std::map<std::string, std::unique_ptr<CHttp>> registry;
    // Objects let go while their request was under way (from its pump); they go once it ends.
    std::vector<std::unique_ptr<CHttp>> retired;
    bool firstRequestPending = true;
    bool resetPending = false;
    // Requests under way: more than one when a pump started another from inside a transfer.
    int requestsRunning = 0;
    // The session was asked to end while a transfer used it: it ends when none does.
    bool sessionEndPending = false;
    HttpFailureCounters counters;
};

ProcessState& State() {
    // The trace log is made first so that it outlives the objects whose destructors trace.
    SharedTraceLog();
    static ProcessState state;
    return state;
}

const RetryProfile& ActiveProfile() {
    return State().firstRequestPending ? kFirstRequestProfile : kLaterRequestProfile;
}

// "Name: value\r\n" lines into single lines; a bare CR or LF stays in its line, where the
// transfer refuses it.
std::vector<std::string> HeaderLines(const char* extraHeaders, bool withBody) {
    std::vector<std::string> lines;
    const std::string text = extraHeaders != nullptr ? extraHeaders : "";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 2;
    }
    if (withBody) {
        lines.emplace_back(kFormContentType);
    }
    return lines;
}

// The pause after failed attempt number `attempt` (from 1): the profile's pause, doubled
// for each attempt before, at most kMaxRetryPauseMs.
uint32_t RetryPause(int attempt, uint32_t firstPause) {
    uint32_t pause = firstPause;
    for (int i = 1; i < attempt && pause < CHttp::kMaxRetryPauseMs; ++i) {
        pause *= 2;
    }
    return std::min(pause, CHttp::kMaxRetryPauseMs);
}

// Waits ms; with a pump, in steps of kPumpIntervalMs with the pump run after each, so the
// window of a pumping request keeps answering through pauses of seconds.
void Pause(uint32_t ms, const MessagePump* pump) {
    if (pump == nullptr) {
        platform::SleepMs(ms);
        return;
    }
    while (ms > 0) {
        const uint32_t step = std::min(ms, kPumpIntervalMs);
        platform::SleepMs(step);
        ms -= step;
        (*pump)();
    }
}

}  // namespace

bool IsSafeToRepeat(const char* verb, const char* body) {
    const std::string_view name = verb != nullptr && verb[0] != '\0' ? verb : "GET";
    return body == nullptr && (name == "GET" || name == "HEAD" || name == "OPTIONS");
}

// Marks a request of an object as under way, and carries out a shutdown asked for meanwhile.
class CHttp::RequestScope {
public:
    explicit RequestScope(CHttp& http) : m_http(http) {
        m_http.m_busy = true;
        ++State().requestsRunning;
    }
    ~RequestScope() {
        m_http.m_busy = false;
        ProcessState& state = State();
        --state.requestsRunning;
        if (m_http.m_shutdownPending) {
            m_http.m_shutdownPending = false;
            m_http.Shutdown();
        }
        if (state.requestsRunning == 0 && state.sessionEndPending) {
            EndSession();
        }
    }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    CHttp& m_http;
};

CHttp::CHttp(const std::string& hostName) : m_name(hostName) {
    ONLINE_TRACE("CHttp::CHttp");
    InitWinInet();
}

CHttp::~CHttp() {
    ONLINE_TRACE("CHttp::~CHttp");
    CloseConnection();
}

void CHttp::InitWinInet() {
    ProcessState& state = State();
    if (state.session) {
        return;
    }
    ONLINE_TRACE("CHttp::InitWinInet");
    auto session = std::make_unique<platform::net::HttpSession>();
    if (session->IsValid()) {
        state.session = std::move(session);
    }
}

void CHttp::CloseConnection() {
    m_connection.reset();
}

uint8_t CHttp::Request(bool pumpMessages, std::vector<char>& replyBuffer, const char* objectName,
                       uint16_t port, const char* extraHeaders, const char* verb, const char* body,
                       bool secure, const MessagePump& pump, uint32_t timeLimitMs) {
    ONLINE_TRACE("CHttp::Request");
    ProcessState& state = State();
    replyBuffer.clear();
    if (m_busy) {
        // Started from a pump inside this object's own transfer, whose handle is in use.
        return 1;
    }
    const RequestScope running(*this);
    m_lastStatus = 0;
    const std::string bodyText = body != nullptr ? body : "";
    platform::net::HttpRequest request;
    request.host = m_name;
    request.port = port;
    request.secure = secure || port == kSecurePort;
    request.target = objectName != nullptr ? objectName : "";
    request.verb = verb != nullptr && verb[0] != '\0' ? verb : "GET";
    const bool safeToRepeat = IsSafeToRepeat(verb, body);
    request.repeatable = safeToRepeat;
    request.headers = HeaderLines(extraHeaders, body != nullptr);
    request.body = body != nullptr ? &bodyText : nullptr;
    request.maxReplyBytes = kMaxHttpReplyBytes;
    uint32_t lastPump = platform::NowMs();
    request.onData = [&] {
        if (pumpMessages && pump && platform::NowMs() - lastPump > kPumpIntervalMs) {
            lastPump = platform::NowMs();
            pump();
        }
    };

    // The profile's budget, chosen anew at each use, cut to the caller's limit.
    const auto budgetMs = [timeLimitMs] {
        const uint32_t budget = ActiveProfile().budgetMs;
        return timeLimitMs > 0 ? std::min(budget, timeLimitMs) : budget;
    };
    const uint32_t start = platform::NowMs();
    std::string reply;
    for (int attempt = 1;; ++attempt) {
        ONLINE_TRACE("CHttp::Request");
        if (state.resetPending) {
            state.resetPending = false;
            CloseConnection();
            // A request that a pump started inside another's transfer leaves the session that
            // transfer uses.
            if (state.requestsRunning == 1) {
                EndSession();
            }
        }
        InitWinInet();
        bool stop = false;
        // This attempt's own outcome: a request a pump starts inside it may set the
        // process-wide flag meanwhile.
        bool failed = false;
        if (!state.session) {
            ++state.counters.NoRootHandleFailures;
            failed = true;
        } else {
            if (!m_connection) {
                auto connection = std::make_unique<platform::net::HttpConnection>(*state.session);
                if (connection->IsValid()) {
                    m_connection = std::move(connection);
                }
            }
            if (!m_connection) {
                ++state.counters.ConnectFailures;
                failed = true;
            } else {
                const uint32_t elapsed = platform::NowMs() - start;
                const uint32_t budget = budgetMs();
                request.timeoutMs = elapsed < budget ? budget - elapsed : 1;
                ONLINE_TRACE("CHttp::Request");
                switch (m_connection->Perform(request, reply)) {
                    case platform::net::HTTP_DONE:
                        // Any whole answer: the same request would get the same again.
                        m_lastStatus = m_connection->Status();
                        break;
                    case platform::net::HTTP_REFUSED:
                        // Nothing can be sent for this request: trying again cannot help.
                        stop = true;
                        break;
                    case platform::net::HTTP_SEND_FAILED:
                        ++state.counters.SendFailures;
                        failed = true;
                        break;
                    case platform::net::HTTP_BAD_STATUS:
                        // "Try later": but a request the server may have acted on is not
                        // sent twice.
                        ++state.counters.StatusFailures;
                        if (safeToRepeat) {
                            failed = true;
                        } else {
                            m_lastStatus = m_connection->Status();
                            stop = true;
                        }
                        break;
                    case platform::net::HTTP_TOO_LARGE:
                        // The same reply would come again.
                        ++state.counters.ReadFailures;
                        stop = true;
                        break;
                    default:
                        // The answer began, so the server has the request: one it may have
                        // acted on is not sent twice.
                        ++state.counters.ReadFailures;
                        if (safeToRepeat) {
                            failed = true;
                        } else {
                            stop = true;
                        }
                        break;
                }
            }
        }
        state.resetPending = state.resetPending || failed;
        if (!failed && !stop) {
            ONLINE_TRACE("CHttp::Request");
            state.firstRequestPending = false;
            replyBuffer.assign(reply.begin(), reply.end());
            return 0;
        }
        if (!stop) {
            // Spaced out so a failing server is not hammered, and never past the budget.
            const RetryProfile& profile = ActiveProfile();
            const bool pumps = pumpMessages && pump;
            const bool pumping = pumps && attempt > profile.pumpingAttempts;
            const uint32_t budget = budgetMs();
            const uint32_t elapsed = platform::NowMs() - start;
            const uint32_t untilBudget = elapsed <= budget ? budget - elapsed + 1 : 0;
            Pause(std::min(RetryPause(attempt, pumping ? kPumpingRetryPauseMs : kRetryPauseMs),
                           untilBudget),
                  pumps ? &pump : nullptr);
            stop = platform::NowMs() - start > budget;
        }
        if (stop) {
            ONLINE_TRACE("CHttp::Request");
            state.firstRequestPending = false;
            return 1;
        }
    }
}

uint8_t CHttp::Request(bool pumpMessages, std::string& reply, const char* objectName, uint16_t port,
                       const char* extraHeaders, const char* verb, const char* body, bool secure,
                       const MessagePump& pump, uint32_t timeLimitMs) {
    ONLINE_TRACE("CHttp::Request");
    std::vector<char> replyBuffer;
    const uint8_t result = Request(pumpMessages, replyBuffer, objectName, port, extraHeaders, verb,
                                   body, secure, pump, timeLimitMs);
    reply.clear();
    if (result == 0) {
        reply.assign(replyBuffer.data(),
                     std::find(replyBuffer.begin(), replyBuffer.end(), '\0') - replyBuffer.begin());
    }
    State().firstRequestPending = false;
    return result;
}

void CHttp::Shutdown() {
    ONLINE_TRACE("CHttp::Shutdown");
    if (m_busy) {
        // Asked from the pump of this object's own transfer: done when that ends.
        m_shutdownPending = true;
        return;
    }
    CloseConnection();
    ONLINE_TRACE("CHttp::Shutdown");
    EndSessionWhenUnused();
}

CHttp* CHttp::Instance(const std::string& hostName) {
    auto& registry = State().registry;
    auto found = registry.find(hostName);
    if (found == registry.end()) {
        ONLINE_TRACE("CHttp::Instance");
        found = registry.emplace(hostName, std::make_unique<CHttp>(hostName)).first;
    }
    ONLINE_TRACE("CHttp::Instance");
    return found->second.get();
}

void CHttp::InstanceDelete() {
    DeleteInstances("CHttp::InstanceDelete");
}

void CHttp::ShutdownAll() {
    DeleteInstances("CHttp::ShutdownAll");
    ONLINE_TRACE("CHttp::ShutdownAll");
    EndSessionWhenUnused();
}

void CHttp::EndSessionWhenUnused() {
    // A transfer that a pump interrupted still uses the session: it ends when that returns.
    if (State().requestsRunning == 0) {
        EndSession();
    } else {
        State().sessionEndPending = true;
    }
}

void CHttp::EndSession() {
    // A connection holds the session's shared handle: none may outlive it.
    ProcessState& state = State();
    state.sessionEndPending = false;
    for (auto& entry : state.registry) {
        if (entry.second != nullptr && !entry.second->m_busy) {
            entry.second->CloseConnection();
        }
    }
    for (auto& http : state.retired) {
        if (!http->m_busy) {
            http->CloseConnection();
        }
    }
    state.session.reset();
}

void CHttp::DeleteInstances(const char* traceName) {
    ONLINE_TRACE(traceName);
    ProcessState& state = State();
    for (auto& entry : state.registry) {
        if (entry.second->m_busy) {
            state.retired.push_back(std::move(entry.second));
        } else {
            entry.second.reset();
        }
    }
    ONLINE_TRACE(traceName);
    state.registry.clear();
    std::erase_if(state.retired, [](const std::unique_ptr<CHttp>& http) { return !http->m_busy; });
}

const HttpFailureCounters& CHttp::FailureCounters() {
    return State().counters;
}

bool CHttp::IsSessionOpen() {
    return State().session != nullptr;
}

std::size_t CHttp::InstanceCount() {
    return State().registry.size();
}

void CHttp::ResetProcessState() {
    ProcessState& state = State();
    state.registry.clear();
    state.retired.clear();
    state.session.reset();
    state.firstRequestPending = true;
    state.resetPending = false;
    state.sessionEndPending = false;
    state.counters = HttpFailureCounters{};
}
