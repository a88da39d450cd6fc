#include "online/ProxyObjects.h"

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

void RemoveProxyObjectNames(const ProxyObjectNames& names) {
    platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, names.mapping);
    platform::RemoveOwnSharedObject(platform::SHARED_EVENT, names.eventA);
    platform::RemoveOwnSharedObject(platform::SHARED_EVENT, names.eventB);
}

namespace {

// Slack for the two clocks compared below (process start times are read to a tick or so).
constexpr int64_t kClockSlackMs = 2000;

// Whether the process of the object's name may be the client that made it: it runs, and it
// did not start after the object was last changed (then its id was given to it again after
// the client ended). When the times cannot be read, it may.
bool MayBeTheClient(int client, platform::SharedObjectKind kind, const std::string& name) {
    if (!platform::IsProcessRunning(client)) {
        return false;
    }
    const int64_t started = platform::ProcessStartUnixMs(client);
    const int64_t changed = platform::SharedObjectModifiedUnixMs(kind, name);
    return started < 0 || changed < 0 || started <= changed + kClockSlackMs;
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
