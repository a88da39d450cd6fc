#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/LocalProxyLink.h"
#include "online/NetworkLog.h"
#include "online/ProxyObjects.h"
#include "online/ProxyRecords.h"
#include "platform/Process.h"
#include "tests/online/LoopbackHttpServer.h"
#include "tests/online/ProxyTestSupport.h"
#include "tests/online/StalledSync.h"
#include "tests/platform/SteppingClock.h"
#include "tests/platform/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// What the link logs each time it waited out a proxy.
constexpr char kForceTimeout[] = "Force timeout working...";

// The fake proxy in one of its modes, for the life of the fixture.
class ProxyLink : public ProxyLinkFixture {
protected:
    ProxyLink() : m_events("MJ_FAKE_PROXY_LOG", (m_state.Native() / "fake.log").c_str()) {
        LocalProxyLink::SetProgramPath(ProgramFolder() + "/fake_proxy");
    }

    // The fake proxies' own notes: "start", "request", "end".
    std::vector<std::string> FakeEvents() {
        std::ifstream in(m_state.Native() / "fake.log");
        std::vector<std::string> events;
        for (std::string line; std::getline(in, line);) {
            events.push_back(line);
        }
        return events;
    }
    long CountOf(const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    }
    // The link for `server`, started: the registry keeps the links of earlier runs of the
    // suite (--gtest_repeat), shut down, and hands them out as they are.
    static LocalProxyLink* StartedLink(const std::string& server) {
        LocalProxyLink* link = LocalProxyLink::Instance(server);
        link->Start();
        return link;
    }
    uint8_t Get(LocalProxyLink& link, std::string& reply) {
        return link.Request(false, reply, "/a", 80, nullptr, "GET", nullptr, false, MessagePump());
    }
    // Starts proxy_client with the real proxy for `host` (requests to `port`, when given): the
    // client's process id, and in `proxy` the id of the proxy it started, which it writes to
    // `idFile` (0 when none came within 10 s).
    int StartClient(const std::string& host, const fs::path& idFile, int& proxy,
                    const std::string& port = std::string()) {
        std::vector<std::string> arguments = {"proxy_client", ProgramFolder() + "/TobiRekProxy",
                                              host, idFile.string()};
        if (!port.empty()) arguments.push_back(port);
        const int client = platform::StartProcess(ProgramFolder() + "/proxy_client", arguments,
                                                  platform::PROGRAM_AT_PATH);
        proxy = 0;
        if (client <= 0) return client;
        WaitUntil([&] { return fs::exists(idFile); }, std::chrono::seconds(10),
                  std::chrono::milliseconds(5));
        std::ifstream(idFile) >> proxy;
        return client;
    }

    // Waits for the proxy of a killed client (this process's child) to end by itself, as it
    // does within a poll period; true when it did. One that still runs after 10 s fails the
    // row named `row` and is killed, and its client's objects are removed, so nothing of the
    // row outlives it.
    bool ProxyEndsAfterItsClient(int proxy, int client, const std::string& row) {
        if (platform::WaitProcess(proxy, 10000)) return true;
        ADD_FAILURE() << row << ": the proxy still runs 10 s after its client was killed";
        platform::KillProcess(proxy);
        for (const std::string& object : ProxyObjectsOf(client)) fs::remove("/dev/shm/" + object);
        return false;
    }

    ScopedEnvironment m_events;
};

TEST(ProxyRecords, TheRequestRecordByteForByte) {
    ProxyRequest request;
    request.pumpMessages = true;
    request.objectName = "abcde";
    request.port = 0x1F90;
    request.verb = "GET";
    std::vector<uint8_t> mapping(32, 0xEE);
    ASSERT_EQ(WriteProxyRequest(request, mapping.data(), mapping.size()), 17u);
    // clang-format off
    const std::vector<uint8_t> expected = {0, 1, 'a', 'b', 'c', 'd', 'e', 0, 0x90, 0x1F, 0, 'G', 'E', 'T', 0, 0, 0};
    // clang-format on
    EXPECT_EQ(std::vector<uint8_t>(mapping.begin(), mapping.begin() + 17), expected);
    // The bytes after the record keep what they held.
    EXPECT_EQ(mapping[17], 0xEE);

    ProxyRequest read;
    ASSERT_TRUE(ReadProxyRequest(mapping.data(), mapping.size(), read));
    EXPECT_EQ(read.objectName, "abcde");
    EXPECT_EQ(read.port, 0x1F90);
    EXPECT_EQ(read.verb, "GET");
    EXPECT_TRUE(read.pumpMessages);
    EXPECT_FALSE(read.secure);
    // A record must end inside the mapping, and must not fit where it does not.
    EXPECT_FALSE(ReadProxyRequest(mapping.data(), 16, read));
    EXPECT_EQ(WriteProxyRequest(request, mapping.data(), 16), 0u);
}

