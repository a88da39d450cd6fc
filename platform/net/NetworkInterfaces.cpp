/*
 * Builds the interface table from getifaddrs, one row per link-level entry, so each interface
 * appears once with its type and hardware address.
 */
#include "platform/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <linux/if_arp.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

namespace platform::net {

std::vector<InterfaceRow> ReadInterfaceRows() {
    std::vector<InterfaceRow> rows;
    ifaddrs* list = nullptr;
    // When the list cannot be read, the result is an empty table.
    if (getifaddrs(&list) != 0) {
        return rows;
    }
    // Every interface has one link-level (AF_PACKET) entry beside its protocol addresses.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        InterfaceRow row;
        row.ethernet = link->sll_hatype == ARPHRD_ETHER;
        // The reported length is clamped to the size of sll_addr so it cannot read past the array.
        const unsigned length =
            link->sll_halen < sizeof link->sll_addr ? link->sll_halen : sizeof link->sll_addr;
        row.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        rows.push_back(std::move(row));
    }
    freeifaddrs(list);
    return rows;
}

}  // namespace platform::net
