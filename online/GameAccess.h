#pragma once

#include <array>
#include <cstdint>
#include <string>

class LocalProxyLink;

// The channel to the game server: each request goes through the server's proxy link to a
// script whose name is made afresh from the clock, by GET up to 512 characters of request
// text and by POST up to 65,536; the object keeps the mean of the last 16 response times.
// The request text is percent-encoded on its way into the query or the body.
class CGameAccess {
public:
    static constexpr int kSampleCount = 16;
    static constexpr int kNoAverage = 999999999;
    static constexpr std::size_t kMaxGetRequest = 512;
    static constexpr std::size_t kMaxPostRequest = 65536;

    CGameAccess(const std::string& serverName, int32_t port);
    ~CGameAccess();
    CGameAccess(const CGameAccess&) = delete;
    CGameAccess& operator=(const CGameAccess&) = delete;

    // Sends the request text; the reply receives the server's answer. 0 on success, 1 on
    // failure (a text over 65,536 characters is refused before anything is sent).
    uint8_t Talk(std::string& reply, const std::string& request);
    // Points the object at another server; the statistics start afresh. Always 0.
    uint8_t Redirect(const std::string& serverName, int32_t port);

    LocalProxyLink* Link() const { return m_link; }
    const std::string& ServerName() const { return m_serverName; }
    int32_t Port() const { return m_port; }
    bool TargetValid() const { return m_targetValid; }
    int32_t AverageResponseTime() const { return m_averageResponseTime; }
    int32_t SampleCount() const { return m_sampleCount; }
    const std::array<int32_t, kSampleCount>& ResponseTimes() const { return m_responseTimes; }

private:
    void ClearStatistics();

    LocalProxyLink* m_link = nullptr;
    std::string m_serverName;
    int32_t m_port = 0;
    bool m_targetValid = false;
    int32_t m_averageResponseTime = kNoAverage;
    int32_t m_sampleCount = 0;
    std::array<int32_t, kSampleCount> m_responseTimes{};
};

// The characters that the script names are made of, indexed by 4-bit values of the clock.
extern const char ScriptNameTableA[17];
extern const char ScriptNameTableB[17];

// For the clock value t (milliseconds): the GET object name carrying the request text, and
// the POST script name.
std::string MakeGetObjectName(uint32_t t, const std::string& request);
std::string MakePostScriptName(uint32_t t);
// The POST body carrying the request text.
std::string MakePostBody(const std::string& request);
