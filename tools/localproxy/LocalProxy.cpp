// TobiRekProxy -n <base name> -s <server host> -t <poll ms> -p <client process id>
//
// Opens the shared mapping and the two events that the client made for this server, then
// serves commands until the client asks it to end or goes away: on event A it reads the
// command byte; a request record is marked taken, performed with the HTTP client and its
// reply written back before event B is set. The answer comes within the link's window, which
// opened when the link set event A, whatever the server does: the request gets what is left
// of it less a margin, and when that runs out the answer is a failure. Every -t milliseconds,
// between commands and while a request runs, it checks that the client still runs (a process
// that took the client's id after it ended is not the client); when it does not (it was
// killed), the proxy removes the names of the client's objects, which nobody else would, and
// ends: a request under way has nobody left to answer.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "online/Http.h"
#include "online/ProxyObjects.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/net/HostName.h"

namespace {

constexpr int kMaxPollMs = 60000;
// The answer is due this long before the link's window closes: for writing it, and for a
// scheduler under load to run the proxy and then the link.
constexpr uint32_t kAnswerMarginMs = 1000;
// One look at event A. A command that a look did not find came after the look began, so the
// start of the last empty look tells, to within this, since when the link may have waited.
constexpr uint32_t kLookMs = 50;

struct Options {
    std::string baseName;
    std::string serverName;
    int pollMs = 0;
    int clientId = 0;
    // Read once the options are known.
    ProxyClient client;
};

// A decimal number in 1..limit, nothing else.
bool ParseNumber(const char* text, int limit, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 1 || number > limit) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc != 9) {
        return false;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "-n") {
            options.baseName = value;
        } else if (flag == "-s") {
            options.serverName = value;
        } else if (flag == "-t") {
            if (!ParseNumber(value, kMaxPollMs, options.pollMs)) return false;
        } else if (flag == "-p") {
            if (!ParseNumber(value, 0x7FFFFFFF, options.clientId)) return false;
        } else {
            return false;
        }
    }
    return !options.baseName.empty() && platform::net::IsHostName(options.serverName) &&
           options.pollMs > 0 && options.clientId > 0;
}

// Looks for the client every poll period while a request runs, which may take minutes.
class ClientWatch {
public:
    ClientWatch(const Options& options, const ProxyObjectNames& names)
        : m_thread([this, &options, &names] {
              std::unique_lock<std::mutex> lock(m_mutex);
              while (!m_done) {
                  m_wake.wait_for(lock, std::chrono::milliseconds(options.pollMs));
                  if (!m_done && !ProxyClientRuns(options.client)) {
                      // Nobody waits for the request's reply: the proxy ends at once, and its
                      // mapping with it.
                      RemoveProxyObjectNames(names);
                      std::_Exit(0);
                  }
              }
          }) {}
    ~ClientWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    ClientWatch(const ClientWatch&) = delete;
    ClientWatch& operator=(const ClientWatch&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// Performs one request record and writes the reply record. The link set event A no earlier
// than `commandSince` (NowMs) and waits kProxyAnswerWindowMs from then.
void Serve(const std::string& serverName, platform::SharedMemory& mapping, uint32_t commandSince) {
    ProxyRequest request;
    const uint32_t waited = platform::NowMs() - commandSince;
    const uint32_t due = kProxyAnswerWindowMs - kAnswerMarginMs;
    if (!ReadProxyRequest(mapping.Data(), mapping.Size(), request) || waited >= due) {
        WriteProxyReply(1, std::string_view(), mapping.Data(), mapping.Size());
        return;
    }
    // From here on the server may have it: a link that waits this proxy out must know.
    MarkProxyRequestTaken(mapping.Data());
    std::vector<char> reply;
    const uint8_t status =
        CHttp::Instance(serverName)
            ->Request(request.pumpMessages, reply, request.objectName.c_str(), request.port,
                      request.extraHeaders.empty() ? nullptr : request.extraHeaders.c_str(),
                      request.verb.empty() ? nullptr : request.verb.c_str(),
                      request.body.empty() ? nullptr : request.body.c_str(), request.secure,
                      MessagePump(), due - waited);
    WriteProxyReply(status, std::string_view(reply.data(), reply.size()), mapping.Data(),
                    mapping.Size());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: TobiRekProxy -n <name> -s <host> -t <ms> -p <pid>\n");
        return 2;
    }
    // Read while the client (our parent) surely runs, to tell it later from a process that
    // is given its id after it ends.
    options.client = IdentifyProxyClient(options.clientId);
    const ProxyObjectNames names =
        MakeProxyObjectNames(options.baseName, options.serverName, options.clientId);
    // The link starts the proxy before it sets event A for a request, so no command came
    // before this process began, however long it took to get here.
    uint32_t commandSince = platform::NowMs() - platform::ProcessAgeMs(getpid());
    ProxyObjects objects;
    if (!objects.Open(names)) {
        std::fprintf(stderr, "TobiRekProxy: the client's shared objects cannot be opened\n");
        return 1;
    }
    uint32_t clientSeen = platform::NowMs();
    for (;;) {
        const uint32_t lookStart = platform::NowMs();
        const platform::NamedEvent::WaitResult waited = objects.eventA.Wait(kLookMs);
        if (waited == platform::NamedEvent::WAIT_FAILED) {
            break;
        }
        if (waited == platform::NamedEvent::TIMED_OUT) {
            commandSince = lookStart;
            if (platform::NowMs() - clientSeen < static_cast<uint32_t>(options.pollMs)) {
                continue;
            }
            clientSeen = platform::NowMs();
            if (!ProxyClientRuns(options.client)) {
                objects.Close();
                RemoveProxyObjectNames(names);
                break;
            }
            continue;
        }
        if (objects.mapping.Data()[0] == PROXY_END) {
            break;
        }
        {
            const ClientWatch watch(options, names);
            Serve(options.serverName, objects.mapping, commandSince);
        }
        // The next command comes once the link has read this answer.
        commandSince = platform::NowMs();
        objects.eventB.Set();
    }
    CHttp::ShutdownAll();
    return 0;
}