TEST(ProxyRecords, AReplyLengthPastTheMappingIsRefused) {
    std::vector<uint8_t> mapping(64, 0);
    ASSERT_TRUE(WriteProxyReply(0, "hello", mapping.data(), mapping.size()));
    std::string_view reply;
    ASSERT_EQ(ReadProxyReply(mapping.data(), mapping.size(), reply), PROXY_REPLY_OK);
    EXPECT_EQ(reply, "hello");
    EXPECT_FALSE(WriteProxyReply(0, std::string(59, 'x'), mapping.data(), mapping.size()));
    std::memset(mapping.data() + 2, 0xFF, 4);
    EXPECT_EQ(ReadProxyReply(mapping.data(), mapping.size(), reply), PROXY_REPLY_TOO_LONG);
    mapping[1] = 3;
    EXPECT_EQ(ReadProxyReply(mapping.data(), mapping.size(), reply), PROXY_REPLY_FAILED);
}

TEST(ProxyRecords, TheClientOfAnObjectName) {
    // clang-format off
    struct Case { std::string name; int client; };
    const std::vector<Case> cases = {
        {"Tobi-Rek Local Proxy game.test 4242 File Mapping", 4242},
        {"Tobi-Rek Local Proxy game.test 4242 Event A", 4242},
        {"Tobi-Rek Local Proxy game.test 4242 Event B", 4242},
        {"Tobi-Rek Local Proxy 127.0.0.1 2147483647 Event B", 2147483647},
        {"Tobi-Rek Local Proxy game.test 2147483648 Event B", 0},
        {"Tobi-Rek Local Proxy game.test 04242 Event A", 0},
        {"Tobi-Rek Local Proxy game.test 42x2 Event A", 0},
        {"Tobi-Rek Local Proxy game.test -42 Event A", 0},
        {"Tobi-Rek Local Proxy game.test  Event A", 0},
        {"Tobi-Rek Local Proxy 4242 Event A", 0},
        {"Tobi-Rek Local Proxy game.test 4242 Event C", 0},
        {"Tobi-Rek Local Proxy game.test 4242", 0},
        {"Other Local Proxy game.test 4242 Event A", 0},
        {"", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(ProxyClientOf(c.name), c.client) << c.name;
    }
    const ProxyObjectNames names = MakeProxyObjectNames(kProxyBaseName, "a.b", 77);
    for (const std::string& name : {names.mapping, names.eventA, names.eventB}) {
        EXPECT_EQ(ProxyClientOf(name), 77) << name;
    }
}

// The proxy's own watch of its client: a process given the client's id after the client ended
// is not the client, and the proxy must not go on serving as if it were.
TEST(ProxyClient, AProcessThatTookTheClientsIdIsNotTheClient) {
    const int ended = platform::StartProcess("/bin/true", {"true"}, platform::PROGRAM_AT_PATH);
    ASSERT_TRUE(platform::WaitProcess(ended, 10000));
    RowChild sleeper(
        platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH));
    const int running = sleeper.Id();
    ASSERT_GT(running, 0);
    const ProxyClient client = IdentifyProxyClient(running);
    EXPECT_EQ(client.id, running);
    EXPECT_NE(client.startTicks, 0u);
    EXPECT_EQ(client.startTicks, platform::ProcessStartTicks(running));
    // clang-format off
    struct Case { const char* name; ProxyClient client; bool runs; };
    const Case cases[] = {
        {"TheClientItself",                  client,                                  true},
        {"AProcessThatStartedAfterTheClient", ProxyClient{running, client.startTicks - 1}, false},
        {"AProcessThatStartedAtAnotherTime", ProxyClient{running, client.startTicks + 1}, false},
        {"NoStartToTellThemApart",           ProxyClient{running, 0},                 true},
        {"TheClientEnded",                   IdentifyProxyClient(ended),              false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(ProxyClientRuns(c.client), c.runs) << c.name;
    }
    sleeper.Kill();
    EXPECT_FALSE(ProxyClientRuns(client));
}

// After a kill -9 of the client, the mapping and both events stayed in /dev/shm although the
// proxy ended: nobody was left to remove them. Then the proxy looked for its client only
// between requests: killed during a request that kept getting 503, the objects stayed for
// the request's two minutes.
TEST_F(ProxyLink, AProxyWhoseClientWasKilledRemovesItsObjects) {
    // clang-format off
    struct Case { const char* name; bool duringRequest; };
    const Case cases[] = {
        {"BetweenRequests", false},
        {"DuringARequestThatKeepsFailing", true},
    };
    // clang-format on
    // The orphaned proxy becomes this process's child, so the test can collect it.
    const OrphanCollector collector;
    ASSERT_TRUE(collector.Active());
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        ScriptedReply busy = ScriptedReply::Answer("busy", 503);
        server.Script({ScriptedReply::Answer("first")});
        server.SetDefault(busy);
        const fs::path idFile = m_state.Native() / (std::string(c.name) + ".id");
        // Bounded real waits: the client starts its proxy (and its requests), the proxy
        // looks every second.
        int proxy = 0;
        RowChild killed(
            StartClient(c.duringRequest ? "127.0.0.1" : "killed.test", idFile, proxy,
                        c.duringRequest ? std::to_string(server.Port()) : std::string()));
        const int client = killed.Id();
        ASSERT_GT(client, 0) << c.name;
        ASSERT_GT(proxy, 0) << c.name;
        EXPECT_EQ(ProxyObjectsOf(client).size(), 3u) << c.name;
        for (int i = 0; i < 1000 && c.duringRequest && server.RequestCount() < 2; ++i) {
            usleep(5000);
        }

        killed.Kill();
        // Well within the time the failing request goes on for.
        for (int i = 0; i < 2000 && !ProxyObjectsOf(client).empty(); ++i) {
            usleep(5000);
        }
        EXPECT_EQ(ProxyObjectsOf(client), std::vector<std::string>()) << c.name;
        ProxyEndsAfterItsClient(proxy, client, c.name);
    }
}

