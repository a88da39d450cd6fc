#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/TcpSocket.h"

class CMessageQueue;

// The game server's port.
inline constexpr uint16_t kServerPort = 9007;

// One non-blocking TCP connection to the game server, with a send buffer and a receive
// buffer (each bounded). WaitEvents waits at most kWaitSliceMs for the socket, so a silent
// server cannot hold a caller; the callers bound their loops by the installed clock.
class CSocketConnection {
public:
    static constexpr std::size_t kMaxBufferBytes = 1 << 20;
    static constexpr int kWaitSliceMs = 50;
    static constexpr int kConnectTimeoutMs = 3000;

    CSocketConnection() = default;
    ~CSocketConnection();
    CSocketConnection(const CSocketConnection&) = delete;
    CSocketConnection& operator=(const CSocketConnection&) = delete;

    // Connects to a dotted IPv4 address (no names; bad text is refused). false on success,
    // true on failure.
    bool Connect(const std::string& address, int port);
    // Closes the socket if connected and empties both buffers.
    int Close();
    // Sends bytes at once, waiting briefly while the socket is full; stops at an error.
    // The count left unsent.
    uint32_t SendAll(const void* data, uint32_t n);
    // Appends to the send buffer; n, or 0 (nothing appended) when not connected or the
    // buffer would pass its bound.
    uint32_t QueueSend(const void* data, uint32_t n);
    // Moves up to max bytes from the front of the receive buffer; 0 when not connected.
    uint32_t ReadReceived(void* dst, uint32_t max);
    // Sends what the buffer holds, or one filler zero byte when it is empty. 0, or -1 when
    // the connection had to be closed.
    int FlushSend();
    // Takes what the socket has into the receive buffer. 0, or -1 when closed.
    int ReceiveAvailable();
    // Flushes a writable connection, waits up to kWaitSliceMs for the socket and serves what
    // happened (room to send, data, the end of the stream). 0, or -1 when there is no
    // connection or it was closed.
    int WaitEvents();

    bool IsConnected() const { return m_connected; }
    // Calls of Connect so far.
    std::size_t ConnectTries() const { return m_connectTries; }
    std::string Address() const { return m_address; }
    int Port() const { return m_port; }
    std::size_t SendLength() const { return m_sendData.size(); }
    std::size_t ReceivedLength() const { return m_recvData.size(); }

private:
    bool m_connected = false;
    std::size_t m_connectTries = 0;
    platform::net::TcpSocket m_socket;
    std::string m_address;
    int m_port = 0;
    bool m_writable = false;
    std::string m_sendData;
    std::string m_recvData;
};

// The socket client's session: 0 none, 1 wanted (connect and ask for an id), any other
// value the id of the open session (its first received byte lowest). Process-wide.
extern int32_t SessionState;

// The process's connection and queue, made by EnsureServerSession; null before.
CSocketConnection* SharedSocketConnection();
CMessageQueue* SharedMessageQueue();

// Makes the connection and queue on first use; when a session is wanted, connects and asks
// for an id (for at most 3 s on the installed clock; "****" or a byte below 0x20 is no id);
// with a session, reconnects (up to three tries) when the connection is lost or points to
// another address or port, keeping the id.
void EnsureServerSession(const std::string& address, uint16_t port = kServerPort);
// Frees the connection and queue. The exit-time call.
void ShutdownSockets();
// Sends a request through the queue and waits for the next reply that is not empty (an
// empty one is taken and the wait goes on). false when such a reply arrived; true when it
// gave up: after more than 3 s on the installed clock, when the connection is lost, or
// without a connection and queue. Unanswered messages stay queued.
bool ExchangeMessage(const std::string& request, std::string& reply);
