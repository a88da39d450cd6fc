#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "online/GameAccess.h"
#include "online/LocalProxyLink.h"
#include "tests/online/LoopbackHttpServer.h"
#include "tests/online/ProxyTestSupport.h"
#include "tests/platform/SteppingClock.h"

namespace {

// The script names of the worked example: the clock's nibbles from the highest down are
// 1, 2, 3, 4, 5, 6, 7, 8.
TEST(GameAccessNames, TheWorkedExample) {
    const uint32_t t = 0x12345678;
    const char* a = ScriptNameTableA;
    const char* b = ScriptNameTableB;
    EXPECT_EQ(MakeGetObjectName(t, "req"), std::string("s") + a[6] + a[8] + a[7] + ".cgi?ureq.");
    EXPECT_EQ(MakeGetObjectName(t, "req."), std::string("s") + a[6] + a[8] + a[7] + ".cgi?ureq.");
    EXPECT_EQ(MakeGetObjectName(t, ""), std::string("s") + a[6] + a[8] + a[7] + ".cgi?u.");
    EXPECT_EQ(MakePostScriptName(t), std::string() + b[1] + b[5] + b[2] + b[6] + b[3] + b[7] +
                                         b[4] + b[8] + a[7] + a[8] + a[4] + ".cgi");
    EXPECT_EQ(MakePostBody("x"), "ux.");
    // The request text cannot leave its query or body: every reserved byte is encoded.
    EXPECT_EQ(MakePostBody("a+b c&d=\xe9/"), "ua%2Bb%20c%26d%3D%E9%2F.");
    // Script names stay in URL-safe characters for every clock value.
    for (const char* table : {ScriptNameTableA, ScriptNameTableB}) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(table[i]))) << table[i];
        }
    }
}

// Requests through the real proxy program to a loopback server.
class GameAccessThroughProxy : public ProxyLinkFixture {
protected:
    GameAccessThroughProxy() { LocalProxyLink::SetProgramPath(std::string()); }

    // The clock value at the start of the last request: one of the values read during it.
    template <typename Check>
    void ExpectSomeTime(uint32_t from, uint32_t to, Check check) {
        bool found = false;
        for (uint32_t t = from; t <= to && !found; ++t) {
            found = check(t);
        }
        EXPECT_TRUE(found);
    }

    LoopbackHttpServer m_server;
    SteppingClock m_clock{0x12340000, 1};
    InstalledClock m_installed{m_clock};
};

TEST_F(GameAccessThroughProxy, GetUpTo512CharactersAndPostUpTo65536) {
    CGameAccess access("127.0.0.1", 0x10000 + m_server.Port());
    // clang-format off
    struct Case { std::size_t length; const char* method; };
    const Case cases[] = {{0, "GET"}, {512, "GET"}, {513, "POST"}, {65536, "POST"}};
    // clang-format on
    for (const Case& c : cases) {
        const std::string request(c.length, 'q');
        m_server.Script({ScriptedReply::Answer("reply " + std::to_string(c.length))});
        std::string reply;
        const uint32_t before = m_clock.Peek();
        ASSERT_EQ(access.Talk(reply, request), 0) << c.length;
        const uint32_t after = m_clock.Peek();
        EXPECT_EQ(reply, "reply " + std::to_string(c.length));
        const RecordedRequest seen = m_server.Requests().back();
        EXPECT_EQ(seen.method, c.method);
        if (std::string(c.method) == "GET") {
            EXPECT_EQ(seen.body, "");
            ExpectSomeTime(before, after, [&](uint32_t t) {
                return seen.target == "/" + MakeGetObjectName(t, request);
            });
        } else {
            EXPECT_EQ(seen.body, "u" + request + ".");
            ExpectSomeTime(before, after,
                           [&](uint32_t t) { return seen.target == "/" + MakePostScriptName(t); });
        }
    }
    // One more character is refused before anything is sent; the slots still move.
    const std::size_t sent = m_server.RequestCount();
    std::string reply = "unchanged";
    EXPECT_EQ(access.Talk(reply, std::string(65537, 'q')), 1);
    EXPECT_EQ(reply, "unchanged");
    EXPECT_EQ(m_server.RequestCount(), sent);
    EXPECT_EQ(access.SampleCount(), 5);
    EXPECT_EQ(access.ResponseTimes()[0], access.ResponseTimes()[1]);
}

