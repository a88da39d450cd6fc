/*
 * Wraps a non-blocking IPv4 TCP client socket. Connect parses the address strictly and waits for
 * the handshake with poll. Send and Receive retry on EINTR and report a full or empty buffer as
 * WOULD_BLOCK, and Wait lets a caller sleep between them. Close, also run by the destructor and
 * each Connect, drains before releasing the descriptor.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace platform::net {

bool ParseIpv4(std::string_view text, uint32_t& networkOrder) {
    // inet_pton takes exactly four decimal parts and nothing around them.
    if (text.empty() || text.size() > 15) {
        return false;
    }
    const std::string terminated(text);
    in_addr address{};
    if (inet_pton(AF_INET, terminated.c_str(), &address) != 1) {
        return false;
    }
    networkOrder = address.s_addr;
    return true;
}

TcpSocket::~TcpSocket() {
    Close();
}

bool TcpSocket::Connect(std::string_view address, uint16_t port, int timeoutMs) {
    Close();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (!ParseIpv4(address, peer.sin_addr.s_addr)) {
        return false;
    }
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle < 0) {
        return false;
    }
    bool connected = connect(handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    // A non-blocking connect returns EINPROGRESS while the handshake runs; its result is read from
    // SO_ERROR once the socket is writable, and a time-out or poll error counts as failure.
    if (!connected && errno == EINPROGRESS) {
        pollfd entry{handle, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        connected = poll(&entry, 1, timeoutMs) == 1 &&
                    getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
        close(handle);
        return false;
    }
    m_handle = handle;
    return true;
}

std::size_t TcpSocket::Close() {
    if (m_handle < 0) {
        return 0;
    }
    shutdown(m_handle, SHUT_WR);
    // What has arrived unread would make the close reset the connection, which can cost the
    // peer the last bytes we sent; but only so much is read before closing all the same.
    char scratch[4096];
    std::size_t drained = 0;
    while (drained < kMaxCloseDrainBytes) {
        const ssize_t n =
            recv(m_handle, scratch, std::min(sizeof scratch, kMaxCloseDrainBytes - drained), 0);
        // The socket is non-blocking, so an empty buffer (EAGAIN) ends the drain at once, as do
        // end of stream and errors; it never waits for the peer.
        if (n <= 0) {
            break;
        }
        drained += static_cast<std::size_t>(n);
    }
    close(m_handle);
    m_handle = -1;
    return drained;
}

long TcpSocket::Send(const void* data, std::size_t size) {
    if (m_handle < 0) {
        return FAILED;
    }
    for (;;) {
        const ssize_t sent = send(m_handle, data, size, MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<long>(sent);
        }
        // An interrupted call is retried; EAGAIN or EWOULDBLOCK means the kernel buffer is full,
        // anything else a real failure.
        if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK ? WOULD_BLOCK : FAILED;
        }
    }
}

long TcpSocket::Receive(void* data, std::size_t size) {
    if (m_handle < 0) {
        return FAILED;
    }
    for (;;) {
        const ssize_t received = recv(m_handle, data, size, 0);
        if (received >= 0) {
            return static_cast<long>(received);
        }
        if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK ? WOULD_BLOCK : FAILED;
        }
    }
}

int TcpSocket::Wait(bool wantWritable, int timeoutMs) {
    if (m_handle < 0) {
        return -1;
    }
    // POLLIN is always watched, so data or a hang-up ends the wait even when only room to send was
    // asked for.
    pollfd entry{m_handle, static_cast<short>(POLLIN | (wantWritable ? POLLOUT : 0)), 0};
    const int result = poll(&entry, 1, timeoutMs);
    if (result < 0) {
        // An interrupted poll reports 0, the same as a time-out, so the caller simply waits again.
        return errno == EINTR ? 0 : -1;
    }
    int seen = 0;
    if ((entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        seen |= READABLE;
    }
    if ((entry.revents & POLLOUT) != 0) {
        seen |= WRITABLE;
    }
    return seen;
}

}  // namespace platform::net
