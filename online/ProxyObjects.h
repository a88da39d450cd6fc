#pragma once

#include <cstdint>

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

// The client a proxy serves: its process id, and when it started (platform::ProcessStartTicks),
// read while it surely runs; 0 when that could not be read.
struct ProxyClient {
    int id = 0;
    uint64_t startTicks = 0;
};
// The process of that id as it is now.
ProxyClient IdentifyProxyClient(int id);
// Whether the client still runs. A process of its id that started at another time was given
// the id after the client ended, and is not it; one whose start cannot be read may be it.
bool ProxyClientRuns(const ProxyClient& client);

// The proxy's side once its client is gone: removes the names the client made and can no
// longer remove itself (it was killed). Only objects of this user are touched.
void RemoveProxyObjectNames(const ProxyObjectNames& names);
// Removes the names of this user's proxy objects whose client no longer runs: what a killed
// client left behind. A process that holds the client's id but neither a descriptor nor a
// mapping of the object is not the client. The client calls it before it makes its own.
void RemoveStaleProxyObjects();
