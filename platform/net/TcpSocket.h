#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::net {

// Reads dotted IPv4 text ("192.0.2.7") strictly; false for anything else, including host
// names and "255.255.255.255"-like results of sloppy parsers on bad text.
bool ParseIpv4(std::string_view text, uint32_t& networkOrder);

// One client TCP connection over IPv4, non-blocking once connected. Writing to a connection
// the peer has closed fails with an error instead of raising SIGPIPE.
class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects to a dotted IPv4 address, waiting at most `timeoutMs` (real time) for the
    // peer to answer. False when the text is no address or the connection fails.
    bool Connect(std::string_view address, uint16_t port, int timeoutMs);
    // Ends sending, reads away what has already arrived (at most kMaxCloseDrainBytes, so a
    // peer that floods cannot hold the close), and closes. The count of bytes read away.
    std::size_t Close();
    static constexpr std::size_t kMaxCloseDrainBytes = 64 * 1024;
    bool IsOpen() const { return m_handle >= 0; }

    static constexpr long WOULD_BLOCK = -1;
    static constexpr long FAILED = -2;
    // Bytes accepted, WOULD_BLOCK or FAILED.
    long Send(const void* data, std::size_t size);
    // Bytes read, 0 at the end of the stream, WOULD_BLOCK or FAILED.
    long Receive(void* data, std::size_t size);

    // What Wait saw; READABLE also stands for the end of the stream or an error to collect.
    static constexpr int READABLE = 1;
    static constexpr int WRITABLE = 2;
    // Waits up to `timeoutMs` of real time for data, or also for room to send when asked;
    // the flags seen, 0 after the time-out, -1 when the wait itself failed.
    int Wait(bool wantWritable, int timeoutMs);

private:
    int m_handle = -1;
};

}  // namespace platform::net