// Creates an object file as a killed client would have left it; true when it was made.
bool Plant(platform::SharedObjectKind kind, const std::string& name) {
    const std::string path = "/" + name;
    if (kind == platform::SHARED_EVENT) {
        sem_t* event = sem_open(path.c_str(), O_CREAT | O_EXCL, 0600, 0);
        return event != SEM_FAILED && sem_close(event) == 0;
    }
    const int handle = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    return handle >= 0 && close(handle) == 0;
}

// Backdates an object file, as if it had been made before the process of its name started.
bool MakeOld(const std::string& fileName) {
    const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    return utimensat(AT_FDCWD, ("/dev/shm/" + fileName).c_str(), times, 0) == 0;
}

// A client that is gone leaves objects nobody removes; the next client of the same user
// removes those whose client no longer runs, and nothing else. Objects whose client's id
// another process has taken since stayed for as long as that process ran; they go, whether
// they look made before that process started or after (the clock may have stepped).
TEST_F(ProxyLink, AStartRemovesTheObjectsOfClientsThatNoLongerRun) {
    const int ended = platform::StartProcess("/bin/true", {"true"}, platform::PROGRAM_AT_PATH);
    ASSERT_TRUE(platform::WaitProcess(ended, 10000));
    const RowChild sleeper(
        platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH));
    const int running = sleeper.Id();
    ASSERT_GT(running, 0);
    const ProxyObjectNames stale = MakeProxyObjectNames(kProxyBaseName, "planted.test", ended);
    const ProxyObjectNames taken = MakeProxyObjectNames(kProxyBaseName, "planted.test", running);
    const ProxyObjectNames reused = MakeProxyObjectNames(kProxyBaseName, "reused.test", running);
    const std::string lookAlike =
        std::string(kProxyBaseName) + " planted.test x" + std::to_string(ended) + " File Mapping";
    for (const ProxyObjectNames& names : {stale, taken, reused}) {
        ASSERT_TRUE(Plant(platform::SHARED_MEMORY, names.mapping));
        ASSERT_TRUE(Plant(platform::SHARED_EVENT, names.eventA));
        ASSERT_TRUE(Plant(platform::SHARED_EVENT, names.eventB));
    }
    ASSERT_TRUE(MakeOld(reused.mapping));
    ASSERT_TRUE(MakeOld("sem." + reused.eventA));
    ASSERT_TRUE(MakeOld("sem." + reused.eventB));
    ASSERT_TRUE(Plant(platform::SHARED_MEMORY, lookAlike));
    // Another user's object is never ours to remove (only root can make one here).
    const std::string foreign = MakeProxyObjectNames(kProxyBaseName, "foreign.test", ended).mapping;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_TRUE(Plant(platform::SHARED_MEMORY, foreign));
        ASSERT_EQ(chown(("/dev/shm/" + foreign).c_str(), 65534, 65534), 0);
    }

    LocalProxyLink* link = StartedLink("stale.test");
    EXPECT_TRUE(link->IsRunning());
    EXPECT_FALSE(fs::exists("/dev/shm/" + stale.mapping));
    EXPECT_FALSE(fs::exists("/dev/shm/sem." + stale.eventA));
    EXPECT_FALSE(fs::exists("/dev/shm/sem." + stale.eventB));
    EXPECT_FALSE(fs::exists("/dev/shm/" + reused.mapping));
    EXPECT_FALSE(fs::exists("/dev/shm/sem." + reused.eventA));
    EXPECT_FALSE(fs::exists("/dev/shm/sem." + reused.eventB));
    EXPECT_EQ(ProxyObjectsOf(running), std::vector<std::string>());
    EXPECT_TRUE(fs::exists("/dev/shm/" + lookAlike));
    if (root) {
        EXPECT_TRUE(fs::exists("/dev/shm/" + foreign));
        shm_unlink(("/" + foreign).c_str());
    }
    link->Shutdown();
    shm_unlink(("/" + lookAlike).c_str());
}

