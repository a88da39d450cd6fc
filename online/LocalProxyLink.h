#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/Http.h"
#include "online/ProxyObjects.h"

// Hands the online library's HTTP requests to the local proxy program, which performs them
// and passes the replies back through a shared 4 MiB mapping and two events (ProxyRecords.h).
// A proxy that does not answer within 5 s is restarted, up to 10 times per request, and the
// request sent again, unless it is not safe to repeat (IsSafeToRepeat) and the proxy had taken
// it; every failure writes a record to the network log (NetworkLog.h) and shuts the link down.
// The proxy itself answers within those 5 s, a failure when its server is too slow. Links
// live in a process-wide registry by server host name, each with its own proxy process and
// shared objects. All calls from one thread.
class LocalProxyLink {
public:
    // The program file's name; it is looked for beside this program.
    static constexpr char kProgramName[] = "TobiRekProxy";

    // The link of a server, made (and its proxy started) on first use.
    static LocalProxyLink* Instance(const std::string& serverName);
    // The proxy program that links start from now on (a full path); empty for the default.
    static void SetProgramPath(const std::string& nativePath);

    explicit LocalProxyLink(const std::string& serverName);
    ~LocalProxyLink();
    LocalProxyLink(const LocalProxyLink&) = delete;
    LocalProxyLink& operator=(const LocalProxyLink&) = delete;

    // Creates the shared objects and starts the proxy; running afterwards on success.
    void Start();
    // The arguments of CHttp::Request's text form (the pump is not used). The reply is set
    // only on success. 0 on success, 1 on failure.
    uint8_t Request(bool pumpMessages, std::string& reply, const char* objectName, uint16_t port,
                    const char* extraHeaders, const char* verb, const char* body, bool secure,
                    const MessagePump& window);
    // Asks the proxy to end, waits up to 3 s for it, then closes.
    void Shutdown();
    // Releases the shared objects and ends a proxy still held.
    void Close();

    bool IsRunning() const { return m_running; }
    const std::string& ServerName() const { return m_serverName; }
    // The proxy's process id; 0 when none is held.
    int ProxyProcessId() const { return m_process; }

private:
    // Starts the proxy program; false (nothing held) when it could not be started.
    bool Launch();
    // The failure path of a request: a log record, then Shutdown.
    uint8_t Fail(const char* message);

    bool m_running = false;
    std::string m_serverName;
    ProxyObjects m_objects;
    int m_process = 0;
};
