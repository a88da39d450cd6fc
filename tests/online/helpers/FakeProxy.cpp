// A proxy for the link tests, started with the real proxy's arguments. Its behaviour comes
// from the environment the link passes on:
//   MJ_FAKE_PROXY_MODE  "silent"    never answers a request (ends when asked)
//                       "taker"     marks each request taken, as the real proxy does before
//                                   it sends, and never answers
//                       "stubborn"  answers "ok" but ignores the end command
//                       "oversize"  answers with a reply length past the mapping
//                       "error"     answers with a failure status
//                       "record"    answers with the first 24 bytes of the mapping in hex
//   MJ_FAKE_PROXY_LOG   a file that receives "start", "request" and "end" lines

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "online/ProxyObjects.h"

namespace {

void Note(const char* event) {
    if (const char* path = std::getenv("MJ_FAKE_PROXY_LOG")) {
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", event);
            std::fclose(file);
        }
    }
}

std::string Hex(const uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        return 2;
    }
    const std::string mode =
        std::getenv("MJ_FAKE_PROXY_MODE") ? std::getenv("MJ_FAKE_PROXY_MODE") : "";
    const int client = std::atoi(argv[8]);
    const ProxyObjectNames names = MakeProxyObjectNames(argv[2], argv[4], client);
    ProxyObjects objects;
    if (!objects.Open(names)) {
        return 1;
    }
    Note("start");
    for (;;) {
        const platform::NamedEvent::WaitResult waited = objects.eventA.Wait(100);
        if (waited == platform::NamedEvent::WAIT_FAILED) {
            return 1;
        }
        // Never outlive the client, whatever the mode.
        if (waited == platform::NamedEvent::TIMED_OUT) {
            if (getppid() != client) {
                return 0;
            }
            continue;
        }
        uint8_t* data = objects.mapping.Data();
        if (data[0] == PROXY_END) {
            Note("end");
            if (mode == "stubborn") {
                continue;
            }
            return 0;
        }
        if (mode == "taker") {
            MarkProxyRequestTaken(data);
        }
        Note("request");
        if (mode == "silent" || mode == "taker") {
            continue;
        }
        if (mode == "oversize") {
            data[1] = 0;
            std::memset(data + 2, 0xFF, 4);
        } else if (mode == "error") {
            WriteProxyReply(1, "", data, objects.mapping.Size());
        } else if (mode == "record") {
            const std::string hex = Hex(data, 24);
            WriteProxyReply(0, hex, data, objects.mapping.Size());
        } else {
            WriteProxyReply(0, "ok", data, objects.mapping.Size());
        }
        objects.eventB.Set();
    }
}