// The start-up sweep took a client for gone when its process had started after the objects'
// last change by the wall clock: a forward step of the clock of 10 s or more made a live
// client's objects look older than the client, and they were removed (its next request then
// failed after 50 s). A client that holds its objects keeps them, whatever the clock did.
TEST_F(ProxyLink, AStartLeavesTheObjectsOfALiveClientWhateverTheClockDid) {
    // The client's proxy outlives the client at the end and becomes this process's child.
    const OrphanCollector collector;
    ASSERT_TRUE(collector.Active());
    const fs::path idFile = m_state.Native() / "live.id";
    int proxy = 0;
    RowChild live(StartClient("live.test", idFile, proxy));
    const int client = live.Id();
    ASSERT_GT(client, 0);
    ASSERT_GT(proxy, 0);
    std::vector<std::string> objects = ProxyObjectsOf(client);
    std::sort(objects.begin(), objects.end());
    ASSERT_EQ(objects.size(), 3u);
    // The clock stepped an hour forward after the objects were made.
    for (const std::string& object : objects) {
        ASSERT_TRUE(MakeOld(object)) << object;
    }

    LocalProxyLink* link = StartedLink("sweeper.test");
    EXPECT_TRUE(link->IsRunning());
    std::vector<std::string> after = ProxyObjectsOf(client);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, objects);
    link->Shutdown();

    live.Kill();
    ProxyEndsAfterItsClient(proxy, client, "live client");
}

TEST_F(ProxyLink, TheProxySeesTheRecordTheLinkWrote) {
    ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", "record");
    LocalProxyLink* link = StartedLink("record.test");
    ASSERT_TRUE(link->IsRunning());
    std::string reply;
    ASSERT_EQ(
        link->Request(true, reply, "abcde", 0x1F90, nullptr, "GET", nullptr, false, MessagePump()),
        0);
    // 17 bytes of record; the rest of a fresh mapping is zero.
    EXPECT_EQ(reply,
              "000161626364650090"
              "1f00474554000000"
              "00000000000000");
    link->Shutdown();
    EXPECT_FALSE(link->IsRunning());
    EXPECT_EQ(LogMessages(), std::vector<std::string>());
}

// A clock for a link whose fake proxies never answer: time runs, a second a read, only while
// a proxy holds the request the link waits on (more requests noted than waits timed out), so
// a wait times out only after its proxy has the request, however slowly the proxies start
// and whether the request or the wait came first. Once neither count has moved for `stall`
// of real time it runs for good, so a proxy that never notes its request fails the row
// within that time instead of holding the suite.
class RequestPacedClock final : public platform::Clock {
public:
    RequestPacedClock(std::function<long()> requests, std::function<long()> timeouts,
                      std::chrono::milliseconds stall = std::chrono::seconds(10))
        : m_requests(std::move(requests)), m_timeouts(std::move(timeouts)), m_stall(stall) {}
    uint32_t NowMs() override {
        const long requests = m_requests();
        const long timeouts = m_timeouts();
        const auto now = std::chrono::steady_clock::now();
        if (requests != m_lastRequests || timeouts != m_lastTimeouts) {
            m_lastRequests = requests;
            m_lastTimeouts = timeouts;
            m_lastChange = now;
        }
        m_stalled = m_stalled || now - m_lastChange > m_stall;
        if (requests > timeouts || m_stalled) {
            m_now += 1000;
        }
        return m_now;
    }
    void SleepMs(uint32_t ms) override { m_now += ms; }

private:
    std::function<long()> m_requests;
    std::function<long()> m_timeouts;
    std::chrono::milliseconds m_stall;
    long m_lastRequests = 0;
    long m_lastTimeouts = 0;
    std::chrono::steady_clock::time_point m_lastChange = std::chrono::steady_clock::now();
    bool m_stalled = false;
    uint32_t m_now = 0;
};

