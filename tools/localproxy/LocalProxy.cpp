// TobiRekProxy -n <base name> -s <server host> -t <poll ms> -p <client process id>
//
// Opens the shared mapping and the two events that the client made for this server, then
// serves commands until the client asks it to end or goes away: on event A it reads the
// command byte; a request record is performed with the HTTP client and its reply written back
// before event B is set. Every -t milliseconds without a command it checks that the client
// still runs; when it does not (it was killed), the proxy removes the names of the client's
// objects, which nobody else would, and ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "online/Http.h"
#include "online/ProxyObjects.h"
#include "platform/Process.h"
#include "platform/net/HostName.h"

namespace {

constexpr int kMaxPollMs = 60000;

struct Options {
    std::string baseName;
    std::string serverName;
    int pollMs = 0;
    int clientId = 0;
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

bool ClientRuns(int clientId) {
    return getppid() == clientId || platform::IsProcessRunning(clientId);
}

// Performs one request record and writes the reply record.
void Serve(const std::string& serverName, platform::SharedMemory& mapping) {
    ProxyRequest request;
    if (!ReadProxyRequest(mapping.Data(), mapping.Size(), request)) {
        WriteProxyReply(1, std::string_view(), mapping.Data(), mapping.Size());
        return;
    }
    std::vector<char> reply;
    const uint8_t status =
        CHttp::Instance(serverName)
            ->Request(request.pumpMessages, reply, request.objectName.c_str(), request.port,
                      request.extraHeaders.empty() ? nullptr : request.extraHeaders.c_str(),
                      request.verb.empty() ? nullptr : request.verb.c_str(),
                      request.body.empty() ? nullptr : request.body.c_str(), request.secure,
                      MessagePump());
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
    const ProxyObjectNames names =
        MakeProxyObjectNames(options.baseName, options.serverName, options.clientId);
    ProxyObjects objects;
    if (!objects.Open(names)) {
        std::fprintf(stderr, "TobiRekProxy: the client's shared objects cannot be opened\n");
        return 1;
    }
    for (;;) {
        const platform::NamedEvent::WaitResult waited =
            objects.eventA.Wait(static_cast<uint32_t>(options.pollMs));
        if (waited == platform::NamedEvent::WAIT_FAILED) {
            break;
        }
        if (waited == platform::NamedEvent::TIMED_OUT) {
            if (!ClientRuns(options.clientId)) {
                objects.Close();
                RemoveProxyObjectNames(names);
                break;
            }
            continue;
        }
        if (objects.mapping.Data()[0] == PROXY_END) {
            break;
        }
        Serve(options.serverName, objects.mapping);
        objects.eventB.Set();
    }
    CHttp::ShutdownAll();
    return 0;
}
