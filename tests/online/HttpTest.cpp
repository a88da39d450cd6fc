#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "online/Http.h"
#include "online/TraceLog.h"
#include "platform/Clock.h"
#include "platform/net/HttpTransfer.h"
#include "tests/online/LoopbackHttpServer.h"
#include "tests/platform/SteppingClock.h"

namespace {

constexpr char kHost[] = "127.0.0.1";

// A clock that stands still while requests run and keeps every pause asked of it.
class PauseRecordingClock final : public platform::Clock {
public:
    uint32_t NowMs() override { return m_now; }
    void SleepMs(uint32_t ms) override {
        m_now += ms;
        pauses.push_back(ms);
    }
    std::vector<uint32_t> pauses;

private:
    uint32_t m_now = 50000;
};

class HttpClient : public testing::Test {
protected:
    HttpClient() { CHttp::ResetProcessState(); }
    ~HttpClient() override { CHttp::ResetProcessState(); }

    uint8_t Get(std::string& reply, const char* target = "/x") {
        return CHttp::Instance(kHost)->Request(false, reply, target, m_server.Port(), nullptr,
                                               "GET", nullptr, false, MessagePump());
    }
    // A port nothing listens on: every attempt fails at once.
    static uint16_t ClosedPort() {
        LoopbackListener listener;
        return listener.Port();
    }
    std::string HostLine() { return "Host: 127.0.0.1:" + std::to_string(m_server.Port()) + "\r\n"; }

