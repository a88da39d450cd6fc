#include "online/ProxyObjects.h"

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
