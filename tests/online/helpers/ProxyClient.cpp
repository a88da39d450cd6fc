// A client of the proxy link that a test can kill: started as
//   proxy_client <proxy program> <server name> <file> [<port>]
// it starts the proxy for the server through a LocalProxyLink, writes the proxy's process id
// to <file> (whole, by a rename) and then waits to be killed. Given a port, it first asks
// the proxy for "/first" and then for "/second" on that port, and waits while the second
// runs, again and again. It ends by itself once the test that started it is gone, so a row
// that stopped early leaves nothing running.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/LocalProxyLink.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        return 2;
    }
    const pid_t test = getppid();
    LocalProxyLink::SetProgramPath(argv[1]);
    LocalProxyLink* link = LocalProxyLink::Instance(argv[2]);
    if (!link->IsRunning()) {
        return 1;
    }
    const std::string path = argv[3];
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) {
        return 1;
    }
    std::fprintf(file, "%d\n", link->ProxyProcessId());
    if (std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        return 1;
    }
    if (argc == 5) {
        const auto port = static_cast<uint16_t>(std::atoi(argv[4]));
        std::string reply;
        link->Request(false, reply, "/first", port, nullptr, "GET", nullptr, false, MessagePump());
        while (getppid() == test) {
            link->Request(false, reply, "/second", port, nullptr, "GET", nullptr, false,
                          MessagePump());
        }
    }
    while (getppid() == test) {
        usleep(100 * 1000);
    }
    return 0;
}
