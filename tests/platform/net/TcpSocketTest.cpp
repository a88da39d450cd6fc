#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/net/HostName.h"
#include "platform/net/TcpSocket.h"
#include "tests/online/LoopbackServer.h"

namespace {

using platform::net::TcpSocket;

TEST(NetAddresses, OnlyStrictDottedIpv4Parses) {
    // clang-format off
    struct Case { const char* text; bool valid; uint32_t hostOrder; };
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"0.0.0.0", true, 0},
        {"bad text", false, 0},  // inet_addr made this 255.255.255.255
        {"", false, 0},
        {"1.2.3", false, 0},
        {"256.1.1.1", false, 0},
        {"1.2.3.4 ", false, 0},
        {" 1.2.3.4", false, 0},
        {"0x7f.0.0.1", false, 0},
        {"localhost", false, 0},
        {"1.2.3.4.5", false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        uint32_t address = 0x12345678;
        EXPECT_EQ(platform::net::ParseIpv4(c.text, address), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(ntohl(address), c.hostOrder) << c.text;
        }
    }
}

TEST(NetAddresses, HostNamesKeepToTheirCharacters) {
    // clang-format off
    struct Case { std::string host; bool valid; };
    const Case cases[] = {
        {"game.example.jp", true}, {"127.0.0.1", true}, {"a-b.c", true},
        {std::string(253, 'a'), true}, {std::string(254, 'a'), false},
        {"", false}, {"-n", false}, {".hidden", false}, {"a b", false}, {"a\"b", false},
        {"a;b", false}, {"a/b", false}, {"a\\b", false}, {"a\nb", false}, {"a:80", false},
        {std::string("a\0b", 3), false}, {"\xe3\x81\x82", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(platform::net::IsHostName(c.host), c.valid) << c.host;
    }
}

TEST(TcpSocket, ConnectsSendsAndReceivesOnLoopback) {
    LoopbackListener listener;
    listener.Run([](int connection) {
        std::string text;
        if (ReceiveUntil(connection, text, "\n")) {
            SendAllBytes(connection, "echo:" + text);
        }
    });
    TcpSocket socket;
    EXPECT_FALSE(socket.Connect("no address", listener.Port(), 1000));
    ASSERT_TRUE(socket.Connect("127.0.0.1", listener.Port(), 1000));
    EXPECT_EQ(socket.Send("hi\n", 3), 3);
    std::string received;
    char buffer[64];
    while (received.size() < 8) {
        ASSERT_NE(socket.Wait(false, 5000) & TcpSocket::READABLE, 0);
        const long n = socket.Receive(buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        received.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(received, "echo:hi\n");
    // The server has closed: the end of the stream reads as 0.
    ASSERT_NE(socket.Wait(false, 5000) & TcpSocket::READABLE, 0);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Send("x", 1), TcpSocket::FAILED);
}

TEST(TcpSocket, WritingToAClosedPeerFailsWithoutASignal) {
    LoopbackListener listener;
    listener.Run([](int connection) { shutdown(connection, SHUT_RDWR); });
    TcpSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", listener.Port(), 1000));
    ASSERT_NE(socket.Wait(false, 5000), 0);
    // The first write may still be taken; a later one meets the reset. A SIGPIPE would end
    // the test program here.
    long result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = socket.Send("data", 4);
        if (result >= 0) {
            socket.Wait(false, 10);
        }
    }
    EXPECT_EQ(result, TcpSocket::FAILED);
}

// Closing read away what had arrived for as long as anything arrived: a peer that floods
// held the close without end.
TEST(TcpSocket, ClosingUnderAFloodReadsAwayABoundedAmount) {
    // Declared before the listener, so that it outlives the flooding thread the listener's end
    // joins: the other way round the thread could still count into it after it went.
    std::atomic<std::size_t> sent{0};
    LoopbackListener flood;
    flood.Run([&flood, &sent](int connection) {
        const std::string chunk(16384, 'f');
        while (!flood.Stopping()) {
            pollfd entry{connection, POLLOUT, 0};
            if (poll(&entry, 1, 20) > 0) {
                const ssize_t n = send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (n < 0 && errno != EINTR && errno != EAGAIN) {
                    return;
                }
                sent += n > 0 ? static_cast<std::size_t>(n) : 0;
            }
        }
    });
    TcpSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", flood.Port(), 1000));
    // Far more than the bound waits unread before the close (a bounded real wait).
    for (int i = 0; i < 1000 && sent.load() < 4 * TcpSocket::kMaxCloseDrainBytes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(sent.load(), 4 * TcpSocket::kMaxCloseDrainBytes);
    EXPECT_EQ(socket.Close(), TcpSocket::kMaxCloseDrainBytes);
    EXPECT_FALSE(socket.IsOpen());
}

TEST(TcpSocket, ARefusedConnectionAndAnIdleWait) {
    uint16_t closedPort = 0;
    {
        LoopbackListener listener;
        closedPort = listener.Port();
    }
    TcpSocket socket;
    EXPECT_FALSE(socket.Connect("127.0.0.1", closedPort, 1000));
    EXPECT_EQ(socket.Wait(false, 0), -1);

    LoopbackListener silent;
    silent.Run([&silent](int connection) {
        char byte;
        silent.ReceiveSome(connection, &byte, 1);
    });
    ASSERT_TRUE(socket.Connect("127.0.0.1", silent.Port(), 1000));
    EXPECT_EQ(socket.Wait(false, 0), 0);
    EXPECT_EQ(socket.Wait(true, 1000), TcpSocket::WRITABLE);
    char buffer[4];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), TcpSocket::WOULD_BLOCK);
}

}  // namespace
