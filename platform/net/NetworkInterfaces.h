#pragma once

#include <cstdint>
#include <vector>

namespace platform::net {

// One row of the machine's interface table: whether it is an Ethernet-type interface and its
// hardware address bytes (empty when it has none).
struct InterfaceRow {
    bool ethernet = false;
    std::vector<uint8_t> hardwareAddress;
};

// The interfaces in the order the system lists them.
std::vector<InterfaceRow> ReadInterfaceRows();

}  // namespace platform::net
