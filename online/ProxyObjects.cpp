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

void RemoveStaleProxyObjects() {
    const std::string prefix = std::string(kProxyBaseName) + " ";
    for (const platform::SharedObjectKind kind :
         {platform::SHARED_MEMORY, platform::SHARED_EVENT}) {
        for (const std::string& name : platform::ListOwnSharedObjects(kind, prefix)) {
            const int client = ProxyClientOf(name);
            if (client != 0 && !platform::IsProcessRunning(client)) {
                platform::RemoveOwnSharedObject(kind, name);
            }
        }
    }
}