    LoopbackHttpServer m_server;
    platform::ManualClock m_clock{50000};
    InstalledClock m_installed{m_clock};
};

TEST_F(HttpClient, TheRequestCarriesItsHeadersAndTheFormTypeOnlyWithABody) {
    std::string reply;
    CHttp* http = CHttp::Instance(kHost);
    ASSERT_EQ(Get(reply, "s.cgi?u1."), 0);
    EXPECT_EQ(reply, "ok");
    ASSERT_EQ(http->Request(false, reply, "/post.cgi", m_server.Port(), nullptr, "POST", "u2.",
                            false, MessagePump()),
              0);
    ASSERT_EQ(http->Request(false, reply, "/h", m_server.Port(), "X-One: 1\r\nX-Two: 2\r\n", "POST",
                            "", false, MessagePump()),
              0);
    const std::vector<RecordedRequest> seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // The connection is kept between requests.
    EXPECT_EQ(m_server.ConnectionCount(), 1u);
    EXPECT_EQ(seen[0].head, "GET /s.cgi?u1. HTTP/1.1\r\n" + HostLine() + "\r\n");
    EXPECT_EQ(seen[1].head, "POST /post.cgi HTTP/1.1\r\n" + HostLine() +
                                "content-type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 3\r\n\r\n");
    EXPECT_EQ(seen[1].body, "u2.");
    // An empty body is still a body.
    EXPECT_EQ(seen[2].head, "POST /h HTTP/1.1\r\n" + HostLine() +
                                "X-One: 1\r\nX-Two: 2\r\n"
                                "content-type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 0\r\n\r\n");
}

TEST_F(HttpClient, RepliesOfEverySizeAndTheTextFormCutsAtANul) {
    // clang-format off
    const std::vector<std::string> bodies = {"", std::string(4096, 'r'), std::string(1 << 20, 's')};
    // clang-format on
    for (const std::string& body : bodies) {
        m_server.Script({ScriptedReply::Answer(body)});
        std::string reply = "old";
        ASSERT_EQ(Get(reply), 0);
        EXPECT_EQ(reply, body) << body.size();
    }
    const std::string withNul("ab\0cd", 5);
    m_server.Script({ScriptedReply::Answer(withNul), ScriptedReply::Answer(withNul)});
    std::string text;
    ASSERT_EQ(Get(text), 0);
    EXPECT_EQ(text, "ab");
    std::vector<char> raw;
    ASSERT_EQ(CHttp::Instance(kHost)->Request(false, raw, "/", m_server.Port(), nullptr, "GET",
                                              nullptr, false, MessagePump()),
              0);
    EXPECT_EQ(std::string(raw.begin(), raw.end()), withNul);

    // A slow reply is waited for.
    ScriptedReply slow = ScriptedReply::Answer("late");
    slow.delayMs = 200;
    m_server.Script({slow});
    ASSERT_EQ(Get(text), 0);
    EXPECT_EQ(text, "late");
}

TEST_F(HttpClient, FailuresAreRetriedFromFreshHandlesUntilOneSucceeds) {
    m_server.Script({ScriptedReply::Close(), ScriptedReply::Answer("busy", 500),
                     ScriptedReply::Close(), ScriptedReply::Answer("done")});
    std::string reply;
    ASSERT_EQ(Get(reply), 0);
    EXPECT_EQ(reply, "done");
    EXPECT_EQ(m_server.RequestCount(), 4u);
    // Each attempt after a failure starts from new handles, so on a new connection.
    EXPECT_EQ(m_server.ConnectionCount(), 4u);
    EXPECT_EQ(CHttp::FailureCounters().SendFailures, 2u);
    EXPECT_EQ(CHttp::FailureCounters().StatusFailures, 1u);
    // A pause after each failed attempt, doubling from 150 ms: 150 + 300 + 600.
    EXPECT_EQ(m_clock.SleepCalls(), 3u);
    EXPECT_EQ(m_clock.TotalSlept(), 1050u);
    EXPECT_EQ(CHttp::Instance(kHost)->LastStatus(), 200);
}

// Every answer outside 2xx was taken for a failure and tried again until the budget ran out
// (a 404 took 50 s and 305 requests through the proxy). A whole answer is the result.
TEST_F(HttpClient, AWholeAnswerIsTheResultAtOnceUnlessItAsksForLater) {
    // clang-format off
    struct Case { int status; bool retried; };
    const Case cases[] = {
        {404, false}, {403, false}, {400, false}, {401, false}, {410, false}, {418, false},
        {302, false}, {500, true}, {502, true}, {503, true}, {429, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        m_server.Script({ScriptedReply::Answer("page " + std::to_string(c.status), c.status),
                         ScriptedReply::Answer("later")});
        const std::size_t before = m_server.RequestCount();
        const uint32_t sleepsBefore = m_clock.SleepCalls();
        std::string reply;
        ASSERT_EQ(Get(reply), 0) << c.status;
        EXPECT_EQ(reply, c.retried ? "later" : "page " + std::to_string(c.status)) << c.status;
        EXPECT_EQ(CHttp::Instance(kHost)->LastStatus(), c.retried ? 200 : c.status);
        EXPECT_EQ(m_server.RequestCount() - before, c.retried ? 2u : 1u) << c.status;
        EXPECT_EQ(m_clock.SleepCalls() - sleepsBefore, c.retried ? 1u : 0u) << c.status;
        EXPECT_EQ(CHttp::FailureCounters().StatusFailures, c.retried ? 1u : 0u) << c.status;
        m_server.Script({});
    }
}

// A POST answered with a 5xx was sent again, and so acted on twice by the server. A request
// that no answer came back for is still tried again.
TEST_F(HttpClient, ARequestTheServerMayHaveActedOnIsNotRepeatedAfterAnAnswer) {
    // clang-format off
    struct Case { const char* verb; const char* body; ScriptedReply first; uint8_t result; std::size_t requests; long status; };
    const Case cases[] = {
        {"POST", "u=1", ScriptedReply::Answer("busy", 500), 1, 1, 500},
        {"POST", "u=1", ScriptedReply::Answer("busy", 503), 1, 1, 503},
        {"POST", "", ScriptedReply::Answer("slow down", 429), 1, 1, 429},
        {"PUT", nullptr, ScriptedReply::Answer("busy", 502), 1, 1, 502},
        {"GET", "u=1", ScriptedReply::Answer("busy", 500), 1, 1, 500},
        {"GET", nullptr, ScriptedReply::Answer("busy", 500), 0, 2, 200},
        {"HEAD", nullptr, ScriptedReply::Answer("", 503), 0, 2, 200},
        {"POST", "u=1", ScriptedReply::Close(), 0, 2, 200},
    };
    // clang-format on
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        m_server.Script({c.first, ScriptedReply::Answer("")});
        const std::size_t before = m_server.RequestCount();
        std::string reply = "old";
        CHttp* http = CHttp::Instance(kHost);
        EXPECT_EQ(http->Request(false, reply, "/act", m_server.Port(), nullptr, c.verb, c.body,
                                false, MessagePump()),
                  c.result)
            << c.verb << c.first.status;
        EXPECT_EQ(m_server.RequestCount() - before, c.requests) << c.verb << c.first.status;
        EXPECT_EQ(http->LastStatus(), c.status) << c.verb << c.first.status;
        EXPECT_EQ(reply, "") << c.verb << c.first.status;
        m_server.Script({});
    }
}

// A request not safe to repeat whose answer broke off after its status line was sent again
// until its budget ran out (6 times in the first 5 s, 53 in two minutes): a server that had
// answered 200 acted on it every time. Once any byte of an answer has come, it is not sent
// again, by this client or by the transfer library on a connection kept from before.
TEST_F(HttpClient, ARequestTheServerMayHaveActedOnIsNotSentAgainOnceItsAnswerBegan) {
    const std::string okHead = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789";
    const std::string busyHead = "HTTP/1.1 503 Busy\r\nContent-Length: 100\r\n\r\n0123456789";
    // clang-format off
    struct Case { const char* name; const char* verb; const char* body; bool keptConnection; std::string answer; std::size_t requests; };
    const std::vector<Case> cases = {
        {"A200HeadAndPartOfItsBody",        "POST", "u=1",   false, okHead,                          1},
        {"A503HeadAndPartOfItsBody",        "POST", "u=1",   false, busyHead,                        1},
        {"AHeadWithoutItsEnd",              "POST", "u=1",   false, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n", 1},
        {"AStatusLineCutShort",             "POST", "",      false, "HTTP/1.1 2",                    1},
        {"OneByte",                         "POST", "u=1",   false, "H",                             1},
        {"OnAKeptConnectionAStatusLineCut", "POST", "u=1",   true,  "HTTP/1.1 2",                    1},
        {"OnAKeptConnectionPartOfABody",    "POST", "u=1",   true,  okHead,                          1},
        {"APutWithoutABody",                "PUT",  nullptr, false, okHead,                          1},
        {"AGetIsSentAgain",                 "GET",  nullptr, false, okHead,                          2},
        {"AGetCutInItsStatusLine",          "GET",  nullptr, false, "HTTP/1.1 2",                    2},
        // A status line and then the end was read as a whole answer: success, 200, no reply.
        {"APostCutAfterItsStatusLine",      "POST", "u=1",   false, "HTTP/1.1 200 OK\r\n",           1},
        {"APutCutAfterItsStatusLine",       "PUT",  nullptr, false, "HTTP/1.1 200 OK\r\n",           1},
        {"AGetCutAfterItsStatusLine",       "GET",  nullptr, false, "HTTP/1.1 200 OK\r\n",           2},
        {"AHeadCutAfterItsStatusLine",      "HEAD", nullptr, false, "HTTP/1.1 200 OK\r\n",           2},
        {"AGetCutAfterAHeader",             "GET",  nullptr, false, "HTTP/1.1 200 OK\r\nX-A: 1\r\n", 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        CHttp* http = CHttp::Instance(kHost);
        std::string reply;
        if (c.keptConnection) {
            m_server.Script({ScriptedReply::Answer("warm")});
            ASSERT_EQ(Get(reply), 0) << c.name;
        }
        m_server.Script({ScriptedReply::Raw(c.answer), ScriptedReply::Answer("again")});
        const std::size_t before = m_server.RequestCount();
        reply = "old";
        EXPECT_EQ(http->Request(false, reply, "/act", m_server.Port(), nullptr, c.verb, c.body,
                                false, MessagePump()),
                  c.requests == 1 ? 1 : 0)
            << c.name;
        EXPECT_EQ(m_server.RequestCount() - before, c.requests) << c.name;
        // The answer to a HEAD carries no body.
        const bool bodyComes = c.requests > 1 && std::string(c.verb) != "HEAD";
        EXPECT_EQ(reply, bodyComes ? "again" : "") << c.name;
        EXPECT_EQ(http->LastStatus(), c.requests == 1 ? 0 : 200) << c.name;
        EXPECT_EQ(CHttp::FailureCounters().ReadFailures, 1u) << c.name;
        m_server.Script({});
    }
}

// A request not safe to repeat answered by a whole redirect, whose next hop hung up, was sent
// again until its budget ran out (6 times in the first 5 s): the sign that an answer began was
// cleared at each hop. The answer of any hop counts, also on a connection the hop kept.
TEST_F(HttpClient, ARequestTheServerMayHaveActedOnIsNotSentAgainOnceAnyHopAnswered) {
    // clang-format off
    struct Case { const char* name; const char* verb; const char* body; int status; bool hopOnTheSameConnection; const char* hopVerb; std::size_t requests; };
    const Case cases[] = {
        {"A302ThenAHangUp",                   "POST", "u=1",   302, false, "GET",  2},
        {"A307ThenAHangUp",                   "POST", "u=1",   307, false, "POST", 2},
        {"A302OnAKeptConnectionThenAHangUp",  "POST", "u=1",   302, true,  "GET",  2},
        {"A307OnAKeptConnectionThenAHangUp",  "POST", "",      307, true,  "POST", 2},
        {"AGetIsSentAgain",                   "GET",  nullptr, 302, false, "GET",  3},
    };
    // clang-format on
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        CHttp* http = CHttp::Instance(kHost);
        ScriptedReply moved = ScriptedReply::Answer("moved", c.status);
        moved.extraHeaders = "Location: /next\r\n";
        if (!c.hopOnTheSameConnection) {
            moved.extraHeaders += "Connection: close\r\n";
        }
        m_server.Script({moved, ScriptedReply::Close(), ScriptedReply::Answer("again")});
        const std::size_t before = m_server.RequestCount();
        std::string reply = "old";
        const bool repeated = c.requests > 2;
        EXPECT_EQ(http->Request(false, reply, "/act", m_server.Port(), nullptr, c.verb, c.body,
                                false, MessagePump()),
                  repeated ? 0 : 1)
            << c.name;
        const std::vector<RecordedRequest> seen = m_server.Requests();
        ASSERT_EQ(seen.size() - before, c.requests) << c.name;
        EXPECT_EQ(seen[before].method, c.verb) << c.name;
        EXPECT_EQ(seen[before + 1].method, c.hopVerb) << c.name;
        EXPECT_EQ(seen[before + 1].target, "/next") << c.name;
        EXPECT_EQ(reply, repeated ? "again" : "") << c.name;
        m_server.Script({});
    }
}

// A HEAD was sent as a custom verb on a GET, so the transfer waited for the body that the
// Content-Length of its answer announces and that never comes: against an ordinary server
// 6 HEADs and a failure after 5 s (one that ends the connection after the head), or one HEAD
// waited out for the whole budget (one that keeps it). A HEAD answer is whole at the end of
// its head, also after a redirect, and the connection serves the next request.
TEST_F(HttpClient, AHeadAnswerIsWholeAtTheEndOfItsHead) {
    ScriptedReply seeOther = ScriptedReply::Answer("elsewhere", 303);
    seeOther.extraHeaders = "Location: /next\r\n";
    const std::string lengthFiveHead = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    // clang-format off
    struct Case { const char* name; std::vector<ScriptedReply> answers; std::vector<std::string> methods; };
    const Case cases[] = {
        {"ALengthOfFiveAndNoBody", {ScriptedReply::Answer("hello")},           {"HEAD"}},
        {"ThenTheConnectionEnds",  {ScriptedReply::Raw(lengthFiveHead)},       {"HEAD"}},
        {"ThenAGetOnTheSameLink",  {ScriptedReply::Answer("hello")},           {"HEAD", "GET"}},
        {"A303KeepsItAHead",       {seeOther, ScriptedReply::Answer("hello")}, {"HEAD", "HEAD"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        m_server.Script(c.answers);
        const std::size_t before = m_server.RequestCount();
        const std::size_t connections = m_server.ConnectionCount();
        const auto start = std::chrono::steady_clock::now();
        std::string reply = "old";
        CHttp* http = CHttp::Instance(kHost);
        EXPECT_EQ(http->Request(false, reply, "/file", m_server.Port(), nullptr, "HEAD", nullptr,
                                false, MessagePump()),
                  0)
            << c.name;
        EXPECT_EQ(reply, "") << c.name;
        EXPECT_EQ(http->LastStatus(), 200) << c.name;
        if (c.methods.back() == "GET") {
            ASSERT_EQ(Get(reply), 0) << c.name;
            EXPECT_EQ(reply, "ok") << c.name;
        }
        // At once: no attempt waited out its time-out, none was made again.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(CHttp::FailureCounters().ReadFailures, 0u) << c.name;
        std::vector<std::string> methods;
        for (const RecordedRequest& seen : m_server.Requests()) {
            methods.push_back(seen.method);
        }
        EXPECT_EQ(
            std::vector<std::string>(methods.begin() + static_cast<long>(before), methods.end()),
            c.methods)
            << c.name;
        EXPECT_EQ(m_server.ConnectionCount() - connections, 1u) << c.name;
        m_server.Script({});
    }
}

// A request made from the pump through the object whose transfer was running reset that
// transfer's handle: the outer request crashed in the transfer. A request through another
// object that failed made the outer one, answered in full, count as failed and start over.
TEST_F(HttpClient, ARequestFromThePumpCannotDisturbTheTransferUnderWay) {
    // clang-format off
    struct Case { const char* name; const char* innerHost; bool innerReachesServer; uint8_t innerResult; std::size_t requests; };
    const Case cases[] = {
        {"TheSameObjectIsBusy", kHost, true, 1, 1},
        {"AnotherObjectIsServed", "localhost", true, 0, 2},
        {"AnotherObjectFails", "localhost", false, 1, 1},
    };
    // clang-format on
    const std::string big(1 << 20, 'p');
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        SteppingClock stepping(0, 7);
        InstalledClock installed(stepping);
        m_server.Script({ScriptedReply::Answer(big), ScriptedReply::Answer("inner")});
        const std::size_t before = m_server.RequestCount();
        const uint16_t innerPort = c.innerReachesServer ? m_server.Port() : ClosedPort();
        int innerResult = -1;
        std::string innerReply;
        const std::size_t sessionsBefore = platform::net::HttpSession::LiveCount();
        std::size_t sessionsAfterInner = 0;
        const MessagePump pump = [&] {
            if (innerResult < 0) {
                innerResult = CHttp::Instance(c.innerHost)
                                  ->Request(true, innerReply, "/inner", innerPort, nullptr, "GET",
                                            nullptr, false, MessagePump());
                sessionsAfterInner = platform::net::HttpSession::LiveCount();
            }
        };
        std::string reply;
        EXPECT_EQ(CHttp::Instance(kHost)->Request(true, reply, "/outer", m_server.Port(), nullptr,
                                                  "GET", nullptr, false, pump),
                  0)
            << c.name;
        EXPECT_EQ(reply == big, true) << c.name;
        EXPECT_EQ(innerResult, c.innerResult) << c.name;
        EXPECT_EQ(innerReply, c.innerResult == 0 ? "inner" : "") << c.name;
        EXPECT_EQ(m_server.RequestCount() - before, c.requests) << c.name;
        // The inner request kept to the one session the outer transfer uses: none was ended
        // under it (its shared state then stays held for good) and no second one opened.
        EXPECT_EQ(sessionsAfterInner, sessionsBefore + 1) << c.name;
        CHttp::ShutdownAll();
        EXPECT_EQ(platform::net::HttpSession::LiveCount(), sessionsBefore) << c.name;
        m_server.Script({});
    }
}

// The exit-time call, or a shutdown, made from the pump while a transfer ran destroyed the
// handle in use: the transfer crashed.
TEST_F(HttpClient, ATeardownFromThePumpWaitsForTheTransferUnderWay) {
    // clang-format off
    struct Case { const char* name; std::function<void()> teardown; std::size_t instancesAfter; bool sessionAfter; };
    const Case cases[] = {
        // A fixed bug: the registry was emptied but the session stayed open after the transfer.
        {"ShutdownAll", [] { CHttp::ShutdownAll(); }, 0, false},
        {"InstanceDelete", [] { CHttp::InstanceDelete(); }, 0, true},
        {"ShutdownOfTheBusyObject", [] { CHttp::Instance(kHost)->Shutdown(); }, 1, false},
        {"ShutdownOfAnotherObject", [] { CHttp::Instance("localhost")->Shutdown(); }, 2, false},
    };
    // clang-format on
    const std::string big(1 << 20, 'p');
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        SteppingClock stepping(0, 7);
        InstalledClock installed(stepping);
        m_server.Script({ScriptedReply::Answer(big)});
        bool done = false;
        const MessagePump pump = [&] {
            if (!done) {
                done = true;
                c.teardown();
            }
        };
        std::string reply;
        EXPECT_EQ(CHttp::Instance(kHost)->Request(true, reply, "/outer", m_server.Port(), nullptr,
                                                  "GET", nullptr, false, pump),
                  0)
            << c.name;
        EXPECT_TRUE(done) << c.name;
        EXPECT_EQ(reply == big, true) << c.name;
        EXPECT_EQ(CHttp::InstanceCount(), c.instancesAfter) << c.name;
        EXPECT_EQ(CHttp::IsSessionOpen(), c.sessionAfter) << c.name;
        // The exit-time call closes what was left.
        CHttp::ShutdownAll();
        EXPECT_FALSE(CHttp::IsSessionOpen()) << c.name;
        m_server.Script({});
    }
}

// Retries went back to back: a failing server got a request every 150 ms for two minutes.
TEST_F(HttpClient, RetriesArePacedByAGrowingPauseWithinTheBudget) {
    PauseRecordingClock clock;
    InstalledClock installed(clock);
    const uint16_t closed = ClosedPort();
    std::string reply;
    // The first request of the process: 5 s, the last pause cut to the budget + 1 ms.
    const MessagePump idle = [] {};
    EXPECT_EQ(CHttp::Instance(kHost)->Request(false, reply, "/", closed, nullptr, "GET", nullptr,
                                              false, idle),
              1);
    EXPECT_EQ(clock.pauses, (std::vector<uint32_t>{150, 300, 600, 1200, 2400, 351}));
    // Pumping, after two attempts the pause starts from 100 ms instead of 150: 150, 300, 400,
    // 800, 1600 and 1751 ms. Those pauses slept without a pump once froze the window for up to
    // 2.4 s: each is now taken in steps of at most 30 ms with the pump run after each.
    CHttp::ResetProcessState();
    clock.pauses.clear();
    size_t pumpedAfter = 0;
    std::vector<size_t> stepsBeforePump;
    const MessagePump pump = [&] {
        stepsBeforePump.push_back(clock.pauses.size() - pumpedAfter);
        pumpedAfter = clock.pauses.size();
    };
    EXPECT_EQ(CHttp::Instance(kHost)->Request(true, reply, "/", closed, nullptr, "GET", nullptr,
                                              false, pump),
              1);
    uint32_t slept = 0;
    for (uint32_t step : clock.pauses) {
        EXPECT_LE(step, 30u);
        slept += step;
    }
    EXPECT_EQ(slept, 150u + 300 + 400 + 800 + 1600 + 1751);
    EXPECT_EQ(stepsBeforePump, std::vector<size_t>(clock.pauses.size(), 1));
    // A later request: 150 to 2400 ms, then 2400 ms until two minutes are spent.
    clock.pauses.clear();
    EXPECT_EQ(CHttp::Instance(kHost)->Request(false, reply, "/", closed, nullptr, "GET", nullptr,
                                              false, MessagePump()),
              1);
    std::vector<uint32_t> expected = {150, 300, 600, 1200, 2400};
    expected.insert(expected.end(), (120000 - 4650) / 2400, 2400);
    expected.push_back(120000 - 4650 - 48 * 2400 + 1);
    EXPECT_EQ(clock.pauses, expected);
}

// The proxy must answer its link within a window shorter than the budget: a time limit ends
// the request sooner, pauses and transfers alike, and never extends the budget.
TEST_F(HttpClient, ATimeLimitEndsTheRequestBeforeItsBudget) {
    // clang-format off
    struct Case { const char* name; bool firstRequest; uint32_t limitMs; std::vector<uint32_t> pauses; };
    const Case cases[] = {
        {"FirstRequestLimitedTo2s",   true,  2000,  {150, 300, 600, 951}},
        {"ALimitPastTheBudget",       true,  10000, {150, 300, 600, 1200, 2400, 351}},
        {"LaterRequestLimitedTo3s",   false, 3000,  {150, 300, 600, 1200, 751}},
    };
    // clang-format on
    const uint16_t closed = ClosedPort();
    for (const Case& c : cases) {
        CHttp::ResetProcessState();
        PauseRecordingClock clock;
        InstalledClock installed(clock);
        std::string reply;
        if (!c.firstRequest) {
            ASSERT_EQ(Get(reply), 0) << c.name;
        }
        EXPECT_EQ(CHttp::Instance(kHost)->Request(false, reply, "/", closed, nullptr, "GET",
                                                  nullptr, false, MessagePump(), c.limitMs),
                  1)
            << c.name;
        EXPECT_EQ(clock.pauses, c.pauses) << c.name;
    }
    // A transfer under way ends at the limit, by real time.
    CHttp::ResetProcessState();
    platform::SystemClock realTime;
    InstalledClock installed(realTime);
    ScriptedReply late = ScriptedReply::Answer("late");
    late.delayMs = 3000;
    m_server.Script({late});
    const std::size_t before = m_server.RequestCount();
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    EXPECT_EQ(CHttp::Instance(kHost)->Request(false, reply, "/", m_server.Port(), nullptr, "GET",
                                              nullptr, false, MessagePump(), 300),
              1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(m_server.RequestCount() - before, 1u);
}

// A redirect to another port carried the request's own headers there; a redirect loop
// was followed again on every attempt (3,936 requests in two minutes).
TEST_F(HttpClient, RedirectsAreFollowedOnlyOnTheirOrigin) {
    LoopbackHttpServer elsewhere;
    const std::string self = "http://127.0.0.1:" + std::to_string(m_server.Port());
    const auto redirect = [](const std::string& location) {
        ScriptedReply moved = ScriptedReply::Answer("moved", 302);
        moved.extraHeaders = "Location: " + location + "\r\n";
        return moved;
    };
    // clang-format off
    struct Case { std::string location; std::size_t requestsHere; std::string reply; long status; };
    const std::vector<Case> cases = {
        {self + "/there", 2, "arrived", 200},
        {"/relative", 2, "arrived", 200},
        {"http://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/x", 1, "moved", 302},
        {"http://localhost:" + std::to_string(m_server.Port()) + "/x", 1, "moved", 302},
        {"https://127.0.0.1:" + std::to_string(m_server.Port()) + "/x", 1, "moved", 302},
        {"http://user@127.0.0.1:" + std::to_string(m_server.Port()) + "/x", 1, "moved", 302},
        {"ftp://127.0.0.1/x", 1, "moved", 302},
    };
    // clang-format on
    CHttp* http = CHttp::Instance(kHost);
    for (const Case& c : cases) {
        m_server.Script({redirect(c.location), ScriptedReply::Answer("arrived")});
        const std::size_t before = m_server.RequestCount();
        std::string reply;
        ASSERT_EQ(http->Request(false, reply, "/start", m_server.Port(), "X-Secret: 7\r\n", "GET",
                                nullptr, false, MessagePump()),
                  0)
            << c.location;
        EXPECT_EQ(reply, c.reply) << c.location;
        EXPECT_EQ(http->LastStatus(), c.status) << c.location;
        EXPECT_EQ(m_server.RequestCount() - before, c.requestsHere) << c.location;
        // The request's headers went along only where the request was sent.
        EXPECT_NE(m_server.Requests().back().head.find("X-Secret: 7"), std::string::npos);
        m_server.Script({});
    }
    EXPECT_EQ(elsewhere.RequestCount(), 0u);

    // A loop on the origin ends after five redirects with the last answer, tried once.
    m_server.SetDefault(redirect(self + "/again"));
    std::string reply;
    const uint32_t sleeps = m_clock.SleepCalls();
    const std::size_t before = m_server.RequestCount();
    ASSERT_EQ(http->Request(false, reply, "/again", m_server.Port(), nullptr, "GET", nullptr, false,
                            MessagePump()),
              0);
    EXPECT_EQ(reply, "moved");
    EXPECT_EQ(http->LastStatus(), 302);
    EXPECT_EQ(m_server.RequestCount() - before, 6u);
    EXPECT_EQ(m_clock.SleepCalls(), sleeps);
}

TEST_F(HttpClient, TheFirstRequestHasFiveSecondsAndLaterOnesTwoMinutes) {
    CHttp* http = CHttp::Instance(kHost);
    const uint16_t closed = ClosedPort();
    std::string reply = "kept?";
    uint32_t start = m_clock.NowMs();
    EXPECT_EQ(
        http->Request(false, reply, "/", closed, nullptr, "GET", nullptr, false, MessagePump()), 1);
    EXPECT_EQ(reply, "");
    uint32_t spent = m_clock.NowMs() - start;
    EXPECT_GT(spent, 5000u);
    EXPECT_LE(spent, 5150u);
    EXPECT_EQ(CHttp::FailureCounters().SendFailures, m_clock.SleepCalls());
    EXPECT_EQ(CHttp::Instance(kHost)->LastStatus(), 0);

    start = m_clock.NowMs();
    EXPECT_EQ(
        http->Request(false, reply, "/", closed, nullptr, "GET", nullptr, false, MessagePump()), 1);
    spent = m_clock.NowMs() - start;
    EXPECT_GT(spent, 120000u);
    EXPECT_LE(spent, 120150u);
}

TEST_F(HttpClient, APumpingRequestPausesLessAfterItsFirstAttemptsAndPumpsWhileReading) {
    int pumped = 0;
    const MessagePump pump = [&pumped] { ++pumped; };
    std::string reply;
    CHttp* http = CHttp::Instance(kHost);
    EXPECT_EQ(http->Request(true, reply, "/", ClosedPort(), nullptr, "GET", nullptr, false, pump),
              1);
    // No reply was read: the pump ran through the pauses only (RetriesArePaced...).
    EXPECT_GT(pumped, 0);
    pumped = 0;

    // While a long reply is read, the pump runs when 30 ms have passed since the last.
    SteppingClock stepping(0, 7);
    InstalledClock installed(stepping);
    m_server.Script({ScriptedReply::Answer(std::string(1 << 20, 'p')),
                     ScriptedReply::Answer(std::string(1 << 20, 'p'))});
    ASSERT_EQ(
        http->Request(true, reply, "/", m_server.Port(), nullptr, "GET", nullptr, false, pump), 0);
    EXPECT_GT(pumped, 0);
    const int afterPumping = pumped;
    ASSERT_EQ(
        http->Request(false, reply, "/", m_server.Port(), nullptr, "GET", nullptr, false, pump), 0);
    EXPECT_EQ(pumped, afterPumping);
}

TEST_F(HttpClient, WhatCannotSucceedIsNotTried) {
    std::string reply;
    // Too long a reply comes back the same on every attempt.
    m_server.Script({ScriptedReply::Answer(std::string(kMaxHttpReplyBytes + 1, 'L'))});
    EXPECT_EQ(Get(reply), 1);
    EXPECT_EQ(m_server.RequestCount(), 1u);
    EXPECT_EQ(m_clock.SleepCalls(), 0u);
    m_server.Script({ScriptedReply::Answer(std::string(kMaxHttpReplyBytes, 'L'))});
    EXPECT_EQ(Get(reply), 0);
    EXPECT_EQ(reply.size(), kMaxHttpReplyBytes);

    // A host name of 2,000 characters, or one with a space, reaches no buffer and no server.
    for (const std::string& host : {std::string(2000, 'h'), std::string("127.0.0.1 x")}) {
        EXPECT_EQ(CHttp::Instance(host)->Request(false, reply, "/", m_server.Port(), nullptr, "GET",
                                                 nullptr, false, MessagePump()),
                  1);
    }
    // Nor a HEAD with a body: the transfer sends none on a request whose answer has none.
    EXPECT_EQ(CHttp::Instance(kHost)->Request(false, reply, "/", m_server.Port(), nullptr, "HEAD",
                                              "u=1", false, MessagePump()),
              1);
    EXPECT_EQ(m_server.RequestCount(), 2u);
    EXPECT_EQ(m_clock.SleepCalls(), 0u);
}

TEST_F(HttpClient, RegistryAndShutdown) {
    // The exit-time call with nothing made closes nothing and is the last trace point.
    CHttp::ShutdownAll();
    EXPECT_EQ(CHttp::InstanceCount(), 0u);
    EXPECT_FALSE(CHttp::IsSessionOpen());
    EXPECT_EQ(SharedTraceLog().Newest().functionName, "CHttp::ShutdownAll");

    CHttp* first = CHttp::Instance("a.example");
    EXPECT_EQ(CHttp::Instance("a.example"), first);
    CHttp::Instance("b.example");
    EXPECT_TRUE(CHttp::IsSessionOpen());
    EXPECT_EQ(CHttp::InstanceCount(), 2u);
    EXPECT_EQ(SharedTraceLog().Newest().functionName, "CHttp::Instance");

    CHttp::InstanceDelete();
    EXPECT_EQ(CHttp::InstanceCount(), 0u);
    EXPECT_TRUE(CHttp::IsSessionOpen());
    EXPECT_EQ(CHttp::Instance("a.example")->HostName(), "a.example");
    EXPECT_EQ(CHttp::InstanceCount(), 1u);

    CHttp::Instance("a.example")->Shutdown();
    EXPECT_FALSE(CHttp::IsSessionOpen());
    CHttp::ShutdownAll();
    EXPECT_EQ(CHttp::InstanceCount(), 0u);
    EXPECT_FALSE(CHttp::IsSessionOpen());
}

// A fixed bug: one object's Shutdown ended the session while other objects' connections
// stayed on it, and their next requests went through the ended session (a freed one, when
// the connection had not sent yet).
TEST_F(HttpClient, AShutdownEndsTheConnectionsOfEveryObjectOnTheSession) {
    std::string reply;
    m_server.Script({ScriptedReply::Answer("one"), ScriptedReply::Answer("two")});
    ASSERT_EQ(Get(reply), 0);
    const std::size_t connections = m_server.ConnectionCount();
    CHttp::Instance("127.0.0.2")->Shutdown();
    EXPECT_FALSE(CHttp::IsSessionOpen());
    ASSERT_EQ(Get(reply), 0);
    EXPECT_EQ(reply, "two");
    // The next request comes on a connection of the new session.
    EXPECT_EQ(m_server.ConnectionCount(), connections + 1);

    // A connection that has sent nothing yet (a refused verb) does not outlive the session.
    m_server.Script({ScriptedReply::Answer("three")});
    EXPECT_EQ(CHttp::Instance(kHost)->Request(false, reply, "/x", m_server.Port(), nullptr,
                                              "NO VERB", nullptr, false, MessagePump()),
              1);
    CHttp::Instance("127.0.0.2")->Shutdown();
    ASSERT_EQ(Get(reply), 0);
    EXPECT_EQ(reply, "three");
}

}  // namespace