// The waits of a link on the clock above, with a proxy that never answers. A wait that began
// after its proxy had noted the request waited 5 s from where the clock stood still, and so
// for ever: the suite hung in the restart rows. A proxy that noted nothing kept the clock
// still for good.
TEST(RequestPacedClock, AWaitEndsOnceItsProxyHoldsTheRequestAndOnlyThen) {
    constexpr auto kShortStall = std::chrono::milliseconds(50);
    constexpr auto kLongStall = std::chrono::seconds(60);
    // clang-format off
    struct Case { const char* name; long waitedOut; bool notedBeforeTheWait; bool comes; std::chrono::milliseconds stall; bool ends; };
    const Case cases[] = {
        {"TheRequestCameWhileTheWaitRan",     0, false, true,  kLongStall,  true},
        {"TheRequestCameBeforeTheWaitBegan",  0, true,  true,  kLongStall,  true},
        {"ALaterRequestCameBeforeItsWait",    2, true,  true,  kLongStall,  true},
        {"NoRequestCame",                     0, false, false, kLongStall,  false},
        {"NoRequestAfterTwoWaitedOut",        2, false, false, kLongStall,  false},
        {"NoRequestCameWithinTheStallBound",  0, false, false, kShortStall, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        long requests = 0;
        long timeouts = 0;
        RequestPacedClock clock([&] { return requests; }, [&] { return timeouts; }, c.stall);
        const auto windowPassed = [&clock](uint32_t start) {
            return clock.NowMs() - start >= kProxyAnswerWindowMs;
        };
        // The waits before, each timed out once its proxy held the request.
        for (; timeouts < c.waitedOut; ++timeouts) {
            const uint32_t start = clock.NowMs();
            requests = timeouts + 1;
            ASSERT_TRUE(WaitUntil([&] { return windowPassed(start); }, std::chrono::seconds(1)))
                << c.name;
        }
        requests = timeouts + (c.notedBeforeTheWait ? 1 : 0);
        const uint32_t start = clock.NowMs();
        requests = timeouts + (c.comes ? 1 : 0);
        EXPECT_EQ(WaitUntil([&] { return windowPassed(start); }, std::chrono::milliseconds(500)),
                  c.ends)
            << c.name;
    }
}

TEST_F(ProxyLink, AProxyThatNeverAnswersIsRestartedTenTimesThenGivenUp) {
    ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", "silent");
    RequestPacedClock clock([this] { return CountOf(FakeEvents(), "request"); },
                            [this] { return CountOf(LogMessages(), kForceTimeout); });
    InstalledClock installed(clock);
    LocalProxyLink* link = LocalProxyLink::Instance("silent.test");
    std::string reply = "before";
    EXPECT_EQ(Get(*link, reply), 1);
    EXPECT_EQ(reply, "before");
    EXPECT_FALSE(link->IsRunning());

    std::vector<std::string> expected(10, kForceTimeout);
    expected.push_back("Retry Out!");
    EXPECT_EQ(LogMessages(), expected);
    // The first proxy and ten restarts; the same request sent ten times; the last proxy,
    // which never got it, asked to end.
    const std::vector<std::string> events = FakeEvents();
    EXPECT_EQ(CountOf(events, "start"), 11);
    EXPECT_EQ(CountOf(events, "request"), 10);
    EXPECT_EQ(CountOf(events, "end"), 1);
}

// A proxy that took a POST and then fell silent was killed at 5 s and the POST sent again
// through a new proxy, ten times: the server could act on it ten times. A request not safe to
// repeat goes out again only when the proxy that had it never took it.
TEST_F(ProxyLink, ARequestNotSafeToRepeatIsSentAgainOnlyWhenItsProxyNeverTookIt) {
    const std::string retriedOut = "Retry Out!";
    std::vector<std::string> restarted(10, kForceTimeout);
    restarted.push_back(retriedOut);
    const std::vector<std::string> notResent = {kForceTimeout,
                                                "Proxy took a request not safe to repeat."};
    // clang-format off
    struct Case { const char* name; const char* mode; const char* verb; const char* body; long requests; long proxies; std::vector<std::string> log; };
    const Case cases[] = {
        {"ATakenPost",          "taker",  "POST", "u1.",   1,  1,  notResent},
        {"ATakenPutWithNoBody", "taker",  "PUT",  nullptr, 1,  1,  notResent},
        {"ATakenGetWithABody",  "taker",  "GET",  "u1.",   1,  1,  notResent},
        {"ATakenGet",           "taker",  "GET",  nullptr, 10, 11, restarted},
        {"APostNeverTaken",     "silent", "POST", "u1.",   10, 11, restarted},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", c.mode);
        const long requestsBefore = CountOf(FakeEvents(), "request");
        const long startsBefore = CountOf(FakeEvents(), "start");
        const std::size_t logBefore = LogMessages().size();
        const long timeoutsBefore = CountOf(LogMessages(), kForceTimeout);
        RequestPacedClock clock(
            [this, requestsBefore] { return CountOf(FakeEvents(), "request") - requestsBefore; },
            [this, timeoutsBefore] {
                return CountOf(LogMessages(), kForceTimeout) - timeoutsBefore;
            });
        InstalledClock installed(clock);
        LocalProxyLink* link = LocalProxyLink::Instance(std::string(c.name) + ".test");
        std::string reply = "before";
        EXPECT_EQ(
            link->Request(false, reply, "/act", 80, nullptr, c.verb, c.body, false, MessagePump()),
            1)
            << c.name;
        EXPECT_EQ(reply, "before") << c.name;
        EXPECT_FALSE(link->IsRunning()) << c.name;
        const std::vector<std::string> events = FakeEvents();
        EXPECT_EQ(CountOf(events, "request") - requestsBefore, c.requests) << c.name;
        EXPECT_EQ(CountOf(events, "start") - startsBefore, c.proxies) << c.name;
        const std::vector<std::string> messages = LogMessages();
        EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<long>(logBefore),
                                           messages.end()),
                  c.log)
            << c.name;
    }
}

