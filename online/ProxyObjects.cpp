#include "online/ProxyObjects.h"

#include <unistd.h>

#include "platform/Process.h"

bool ProxyObjects::Open(const ProxyObjectNames& names) {
    if (mapping.Open(names.mapping, kProxyMappingBytes) == platform::SHARED_OK &&
        eventA.Open(names.eventA) == platform::SHARED_OK &&
        eventB.Open(names.eventB) == platform::SHARED_OK) {
        return true;
    }
    Close();
    return false;
}

void ProxyObjects::Close() {
    mapping.Close();
    eventA.Close();
    eventB.Close();
}

ProxyClient IdentifyProxyClient(int id) {
    return ProxyClient{id, platform::ProcessStartTicks(id)};
}

bool ProxyClientRuns(const ProxyClient& client) {
    // Our parent is alive, so no later process has its id.
    if (getppid() == client.id) {
        return true;
    }
    return platform::IsProcessRunning(client.id) &&
           (client.startTicks == 0 || platform::ProcessStartTicks(client.id) == client.startTicks);
}

void RemoveProxyObjectNames(const ProxyObjectNames& names) {
    platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, names.mapping);
    platform::RemoveOwnSharedObject(platform::SHARED_EVENT, names.eventA);
    platform::RemoveOwnSharedObject(platform::SHARED_EVENT, names.eventB);
}

namespace {

// Whether the process of the object's name may be the client that made it: it runs, and it
// holds the object (a client holds its objects for as long as they bear its name; a process
// given its id after it ended holds none of them). No time is compared, so a step of the
// clock changes nothing. When the process cannot be looked into, it may be the client.
bool MayBeTheClient(int client, platform::SharedObjectKind kind, const std::string& name) {
    return platform::IsProcessRunning(client) &&
           platform::SharedObjectUseBy(client, kind, name) != platform::OBJECT_NOT_IN_USE;
}

}  // namespace

void RemoveStaleProxyObjects() {
    const std::string prefix = std::string(kProxyBaseName) + " ";
    for (const platform::SharedObjectKind kind :
         {platform::SHARED_MEMORY, platform::SHARED_EVENT}) {
        for (const std::string& name : platform::ListOwnSharedObjects(kind, prefix)) {
            const int client = ProxyClientOf(name);
            if (client != 0 && !MayBeTheClient(client, kind, name)) {
                platform::RemoveOwnSharedObject(kind, name);
            }
        }
    }
}
