/*
 * Runs a scripted FTP upload dialogue for tests on top of a LoopbackListener, with each control
 * connection served by Serve on its own worker thread. Serve splits the input into CRLF lines,
 * records each one and answers it. PASV opens a fresh listener and announces its port; a following
 * STOR accepts one data connection there through the main listener, so stopping the server also
 * ends a pending upload. The command and upload lists are shared across connection threads under
 * m_mutex, and readers get copies.
 */
#pragma once

#include <string>
#include <vector>

#include "tests/online/LoopbackServer.h"

// An FTP server on loopback for uploads: USER, PASS (a wrong password is refused with 530),
// PWD, TYPE, EPSV (refused, so the client falls back), PASV, STOR and QUIT; anything else is
// answered 502. It records the commands and every stored file.
class LoopbackFtpServer {
public:
    struct Upload {
        std::string name;
        std::string bytes;
    };

    LoopbackFtpServer(std::string user, std::string password)
        : m_user(std::move(user)), m_password(std::move(password)) {
        // Accepting starts in the constructor, so Port() can be used as soon as the object exists.
        m_listener.Run([this](int connection) { Serve(connection); });
    }
    // Stop joins every worker before the mutex and vectors they touch are destroyed.
    ~LoopbackFtpServer() { m_listener.Stop(); }

    uint16_t Port() const { return m_listener.Port(); }

    std::vector<Upload> Uploads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_uploads;
    }
    // The command words in order of arrival, each with its argument except PASS's.
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    int CountOf(const std::string& word) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const std::string& command : m_commands) {
            // This is a prefix match: CountOf("STOR") counts "STOR a.txt", and CountOf("PAS")
            // would count both PASS and PASV.
            count += command.compare(0, word.size(), word) == 0 ? 1 : 0;
        }
        return count;
    }

private:
    void Serve(int connection) {
        if (!SendAllBytes(connection, "220 Loopback FTP\r\n")) {
            return;
        }
        std::string pending;
        std::string user;
        bool loggedIn = false;
        LoopbackListener* passive = nullptr;
        std::vector<std::unique_ptr<LoopbackListener>> passives;
        for (;;) {
            // One recv may bring several lines, so only the first is handled per pass and the rest
            // stays in pending.
            if (!ReceiveUntil(connection, pending, "\r\n")) {
                return;
            }
            const std::size_t end = pending.find("\r\n");
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            const std::size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            // "STOR a.txt" gives the word "STOR" and the argument "a.txt"; a line without a space
            // is all word with an empty argument.
            const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(word == "PASS" ? word : line);
            }
            std::string answer;
            if (word == "USER") {
                user = argument;
                answer = "331 Password required\r\n";
            } else if (word == "PASS") {
                // A wrong PASS also ends a login that had succeeded earlier.
                loggedIn = user == m_user && argument == m_password;
                answer = loggedIn ? "230 Logged in\r\n" : "530 Login incorrect\r\n";
            } else if (!loggedIn && word != "QUIT") {
                answer = "530 Not logged in\r\n";
            } else if (word == "PWD") {
                answer = "257 \"/\" is the current folder\r\n";
            } else if (word == "TYPE") {
                answer = "200 Type set\r\n";
            } else if (word == "PASV") {
                // Each PASV listener lives in passives until Serve returns, so earlier unused ones
                // stay open and only the newest is used.
                passives.push_back(std::make_unique<LoopbackListener>());
                passive = passives.back().get();
                const uint16_t port = passive->Port();
                // The port is split into high and low bytes, so 50000 becomes 195,80.
                answer = "227 Entering Passive Mode (127,0,0,1," + std::to_string(port >> 8) + "," +
                         std::to_string(port & 0xFF) + ")\r\n";
            } else if (word == "STOR" && passive != nullptr) {
                if (!SendAllBytes(connection, "150 Go ahead\r\n")) {
                    return;
                }
                // This blocks until the client closes the data connection or the server stops, and
                // 226 is sent only after that.
                Upload upload{argument, ReceiveData(passive->ListeningHandle())};
                // A passive socket carries one transfer, so the next STOR needs a new PASV.
                passive = nullptr;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_uploads.push_back(upload);
                }
                answer = "226 Stored\r\n";
            } else if (word == "QUIT") {
                SendAllBytes(connection, "221 Bye\r\n");
                return;
            } else {
                answer = "502 Not here\r\n";  // EPSV among them
            }
            if (!SendAllBytes(connection, answer)) {
                return;
            }
        }
    }

    // The bytes of one data connection on a passive socket, up to its end (or the server's
    // stop).
    std::string ReceiveData(int passiveHandle) {
        std::string bytes;
        // A failed accept (-1, e.g. at stop) still yields an empty upload, which Serve records.
        const int handle = m_listener.AcceptOne(passiveHandle);
        if (handle < 0) {
            return bytes;
        }
        char chunk[4096];
        for (;;) {
            const ssize_t n = m_listener.ReceiveSome(handle, chunk, sizeof chunk);
            // 0 means the client closed the data connection, and -1 means a stop or an error.
            if (n <= 0) {
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        close(handle);
        return bytes;
    }

    std::string m_user;
    std::string m_password;
    std::mutex m_mutex;
    std::vector<Upload> m_uploads;
    std::vector<std::string> m_commands;
    LoopbackListener m_listener;
};