// The real proxy program, beside the tests.
class RealProxyLink : public ProxyLinkFixture {
protected:
    RealProxyLink() { LocalProxyLink::SetProgramPath(std::string()); }
};

// The proxy performed a request with the HTTP client's own budget (5 s, 120 s later) while the
// link waits 5 s for its answer and then sends the request again through a new proxy, up to
// ten times: a POST whose server answered after 6 s was acted on ten times and failed after
// 53 s; one whose server read it and hung up arrived 60 times. The proxy answers within the
// link's window, its own start included, and a request goes out through one proxy only. The
// rows run side by side, each with a link and a server of its own.
TEST_F(RealProxyLink, TheProxyAnswersWithinTheLinksWindowWhateverTheServerDoes) {
    ScriptedReply late = ScriptedReply::Answer("too late");
    late.delayMs = 6000;
    const std::string body = "u" + std::string(600, 'q') + ".";
    // The client's own rule for a request no byte of answer came back for, within the proxy's
    // 4 s: sent again after pauses of 150 ms doubling, at 0, 0.15, 0.45, 1.05 and 2.25 s.
    const std::size_t sendsWithinOneProxy = 5;
    // clang-format off
    struct Case { const char* name; const char* host; ScriptedReply answer; const char* verb; const char* body; std::size_t maxRequests; };
    const Case cases[] = {
        {"APostAnsweredAfter6s",    "127.0.0.1", late,                   "POST", body.c_str(), 1},
        {"APostWhoseServerHangsUp", "127.0.0.2", ScriptedReply::Close(), "POST", body.c_str(), sendsWithinOneProxy},
        {"AGetAnsweredAfter6s",     "127.0.0.3", late,                   "GET",  nullptr,      1},
    };
    // clang-format on
    struct Row {
        std::unique_ptr<LoopbackHttpServer> server;
        LocalProxyLink* link = nullptr;
        std::future<uint8_t> result;
        long tookMs = 0;
        std::string reply = "before";
    };
    std::vector<Row> rows(std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].server = std::make_unique<LoopbackHttpServer>(cases[i].host);
        rows[i].server->SetDefault(cases[i].answer);
        rows[i].link = LocalProxyLink::Instance(cases[i].host);
        rows[i].link->Start();
        ASSERT_TRUE(rows[i].link->IsRunning()) << cases[i].name;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].result = std::async(std::launch::async, [&row = rows[i], &c = cases[i]] {
            const auto start = std::chrono::steady_clock::now();
            const uint8_t result = row.link->Request(false, row.reply, "/s.cgi", row.server->Port(),
                                                     nullptr, c.verb, c.body, false, MessagePump());
            row.tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
            return result;
        });
    }
    // Each request ends within the link's own bounds (10 proxies of 5 s at the most).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        Row& row = rows[i];
        if (row.result.wait_until(deadline) != std::future_status::ready) {
            EndSuiteOnStuckThread(std::string(c.name) + ": the request did not end within 90 s");
        }
        EXPECT_EQ(row.result.get(), 1) << c.name;
        EXPECT_EQ(row.reply, "before") << c.name;
        const std::size_t requests = row.server->RequestCount();
        EXPECT_GE(requests, 1u) << c.name;
        EXPECT_LE(requests, c.maxRequests) << c.name;
        // The proxy's answer came within the window; then the link waited up to 3 s for it to
        // end (and a second more is allowed for the rest).
        EXPECT_LT(row.tookMs, kProxyAnswerWindowMs + 3000 + 1000) << c.name;
        EXPECT_FALSE(row.link->IsRunning()) << c.name;
    }
    // Each told its link of the failure; none was waited out and restarted.
    const std::vector<std::string> messages = LogMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Recieve error signal from Proxy."),
              static_cast<long>(rows.size()))
        << testing::PrintToString(messages);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kForceTimeout), 0);
}

