#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/MessageQueue.h"
#include "online/SessionTable.h"
#include "online/SocketConnection.h"
#include "platform/Clock.h"
#include "tests/online/LoopbackServer.h"
#include "tests/platform/SteppingClock.h"

namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr int32_t kSessionWanted = 1;

// A game server on loopback: our own session table, echoing every message it receives.
class SessionEchoServer {
public:
    SessionEchoServer() {
        m_listener.Run([this](int connection) { Serve(connection); });
    }
    uint16_t Port() const { return m_listener.Port(); }
    std::size_t Sessions() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_table.SessionCount();
    }

private:
    void Serve(int connection) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = m_listener.ReceiveSome(connection, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                CMessageQueue* queue = m_table.Dispatch(static_cast<uint32_t>(connection), buffer,
                                                        static_cast<std::size_t>(n));
                if (queue == nullptr) {
                    return;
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
                return;
            }
        }
    }

    std::mutex m_mutex;
    CSessionTable m_table;
    LoopbackListener m_listener;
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
    // takes the new connection into the old session.
    SharedSocketConnection()->Close();
    EnsureServerSession(kLoopback, server.Port());
    EXPECT_EQ(SessionState, id);
    EXPECT_TRUE(SharedSocketConnection()->IsConnected());
    EXPECT_FALSE(ExchangeMessage("again", reply));
    EXPECT_EQ(reply, "again");
    EXPECT_EQ(server.Sessions(), 1u);
}

TEST_F(SocketClient, TheSessionIdArrivesInPiecesAfterZeroBytes) {
    ScriptServer server({std::string(1, '\0'), std::string("\0A", 2), "BC", "D", "x"});
    EXPECT_EQ(OpenSession(server.Port()), 0x44434241);
    EXPECT_EQ(SharedMessageQueue()->SessionText(), "ABCD");
}

TEST_F(SocketClient, RepliesThatCannotBeAnIdLeaveNoSession) {
    ScriptServer control(
        {std::string("A\x1F"
                     "CDx",
                     5)});
    EXPECT_EQ(OpenSession(control.Port()), 0);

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
    EXPECT_FALSE(SharedSocketConnection()->IsConnected());
    // The message waits in the queue for the next connection.
    EXPECT_EQ(SharedMessageQueue()->PendingCount(), 1u);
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
