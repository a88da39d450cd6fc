/*
 * Builds clock-derived script names and percent-encoded request text, and sends requests over the
 * server's LocalProxyLink while keeping a rolling mean of response times. Talk shifts the 16-slot
 * history before each send, picks GET or POST by request length and stores the new time in slot 0.
 * Redirect clears the history and shuts the old link down before taking the new server's link.
 */
#include "online/GameAccess.h"

#include "online/LocalProxyLink.h"
#include "online/TraceLog.h"
#include "platform/Clock.h"
#include "platform/net/HttpTransfer.h"

const char ScriptNameTableA[17] = "k3xq9tbm2wzr7hdn";
const char ScriptNameTableB[17] = "PVCLSFJYGQWZKDTX";

namespace {

// This is the k-th 4-bit group of t, counting from the lowest; for t = 0x1234, k = 0 gives 4 and k
// = 2 gives 2.
int Nibble(uint32_t t, int k) {
    return static_cast<int>((t >> (4 * k)) & 15);
}

// The request text in the query or body, always ended by one '.'.
std::string WithTextEnd(std::string text) {
    if (text.empty() || text.back() != '.') {
        text.push_back('.');
    }
    return text;
}

std::string EncodedRequest(const std::string& request) {
    return platform::net::PercentEncoded(request, platform::net::KEEP_UNRESERVED);
}

}  // namespace

std::string MakeGetObjectName(uint32_t t, const std::string& request) {
    std::string name = "s";
    // Three characters come from nibbles 2, 0 and 1 of t, in that order, and the encoded request
    // follows the literal "u" in the query.
    for (const int k : {2, 0, 1}) {
        name.push_back(ScriptNameTableA[Nibble(t, k)]);
    }
    return WithTextEnd(name + ".cgi?u" + EncodedRequest(request));
}

std::string MakePostScriptName(uint32_t t) {
    std::string name;
    // Eight characters from table B use every nibble of t once, alternating high and low halves.
    // Three more from table A reuse nibbles 1, 0 and 4.
    for (const int k : {7, 3, 6, 2, 5, 1, 4, 0}) {
        name.push_back(ScriptNameTableB[Nibble(t, k)]);
    }
    for (const int k : {1, 0, 4}) {
        name.push_back(ScriptNameTableA[Nibble(t, k)]);
    }
    return name + ".cgi";
}

std::string MakePostBody(const std::string& request) {
    std::string body = "u";
    body.append(EncodedRequest(request));
    return WithTextEnd(body);
}

CGameAccess::CGameAccess(const std::string& serverName, int32_t port)
    : m_link(LocalProxyLink::Instance(serverName)),
      m_serverName(serverName),
      m_port(port),
      m_targetValid(true) {}

CGameAccess::~CGameAccess() {
    m_link->Shutdown();
}

void CGameAccess::ClearStatistics() {
    m_averageResponseTime = kNoAverage;
    m_sampleCount = 0;
    m_responseTimes.fill(0);
}

uint8_t CGameAccess::Talk(std::string& reply, const std::string& request) {
    ONLINE_TRACE("CGameAccess::Talk");
    // This frees slot 0 for the time of this request, and the oldest time drops off the last slot.
    for (int slot = kSampleCount - 1; slot > 0; --slot) {
        m_responseTimes[slot] = m_responseTimes[slot - 1];
    }
    if (m_sampleCount < kSampleCount) {
        ++m_sampleCount;
    }
    const uint32_t t = platform::NowMs();
    const auto port = static_cast<uint16_t>(m_port & 0xFFFF);
    uint8_t result = 1;
    if (request.size() <= kMaxGetRequest) {
        ONLINE_TRACE("CGameAccess::Talk");
        const std::string target = MakeGetObjectName(t, request);
        result = m_link->Request(false, reply, target.c_str(), port, nullptr, "GET", nullptr, false,
                                 MessagePump());
    } else if (request.size() <= kMaxPostRequest) {
        ONLINE_TRACE("CGameAccess::Talk");
        const std::string script = MakePostScriptName(t);
        const std::string body = MakePostBody(request);
        result = m_link->Request(false, reply, script.c_str(), port, nullptr, "POST", body.c_str(),
                                 false, MessagePump());
    } else {
        return 1;
    }
    m_responseTimes[0] = static_cast<int32_t>(platform::NowMs() - t);
    int64_t sum = 0;
    for (const int32_t time : m_responseTimes) {
        sum += time;
    }
    // The sum covers all 16 slots but is divided by the sample count, which is at least 1 here and
    // caps at 16; unused slots hold 0. After requests of 40 and 60 ms, the mean is 50.
    m_averageResponseTime = static_cast<int32_t>(sum / m_sampleCount);
    ONLINE_TRACE("CGameAccess::Talk");
    return result;
}

uint8_t CGameAccess::Redirect(const std::string& serverName, int32_t port) {
    ONLINE_TRACE("CGameAccess::Redirect");
    ClearStatistics();
    ONLINE_TRACE("CGameAccess::Redirect");
    m_serverName = serverName;
    m_port = port;
    m_targetValid = true;
    ONLINE_TRACE("CGameAccess::Redirect");
    m_link->Shutdown();
    ONLINE_TRACE("CGameAccess::Redirect");
    m_link = LocalProxyLink::Instance(serverName);
    return 0;
}