// A proxy stopped by the row while it holds a request, so that the link waits it out, until the
// row lets it go on: whatever way the row ends, the proxy is not left stopped.
class StoppedProxy {
public:
    explicit StoppedProxy(int id) : m_id(id) {}
    ~StoppedProxy() { Continue(); }
    StoppedProxy(const StoppedProxy&) = delete;
    StoppedProxy& operator=(const StoppedProxy&) = delete;

    bool Stop() {
        m_stopped = IsUncollected() && kill(m_id, SIGSTOP) == 0;
        return m_stopped;
    }
    // For a row that cannot wait for its link: the proxy ends here.
    void Kill() {
        if (IsUncollected()) kill(m_id, SIGKILL);
    }

private:
    // Signals go only to our child before it is collected: its id is not another's yet.
    bool IsUncollected() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(m_id), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
    }
    void Continue() {
        if (m_stopped && IsUncollected()) kill(m_id, SIGCONT);
    }

    int m_id;
    bool m_stopped = false;
};

// The real proxy marks a request taken before any of it can reach the server; no row needed the
// mark, since the link's side was tried only against the fake proxy. A POST whose server has
// read it, with its proxy then waited out (stopped here), is failed without a second proxy: the
// server sees it once.
TEST_F(RealProxyLink, APostWhoseProxyIsWaitedOutAfterTheServerReadItIsNotSentAgain) {
    const char* host = "127.0.0.5";
    LoopbackHttpServer server(host);
    ScriptedReply late = ScriptedReply::Answer("too late");
    late.delayMs = 6000;
    server.SetDefault(late);
    LocalProxyLink* link = LocalProxyLink::Instance(host);
    link->Start();
    ASSERT_TRUE(link->IsRunning());
    const int proxy = link->ProxyProcessId();
    ASSERT_GT(proxy, 0);
    // Declared before the request, so that it is let go on after the request has ended.
    StoppedProxy stopped(proxy);
    std::string reply = "before";
    long tookMs = 0;
    std::future<uint8_t> result = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        const uint8_t status = link->Request(false, reply, "/act.cgi", server.Port(), nullptr,
                                             "POST", "u1.", false, MessagePump());
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
        return status;
    });
    const bool read =
        WaitUntil([&server] { return server.RequestCount() > 0; }, std::chrono::seconds(10));
    EXPECT_TRUE(read);
    EXPECT_TRUE(read && stopped.Stop());
    // The link waits the stopped proxy out once (5 s), or ten times without the mark.
    if (result.wait_for(std::chrono::seconds(90)) != std::future_status::ready) {
        stopped.Kill();
        EndSuiteOnStuckThread("the request did not end within 90 s");
    }
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(reply, "before");
    EXPECT_FALSE(link->IsRunning());
    const std::vector<RecordedRequest> requests = server.Requests();
    EXPECT_EQ(requests.size(), 1u);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "u1.");
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 kForceTimeout, "Proxy took a request not safe to repeat."}));
    EXPECT_GE(tookMs, static_cast<long>(kProxyAnswerWindowMs) - 100);
    EXPECT_LT(tookMs, static_cast<long>(kProxyAnswerWindowMs) + 3000);
    std::printf("the link gave up on the stopped proxy after %ld ms\n", tookMs);
}

