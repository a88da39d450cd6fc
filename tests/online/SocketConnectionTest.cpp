#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/MessageQueue.h"
#include "online/SessionTable.h"
#include "online/SocketConnection.h"
#include "platform/Clock.h"
#include "tests/online/LoopbackServer.h"
#include "tests/online/RecordText.h"
#include "tests/platform/SteppingClock.h"

namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr int32_t kSessionWanted = 1;

// A game server on loopback: our own session table, echoing every message it receives. It
// listens on 127.0.0.1 (at `firstPort`, when free) and, when asked, on a second loopback
// address at the same port; a connection it refuses is closed.
class SessionEchoServer {
public:
    explicit SessionEchoServer(CSessionTable::IdSource ids = {}, const char* secondHost = nullptr,
                               uint16_t firstPort = 0)
        : m_table(std::move(ids)) {
        // A connection whose session its client took over on a new one.
        m_table.SetConnectionCloser(
            [](uint32_t handle) { shutdown(static_cast<int>(handle), SHUT_RDWR); });
        // Another process may hold the port on the second address: then another free port.
        for (int tries = 0; tries < 100; ++tries, firstPort = 0) {
            m_first = std::make_unique<LoopbackListener>(kLoopback, firstPort);
            if (m_first->Port() == 0) {
                continue;
            }
            if (secondHost == nullptr) {
                break;
            }
            m_second = std::make_unique<LoopbackListener>(secondHost, m_first->Port());
            if (m_second->Port() != 0) {
                break;
            }
        }
        m_first->Run([this](int connection) { Serve(*m_first, connection); });
        if (m_second) {
            m_second->Run([this](int connection) { Serve(*m_second, connection); });
        }
    }
    uint16_t Port() const { return m_first->Port(); }
    uint16_t SecondPort() const { return m_second ? m_second->Port() : 0; }
    std::size_t SecondConnections() { return m_second ? m_second->ConnectionCount() : 0; }
    std::size_t Sessions() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_table.SessionCount();
    }
    // Waits (a bounded real time) until the server has seen `count` connections end.
    bool WaitForEndedConnections(int count) {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_ended >= count) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    void Serve(LoopbackListener& listener, int connection) {
        const auto handle = static_cast<uint32_t>(connection);
        char buffer[4096];
        for (;;) {
            const ssize_t n = listener.ReceiveSome(connection, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                CMessageQueue* queue =
                    m_table.Dispatch(handle, buffer, static_cast<std::size_t>(n));
                if (queue == nullptr) {
                    break;
                }
                while (queue->HasReply()) {
                    std::string message;
                    queue->TakeReply(message);
                    queue->AppendOutgoing(message.data(), message.size());
                    queue->QueueOutgoing();
                }
                uint8_t out[4096];
                do {
                    const std::size_t count = queue->Encode(out, sizeof out, false);
                    answer.append(reinterpret_cast<char*>(out), count);
                } while (queue->HasEncoded());
            }
            if (!SendAllBytes(connection, answer)) {
                break;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_table.CloseConnection(handle);
        ++m_ended;
    }

    std::mutex m_mutex;
    CSessionTable m_table;
    int m_ended = 0;
    // Last, so their threads end before the table goes.
    std::unique_ptr<LoopbackListener> m_first;
    std::unique_ptr<LoopbackListener> m_second;
};

// A plain client socket for playing a hostile peer.
class RawPeer {
public:
    explicit RawPeer(uint16_t port) {
        m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The connect and each send give up after 10 s: a server that stopped taking
        // connections or bytes fails the row instead of holding it.
        const timeval limit{10, 0};
        setsockopt(m_handle, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected =
            connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { close(m_handle); }
    bool Send(const std::string& bytes) { return m_connected && SendAllBytes(m_handle, bytes); }
    // True when the server closes the connection within a bounded real time, reading away
    // what it sent before.
    bool ClosedByServer() {
        for (int i = 0; i < 1000; ++i) {
            pollfd entry{m_handle, POLLIN, 0};
            if (poll(&entry, 1, 10) > 0) {
                char chunk[256];
                const ssize_t n = recv(m_handle, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    int m_handle = -1;
    bool m_connected = false;
};

// A server that plays raw bytes: each piece after a short real pause, then stays silent
// (or closes at once when there are none).
class ScriptServer {
public:
    explicit ScriptServer(std::vector<std::string> pieces, bool closeAfter = false) {
        m_listener.Run([this, pieces, closeAfter](int connection) {
            for (const std::string& piece : pieces) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                SendAllBytes(connection, piece);
            }
            if (!closeAfter) {
                char byte;
                while (m_listener.ReceiveSome(connection, &byte, 1) > 0) {
                }
            }
        });
    }
    uint16_t Port() const { return m_listener.Port(); }

private:
    LoopbackListener m_listener;
};

class SocketClient : public testing::Test {
protected:
    SocketClient() {
        ShutdownSockets();
        SessionState = 0;
    }
    ~SocketClient() override {
        ShutdownSockets();
        SessionState = 0;
    }
    // A port nothing listens on.
    static uint16_t ClosedPort() {
        LoopbackListener listener;
        return listener.Port();
    }
    int32_t OpenSession(uint16_t port) {
        SessionState = kSessionWanted;
        EnsureServerSession(kLoopback, port);
        return SessionState;
    }
};

TEST_F(SocketClient, ARoundTripThroughTheEchoServer) {
    SessionEchoServer server;
    const int32_t id = OpenSession(server.Port());
    ASSERT_NE(id, 0);
    ASSERT_NE(id, kSessionWanted);
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_GE((static_cast<uint32_t>(id) >> shift) & 0xFF, 0x20u);
    }
    std::string reply;
    EXPECT_FALSE(ExchangeMessage("hello", reply));
    EXPECT_EQ(reply, "hello");
    // Longer than one buffer: the record goes out in pieces within the same exchange.
    const std::string big(10000, 'B');
    EXPECT_FALSE(ExchangeMessage(big, reply));
    EXPECT_EQ(reply, big);

    // The connection is lost: the next call reconnects and keeps the id, and the server
    // takes the new connection into the old session once it has seen the old one end.
    SharedSocketConnection()->Close();
    ASSERT_TRUE(server.WaitForEndedConnections(1));
    EnsureServerSession(kLoopback, server.Port());
    EXPECT_EQ(SessionState, id);
    EXPECT_TRUE(SharedSocketConnection()->IsConnected());
    EXPECT_FALSE(ExchangeMessage("again", reply));
    EXPECT_EQ(reply, "again");
    EXPECT_EQ(server.Sessions(), 1u);
}

// Ids were a counter and any presented id was taken: a peer that presented the next id was
// bound to it, and the next client given the same id shared its queue with the peer.
TEST_F(SocketClient, ASessionCannotBeTakenOver) {
    // The worst case: the peer knows what the server will draw next.
    const uint32_t next = 0x20202020;
    const auto draws = std::make_shared<uint32_t>(next);
    SessionEchoServer server([draws](uint32_t& value) {
        value = (*draws)++;
        return true;
    });
    RawPeer early(server.Port());
    ASSERT_TRUE(early.Send(Message(IdText(next), 1, "evil")));
    EXPECT_TRUE(early.ClosedByServer());

    const int32_t id = OpenSession(server.Port());
    ASSERT_EQ(static_cast<uint32_t>(id), next);
    std::string reply;
    EXPECT_FALSE(ExchangeMessage("hello", reply));
    EXPECT_EQ(reply, "hello");

    EXPECT_EQ(server.Sessions(), 1u);
}

// A client back on a new connection before the server had seen its old one drop was refused
// and could not go on with its session.
TEST_F(SocketClient, AClientBackBeforeTheServerSawItsDropIsServed) {
    SessionEchoServer server;
    const int32_t id = OpenSession(server.Port());
    ASSERT_GT(static_cast<uint32_t>(id), 1u);
    std::string reply;
    ASSERT_FALSE(ExchangeMessage("hello", reply));

    // The client's new connection (played raw here, presenting the id in an empty
    // acknowledgement) is served; the server closes the old one.
    RawPeer back(server.Port());
    ASSERT_TRUE(back.Send(Acknowledgement(IdText(static_cast<uint32_t>(id)), {})));
    ASSERT_TRUE(server.WaitForEndedConnections(1));
    int waited = 0;
    for (int i = 0; i < 200 && waited == 0; ++i) {
        waited = SharedSocketConnection()->WaitEvents();
    }
    EXPECT_EQ(waited, -1);
    EXPECT_FALSE(SharedSocketConnection()->IsConnected());

    // And so on again: the client reconnects with its id, takes the session back and is
    // answered; the connection it took it from is closed.
    EnsureServerSession(kLoopback, server.Port());
    EXPECT_EQ(SessionState, id);
    EXPECT_FALSE(ExchangeMessage("again", reply));
    EXPECT_EQ(reply, "again");
    EXPECT_TRUE(back.ClosedByServer());
    EXPECT_EQ(server.Sessions(), 1u);
}

// A session opened on 127.0.0.1 stayed there when asked for 127.0.0.2: the reconnect ran only
// for a lost connection.
TEST_F(SocketClient, ANewAddressMovesTheSessionThere) {
    SessionEchoServer server({}, "127.0.0.2");
    ASSERT_EQ(server.SecondPort(), server.Port());
    const int32_t id = OpenSession(server.Port());
    ASSERT_GT(static_cast<uint32_t>(id), 1u);
    std::string reply;
    ASSERT_FALSE(ExchangeMessage("one", reply));

    EnsureServerSession("127.0.0.2", server.Port());
    EXPECT_EQ(SessionState, id);
    EXPECT_TRUE(SharedSocketConnection()->IsConnected());
    EXPECT_EQ(SharedSocketConnection()->Address(), "127.0.0.2");
    // The server sees the old connection end, then takes the new one into the session.
    ASSERT_TRUE(server.WaitForEndedConnections(1));
    EXPECT_FALSE(ExchangeMessage("two", reply));
    EXPECT_EQ(reply, "two");
    EXPECT_EQ(server.Sessions(), 1u);

    EXPECT_EQ(server.SecondConnections(), 1u);
    // Asked for the same place again, it stays.
    EnsureServerSession("127.0.0.2", server.Port());
    EXPECT_FALSE(ExchangeMessage("three", reply));
    EXPECT_EQ(server.SecondConnections(), 1u);
}

// The server of ANewAddressMovesTheSessionThere took a free port on 127.0.0.1 and asked for
// the same one on 127.0.0.2, where another process may hold it: that test then failed at its
// start now and then. The server looks for a port free on both.
TEST(SessionEchoServerOnTwoAddresses, APortTakenOnTheSecondAddressIsPassedOver) {
    LoopbackListener taken("127.0.0.2");
    ASSERT_NE(taken.Port(), 0);
    SessionEchoServer server({}, "127.0.0.2", taken.Port());
    EXPECT_NE(server.Port(), 0);
    EXPECT_EQ(server.SecondPort(), server.Port());
}

// ExchangeMessage took an empty reply for an answer within milliseconds; then, once it waited
// on, an answer that came in the same read as the empty reply waited for the next read, and
// an answer taken as the time ran out was reported as none.
TEST_F(SocketClient, AnEmptyReplyIsNoAnswer) {
    const std::string id("ABCD\0", 5);
    // clang-format off
    struct Case { std::vector<std::string> pieces; uint32_t msPerRead; bool gaveUp; const char* reply; };
    const Case cases[] = {
        {{id, Message("ABCD", 0, "")}, 250, true, ""},
        {{id, Message("ABCD", 0, ""), Message("ABCD", 1, "said")}, 250, false, "said"},
        // Both in one read (sent 20 ms after the id, and waited for a second), and the time
        // out by the first look at the clock.
        {{id, Message("ABCD", 0, "") + Message("ABCD", 1, "said")}, 3001, false, "said"},
    };
    // clang-format on
    for (const Case& c : cases) {
        ShutdownSockets();
        ScriptServer server(c.pieces);
        ASSERT_EQ(OpenSession(server.Port()), 0x44434241);
        if (c.msPerRead > 3000) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        SteppingClock clock(0, c.msPerRead);
        InstalledClock installed(clock);
        std::string reply = "old";
        EXPECT_EQ(ExchangeMessage("question", reply), c.gaveUp) << c.reply;
        EXPECT_EQ(reply, c.reply);
        if (c.gaveUp) {
            EXPECT_GT(clock.Peek(), 3000u);
        }
    }
}

// Replies numbered 1..1024 filled the reply table for good, so reply 0 found no room and the
// exchange never ended; with large payloads the table held a gigabyte.
TEST_F(SocketClient, EarlyRepliesCannotShutOutTheAwaitedOne) {
    const std::string id("ABCD\0", 5);
    // clang-format off
    struct Case { unsigned early; std::size_t payload; std::size_t kept; };
    const Case cases[] = {
        {1100, 3, CMessageQueue::kMaxMessages - 1},
        {14, 256 * 1024, 12},  // 3 MiB of early payloads are kept, no more
    };
    // clang-format on
    for (const Case& c : cases) {
        ShutdownSockets();
        std::string early;
        for (unsigned number = 1; number <= c.early; ++number) {
            early += Message("ABCD", number, std::string(c.payload, 'e'));
        }
        ScriptServer server({id, early, Message("ABCD", 0, "zero")});
        ASSERT_EQ(OpenSession(server.Port()), 0x44434241);
        std::string reply;
        EXPECT_FALSE(ExchangeMessage("question", reply)) << c.early;
        EXPECT_EQ(reply, "zero");
        EXPECT_EQ(SharedMessageQueue()->ReplyCount(), c.kept);
        EXPECT_EQ(SharedMessageQueue()->ReplyBytes(), c.kept * c.payload);
    }
}

TEST_F(SocketClient, TheSessionIdArrivesInPiecesAfterZeroBytes) {
    ScriptServer server({std::string(1, '\0'), std::string("\0A", 2), "BC", "D", "x"});
    EXPECT_EQ(OpenSession(server.Port()), 0x44434241);
    EXPECT_EQ(SharedMessageQueue()->SessionText(), "ABCD");
}

// A refused id left the connection open with no session on it.
TEST_F(SocketClient, RepliesThatCannotBeAnIdLeaveNoSession) {
    ScriptServer control(
        {std::string("A\x1F"
                     "CDx",
                     5)});
    EXPECT_EQ(OpenSession(control.Port()), 0);
    EXPECT_FALSE(SharedSocketConnection()->IsConnected());

    // "****" is the protocol's own "no id".
    ScriptServer noId({"****x"});
    EXPECT_EQ(OpenSession(noId.Port()), 0);
    EXPECT_FALSE(SharedSocketConnection()->IsConnected());

    ScriptServer closing({}, true);
    EXPECT_EQ(OpenSession(closing.Port()), 0);

    EXPECT_EQ(OpenSession(0), 0);  // nothing listens on port 0

    SessionState = kSessionWanted;
    EnsureServerSession("999.0.0.1", 1);
    EXPECT_EQ(SessionState, 0);
}

TEST_F(SocketClient, JunkOrSilenceKeepsTheSessionWantedWithinTheBound) {
    ScriptServer junk({std::string(1024, '\0')});
    EXPECT_EQ(OpenSession(junk.Port()), kSessionWanted);

    SteppingClock clock(0, 1000);
    InstalledClock installed(clock);
    ScriptServer silent({});
    EXPECT_EQ(OpenSession(silent.Port()), kSessionWanted);
    EXPECT_GT(clock.Peek(), 3000u);

    // An exchange with a silent server gives up after 3 s on the clock.
    ASSERT_TRUE(SharedSocketConnection()->IsConnected());
    const uint32_t start = clock.Peek();
    std::string reply = "old";
    EXPECT_TRUE(ExchangeMessage("anyone?", reply));
    EXPECT_EQ(reply, "");
    EXPECT_GT(clock.Peek() - start, 3000u);
    // Between three and four seconds. The clock moves a second per read: one read for the
    // queue's resend second and one for the exchange's start come before the waits, and the
    // read that finds more than 3 s gone is the last.
    EXPECT_LE(clock.Peek() - start, 6000u);
    EXPECT_FALSE(SharedSocketConnection()->IsConnected());
    // The message waits in the queue for the next connection.
    EXPECT_EQ(SharedMessageQueue()->PendingCount(), 1u);
}

// Faults that went unseen: the id kept after the reconnects failed, and one try instead of
// three.
TEST_F(SocketClient, ALostSessionIsTriedThreeTimesThenGivenUp) {
    // clang-format off
    struct Case { const char* name; bool serverBack; int32_t state; std::size_t tries; };
    const Case cases[] = {
        {"NothingListens", false, 0, 3},
        {"TheServerIsBack", true, 0x44434241, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        ShutdownSockets();
        ScriptServer server({});
        const uint16_t port = c.serverBack ? server.Port() : ClosedPort();
        SessionState = 0x44434241;
        EnsureServerSession(kLoopback, port);
        EXPECT_EQ(SessionState, c.state) << c.name;
        EXPECT_EQ(SharedSocketConnection()->ConnectTries(), c.tries) << c.name;
        EXPECT_EQ(SharedSocketConnection()->IsConnected(), c.serverBack) << c.name;
    }
}

// A fault that went unseen: no filler zero byte on a writable, idle connection, so the peer
// could not tell it from a dead one.
TEST_F(SocketClient, AnIdleWritableConnectionSendsFillerZeroBytes) {
    LoopbackListener listener;
    std::mutex mutex;
    std::string received;
    listener.Run([&](int connection) {
        char chunk[64];
        for (;;) {
            const ssize_t n = listener.ReceiveSome(connection, chunk, sizeof chunk);
            if (n <= 0) {
                return;
            }
            std::lock_guard<std::mutex> lock(mutex);
            received.append(chunk, static_cast<std::size_t>(n));
        }
    });
    CSocketConnection connection;
    ASSERT_FALSE(connection.Connect(kLoopback, listener.Port()));
    // Nothing to send: each wait sends one filler byte.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(connection.WaitEvents(), 0);
    }
    std::size_t count = 0;
    for (int i = 0; i < 200 && count < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> lock(mutex);
        count = received.size();
    }
    connection.Close();
    listener.Stop();
    EXPECT_GE(received.size(), 3u);
    EXPECT_EQ(received, std::string(received.size(), '\0'));
}

TEST_F(SocketClient, AnExchangeOnALostConnectionGivesUpAtOnce) {
    SessionEchoServer server;
    ASSERT_NE(OpenSession(server.Port()), 0);
    SharedSocketConnection()->Close();
    platform::ManualClock frozen(0);
    InstalledClock installed(frozen);
    std::string reply;
    EXPECT_TRUE(ExchangeMessage("lost", reply));
    EXPECT_EQ(SharedMessageQueue()->PendingCount(), 1u);
}

TEST_F(SocketClient, WithoutTheObjectsNothingHappens) {
    std::string reply;
    EXPECT_TRUE(ExchangeMessage("early", reply));
    ShutdownSockets();
    EXPECT_EQ(SharedSocketConnection(), nullptr);
    EnsureServerSession(kLoopback, 1);  // no session wanted: only the objects are made
    ASSERT_NE(SharedSocketConnection(), nullptr);
    EXPECT_FALSE(SharedSocketConnection()->IsConnected());
    EXPECT_EQ(SharedSocketConnection()->WaitEvents(), -1);
    EXPECT_EQ(SharedSocketConnection()->QueueSend("x", 1), 0u);
    char byte;
    EXPECT_EQ(SharedSocketConnection()->ReadReceived(&byte, 1), 0u);
}

TEST_F(SocketClient, APeerThatWentAwayClosesTheConnectionWithoutASignal) {
    ScriptServer closing({"WXYZ"}, true);
    CSocketConnection connection;
    ASSERT_FALSE(connection.Connect(kLoopback, closing.Port()));
    EXPECT_EQ(connection.QueueSend("data", 4), 4u);
    int result = 0;
    for (int i = 0; i < 200 && result == 0; ++i) {
        result = connection.WaitEvents();
        connection.QueueSend("more", 4);
    }
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.SendLength(), 0u);
    EXPECT_EQ(connection.ReceivedLength(), 0u);
    EXPECT_EQ(connection.SendAll("x", 1), 1u);
}

TEST_F(SocketClient, TheBuffersAreBoundedAndReadInOrder) {
    ScriptServer silent({});
    CSocketConnection connection;
    ASSERT_FALSE(connection.Connect(kLoopback, silent.Port()));
    const std::string big(CSocketConnection::kMaxBufferBytes, 'q');
    EXPECT_EQ(connection.QueueSend(big.data(), static_cast<uint32_t>(big.size())), big.size());
    EXPECT_EQ(connection.QueueSend("x", 1), 0u);
    EXPECT_EQ(connection.Address(), kLoopback);
    // Bad address text is refused, not read as 255.255.255.255.
    EXPECT_TRUE(connection.Connect("bad address", silent.Port()));
    EXPECT_FALSE(connection.IsConnected());
}

}  // namespace
