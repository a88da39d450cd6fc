#pragma once

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "tests/online/LoopbackServer.h"

// One request as the server received it.
struct RecordedRequest {
    std::string head;  // request line and headers, with their CR LF, up to the empty line
    std::string method;
    std::string target;
    std::string body;
};

// What the server does with the next request.
struct ScriptedReply {
    // CLOSE: the connection ends without a reply; RAW: the body is written as it stands
    // (head included) and the connection ends.
    enum Kind { ANSWER, CLOSE, RAW };
    Kind kind = ANSWER;
    int status = 200;
    std::string body;
    std::string extraHeaders;  // "Name: value\r\n" lines
    int delayMs = 0;           // real time before the reply is written (cut short by a stop)

    static ScriptedReply Answer(std::string text, int status = 200) {
        ScriptedReply reply;
        reply.body = std::move(text);
        reply.status = status;
        return reply;
    }
    static ScriptedReply Close() {
        ScriptedReply reply;
        reply.kind = CLOSE;
        return reply;
    }
    static ScriptedReply Raw(std::string bytes) {
        ScriptedReply reply;
        reply.kind = RAW;
        reply.body = std::move(bytes);
        return reply;
    }
};

// An HTTP/1.1 server on loopback that records every request and plays scripted replies in
// order, then its default reply (200 with the body "ok"). It listens on 127.0.0.1 at a free
// port unless given an address and port.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(const char* host = "127.0.0.1", uint16_t port = 0)
        : m_listener(host, port) {
        m_listener.Run([this](int connection) { Serve(connection); });
    }
    ~LoopbackHttpServer() { m_listener.Stop(); }

    uint16_t Port() const { return m_listener.Port(); }
    std::size_t ConnectionCount() { return m_listener.ConnectionCount(); }

    void Script(std::vector<ScriptedReply> replies) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script.assign(replies.begin(), replies.end());
    }
    void SetDefault(ScriptedReply reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_default = std::move(reply);
    }
    std::vector<RecordedRequest> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::size_t RequestCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.size();
    }

private:
    void Serve(int connection) {
        std::string pending;
        for (;;) {
            // Anything but a request line (a TLS handshake, say) ends the connection.
            if (!ReceiveUntil(connection, pending, "\r\n\r\n", IsRequestStart)) {
                return;
            }
            RecordedRequest request;
            const std::size_t headEnd = pending.find("\r\n\r\n") + 4;
            request.head = pending.substr(0, headEnd);
            pending.erase(0, headEnd);
            const std::size_t space = request.head.find(' ');
            request.method = request.head.substr(0, space);
            request.target =
                request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
            const std::size_t length = ContentLength(request.head);
            while (pending.size() < length) {
                char chunk[4096];
                const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    return;
                }
                pending.append(chunk, static_cast<std::size_t>(n));
            }
            request.body = pending.substr(0, length);
            pending.erase(0, length);

            ScriptedReply reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                if (!m_script.empty()) {
                    reply = m_script.front();
                    m_script.pop_front();
                } else {
                    reply = m_default;
                }
            }
            if (!Delay(reply.delayMs)) {
                return;
            }
            if (reply.kind != ScriptedReply::ANSWER) {
                if (reply.kind == ScriptedReply::RAW) {
                    SendAllBytes(connection, reply.body);
                }
                shutdown(connection, SHUT_RDWR);
                return;
            }
            std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
            answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            answer += reply.extraHeaders + "\r\n";
            // The answer to a HEAD is its head alone, its length that of the body a GET gets.
            if (request.method != "HEAD") {
                answer += reply.body;
            }
            if (!SendAllBytes(connection, answer)) {
                return;
            }
        }
    }

    // Real time before a reply; false when the server stopped meanwhile.
    bool Delay(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (m_listener.Stopping()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    static bool IsRequestStart(const std::string& text) {
        return std::isupper(static_cast<unsigned char>(text[0])) != 0;
    }

    static std::size_t ContentLength(const std::string& head) {
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }

    std::mutex m_mutex;
    std::deque<ScriptedReply> m_script;
    ScriptedReply m_default = ScriptedReply::Answer("ok");
    std::vector<RecordedRequest> m_requests;
    LoopbackListener m_listener;
};