// The log's writers took turns across its sync: with another thread's record held in a sync
// that stalled 20 s (a hung disk), a request whose proxy took it and then fell silent failed
// after 20.2 s, its record of the wait having waited, where its window is 5 s. The request
// ends within its window, and its records land once the disk is back.
TEST_F(ProxyLink, ARequestEndsWithinItsWindowWhileTheLogStalls) {
    ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", "taker");
    LocalProxyLink* link = StartedLink("stalled-log.test");
    ASSERT_TRUE(link->IsRunning());
    StalledSync stall(std::chrono::seconds(20));
    // Another thread of the program logs first, and its record is what the disk holds.
    std::jthread other([] { WriteNetworkLog("Held by the disk."); });
    ASSERT_TRUE(stall.WaitUntilHeld(std::chrono::seconds(5)));
    std::string reply = "before";
    long tookMs = 0;
    std::future<uint8_t> result = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        const uint8_t status =
            link->Request(false, reply, "/act", 80, nullptr, "POST", "u1.", false, MessagePump());
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
        return status;
    });
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        EndSuiteOnStuckThread("the request did not end within 60 s");
    }
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(reply, "before");
    EXPECT_LT(tookMs, static_cast<long>(kProxyAnswerWindowMs) + 2000);
    std::printf("the request failed after %ld ms while the log's sync stalled\n", tookMs);
    stall.Release();
    other.join();
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"Held by the disk.", kForceTimeout,
                                        "Proxy took a request not safe to repeat."}));
}

TEST_F(ProxyLink, AProxyThatIgnoresTheEndIsKilled) {
    ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", "stubborn");
    LocalProxyLink* link = LocalProxyLink::Instance("stubborn.test");
    std::string reply;
    ASSERT_EQ(Get(*link, reply), 0);
    EXPECT_EQ(reply, "ok");
    const int proxy = link->ProxyProcessId();
    ASSERT_GT(proxy, 0);
    {
        SteppingClock clock(0, 500);
        InstalledClock installed(clock);
        link->Shutdown();
    }
    EXPECT_FALSE(link->IsRunning());
    EXPECT_NE(kill(proxy, 0), 0);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"Force proxy termination working..."});
}

TEST_F(ProxyLink, BadRepliesFailTheRequestAndShutTheLinkDown) {
    // clang-format off
    struct Case { const char* mode; const char* server; const char* message; };
    const Case cases[] = {
        {"oversize", "oversize.test", "Reply length out of range from Proxy."},
        {"error", "error.test", "Recieve error signal from Proxy."},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", c.mode);
        LocalProxyLink* link = LocalProxyLink::Instance(c.server);
        std::string reply = "before";
        EXPECT_EQ(Get(*link, reply), 1) << c.mode;
        EXPECT_EQ(reply, "before") << c.mode;
        EXPECT_FALSE(link->IsRunning()) << c.mode;
        const std::vector<std::string> messages = LogMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(CountOf(messages, c.message), 1) << c.mode;
    }
    // A link that is not running starts again for its next request.
    ScopedEnvironment mode("MJ_FAKE_PROXY_MODE", "");
    LocalProxyLink* link = LocalProxyLink::Instance("error.test");
    std::string reply;
    EXPECT_EQ(Get(*link, reply), 0);
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(CountOf(FakeEvents(), "start"), 3);
    link->Shutdown();
}

TEST_F(ProxyLink, ServerNamesThatAreNotHostNamesStartNothing) {
    // clang-format off
    const std::vector<std::string> names = {"a\" -t 1 -p 1 \"", "a;b", "", std::string(200, 'h'), "../x"};
    // clang-format on
    const std::string refused = "Failure CreateFileMapping Function.";
    for (const std::string& name : names) {
        LocalProxyLink* link = LocalProxyLink::Instance(name);
        const long before = CountOf(LogMessages(), refused);
        link->Start();
        EXPECT_FALSE(link->IsRunning()) << name;
        std::string reply = "kept";
        EXPECT_EQ(Get(*link, reply), 1) << name;
        EXPECT_EQ(reply, "kept");
        // The start, and the one the request tries again: both refused.
        EXPECT_EQ(CountOf(LogMessages(), refused) - before, 2) << name;
    }
    EXPECT_EQ(FakeEvents(), std::vector<std::string>());
}

TEST_F(ProxyLink, TheLogIsPrivateAndFollowsNoLink) {
    WriteNetworkLog("first");
    WriteNetworkLog("second");
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"first", "second"}));
    struct stat info {};
    ASSERT_EQ(stat(NetworkLogPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    fs::remove(NetworkLogPath());
    const fs::path target = m_state.Native() / "elsewhere";
    std::ofstream(target) << "untouched";
    fs::create_symlink(target, NetworkLogPath());
    WriteNetworkLog("planted");
    EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "untouched");
}

}  // namespace
