#pragma once

#include "online/ProxyRecords.h"
#include "platform/NamedEvent.h"
#include "platform/SharedMemory.h"

// The shared objects of one client and server: the mapping that carries the records, event
// A ("a command lies in the mapping") and event B ("the reply lies there").
struct ProxyObjects {
    platform::SharedMemory mapping;
    platform::NamedEvent eventA;
    platform::NamedEvent eventB;

    // The proxy's side: opens the objects the client made; true when all three opened.
    bool Open(const ProxyObjectNames& names);
    void Close();
};
