#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The plumbing the loopback test servers share: a listening socket on a loopback address
// (127.0.0.1 unless asked; Linux routes all of 127/8 to lo) at a free port or the one asked
// for, a thread per accepted connection, and a stop that closes everything and joins. Port()
// is 0 when the socket could not be set up.
class LoopbackListener {
public:
    explicit LoopbackListener(const char* host = "127.0.0.1", uint16_t port = 0) {
        // Non-blocking, so that a connection gone between the poll and the accept cannot
        // hold the accept (and the stop that joins it) until another comes.
        m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, host, &address.sin_addr);
        socklen_t length = sizeof address;
        if (m_handle < 0 || bind(m_handle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_handle, 16) != 0 ||
            getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            m_port = 0;
        } else {
            m_port = ntohs(address.sin_port);
        }
    }
    ~LoopbackListener() { Stop(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t Port() const { return m_port; }
    int ListeningHandle() const { return m_handle; }
    // Connections accepted so far.
    std::size_t ConnectionCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections.size();
    }

    // Serves every accepted connection with `serve` on a thread of its own.
    template <typename Serve>
    void Run(Serve serve) {
        m_acceptor = std::thread([this, serve] {
            for (;;) {
                const int connection = AcceptOne(m_handle);
                if (connection < 0) {
                    return;
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                m_connections.push_back(connection);
                // The connection ends when its serving ends; the handle is closed at Stop.
                m_workers.emplace_back([serve, connection] {
                    serve(connection);
                    shutdown(connection, SHUT_RDWR);
                });
            }
        });
    }

    // Waits for a connection on a listening socket (of a LoopbackListener: non-blocking) until
    // this listener is stopped; -1 then, or on a lasting failure.
    int AcceptOne(int listening) {
        for (;;) {
            pollfd entries[1] = {{listening, POLLIN, 0}};
            if (m_stopping.load()) {
                return -1;
            }
            const int ready = poll(entries, 1, 20);
            if (m_stopping.load()) {
                return -1;
            }
            if (ready > 0) {
                // The accepted connection blocks: its reads end at the stop's shutdown.
                const int connection = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    return connection;
                }
                // The connection went before it was taken: the next one is waited for.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED &&
                    errno != EINTR && errno != EPROTO) {
                    return -1;
                }
            } else if (ready < 0 && errno != EINTR) {
                return -1;
            }
        }
    }

    void Stop() {
        m_stopping.store(true);
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const int connection : m_connections) {
                shutdown(connection, SHUT_RDWR);
            }
        }
        for (std::thread& worker : m_workers) {
            worker.join();
        }
        m_workers.clear();
        for (const int connection : m_connections) {
            close(connection);
        }
        m_connections.clear();
        if (m_handle >= 0) {
            close(m_handle);
            m_handle = -1;
        }
    }

    bool Stopping() const { return m_stopping.load(); }

    // recv that gives up (with -1) once this listener is stopped.
    ssize_t ReceiveSome(int handle, char* buffer, std::size_t size) {
        for (;;) {
            pollfd entries[1] = {{handle, POLLIN, 0}};
            if (m_stopping.load()) {
                return -1;
            }
            const int ready = poll(entries, 1, 20);
            if (ready > 0) {
                const ssize_t n = recv(handle, buffer, size, 0);
                if (n < 0 && errno == EINTR) continue;
                return n;
            }
            if (ready < 0 && errno != EINTR) {
                return -1;
            }
        }
    }

private:
    int m_handle = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_workers;
};

// Writes all bytes; false when the peer went away.
inline bool SendAllBytes(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until `text` holds `delimiter`; false when the stream ended first, or when `valid`
// refuses what has arrived.
inline bool ReceiveUntil(int connection, std::string& text, const std::string& delimiter,
                         bool (*valid)(const std::string&) = nullptr) {
    char chunk[4096];
    while (text.find(delimiter) == std::string::npos) {
        if (valid != nullptr && !text.empty() && !valid(text)) {
            return false;
        }
        const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}