TEST_F(GameAccessThroughProxy, TheAverageIsTheMeanOfTheLast16Samples) {
    CGameAccess access("127.0.0.1", m_server.Port());
    EXPECT_EQ(access.AverageResponseTime(), CGameAccess::kNoAverage);
    std::vector<int32_t> samples;
    for (int i = 0; i < 20; ++i) {
        std::string reply;
        ASSERT_EQ(access.Talk(reply, "n" + std::to_string(i)), 0);
        samples.push_back(access.ResponseTimes()[0]);
        const std::size_t counted = std::min<std::size_t>(samples.size(), 16);
        const int64_t sum =
            std::accumulate(samples.end() - static_cast<long>(counted), samples.end(), int64_t{0});
        EXPECT_EQ(access.SampleCount(), static_cast<int32_t>(counted));
        EXPECT_EQ(access.AverageResponseTime(),
                  static_cast<int32_t>(sum / static_cast<int64_t>(counted)));
    }
    for (int slot = 0; slot < CGameAccess::kSampleCount; ++slot) {
        EXPECT_EQ(access.ResponseTimes()[slot], samples[samples.size() - 1 - slot]);
    }
}

// A game request answered 404 was retried by the proxy until the link gave it up: 50 s, 305
// requests and 10 proxy restarts. A whole answer comes back at once; only 5xx and 429 are
// tried again.
TEST_F(GameAccessThroughProxy, AnErrorPageComesBackAtOnce) {
    // clang-format off
    struct Case { int status; std::size_t requests; const char* reply; };
    const Case cases[] = {
        {404, 1, "not here"},
        {403, 1, "not for you"},
        {503, 2, "ok"},
        {429, 2, "ok"},
    };
    // clang-format on
    CGameAccess access("127.0.0.1", m_server.Port());
    // The registered link may still be shut down from an earlier object: start it first.
    std::string reply;
    ASSERT_EQ(access.Talk(reply, "start"), 0);
    const int proxy = access.Link()->ProxyProcessId();
    for (const Case& c : cases) {
        m_server.Script({ScriptedReply::Answer(c.reply, c.status)});
        const std::size_t before = m_server.RequestCount();
        ASSERT_EQ(access.Talk(reply, "q"), 0) << c.status;
        EXPECT_EQ(reply, c.reply) << c.status;
        EXPECT_EQ(m_server.RequestCount() - before, c.requests) << c.status;
    }
    // The same proxy served them all, and nothing went wrong enough to log.
    EXPECT_EQ(access.Link()->ProxyProcessId(), proxy);
    EXPECT_EQ(LogMessages(), std::vector<std::string>());
}

TEST_F(GameAccessThroughProxy, ARedirectShutsTheOldLinkDownAndStartsAfresh) {
    LoopbackHttpServer other;
    CGameAccess access("127.0.0.1", m_server.Port());
    std::string reply;
    ASSERT_EQ(access.Talk(reply, "first"), 0);
    LocalProxyLink* old = access.Link();
    EXPECT_TRUE(old->IsRunning());

    EXPECT_EQ(access.Redirect("localhost", other.Port()), 0);
    EXPECT_FALSE(old->IsRunning());
    EXPECT_EQ(access.AverageResponseTime(), CGameAccess::kNoAverage);
    EXPECT_EQ(access.SampleCount(), 0);
    EXPECT_EQ(access.ServerName(), "localhost");
    EXPECT_TRUE(access.TargetValid());
    ASSERT_EQ(access.Talk(reply, "second"), 0);
    EXPECT_EQ(other.RequestCount(), 1u);
    EXPECT_EQ(m_server.RequestCount(), 1u);

    // The old link starts a new proxy when it is used again.
    ASSERT_EQ(old->Request(false, reply, "/again", m_server.Port(), nullptr, "GET", nullptr, false,
                           MessagePump()),
              0);
    EXPECT_EQ(m_server.Requests().back().target, "/again");
    old->Shutdown();
}

}  // namespace
