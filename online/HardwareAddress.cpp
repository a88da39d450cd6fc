/*
 * Turns interface rows into 12-digit hexadecimal address texts, keeping nonzero Ethernet
 * addresses. It falls back to one text when the list ends up empty.
 */
#include "online/HardwareAddress.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kAddressBytes = 6;
constexpr unsigned char kPseudoPrefix[] = {'D', 'E', 'S', 'T', 0};
constexpr char kNoAddress[] = "000000000000";

std::string AddressText(const uint8_t* bytes) {
    char text[2 * kAddressBytes + 1];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    return text;
}

}  // namespace

void AppendHardwareAddresses(const std::vector<platform::net::InterfaceRow>& rows,
                             std::vector<std::string>& list) {
    std::string fallback;
    for (const platform::net::InterfaceRow& row : rows) {
        if (!row.ethernet || row.hardwareAddress.size() < kAddressBytes) {
            continue;
        }
        const uint8_t* address = row.hardwareAddress.data();
        // The prefix has five bytes, so only the first five of the six are compared. Each matching
        // address replaces the held fallback, so the last one wins.
        if (std::equal(std::begin(kPseudoPrefix), std::end(kPseudoPrefix), address)) {
            fallback = AddressText(address);
        } else if (std::any_of(address, address + kAddressBytes,
                               [](uint8_t b) { return b != 0; })) {
            list.push_back(AddressText(address));
        }
    }
    // The fallback is added only if the list is still empty, so entries the caller put in
    // beforehand suppress it.
    if (list.empty()) {
        list.push_back(fallback.empty() ? kNoAddress : fallback);
    }
}

void ReadHardwareAddresses(std::vector<std::string>& list) {
    AppendHardwareAddresses(platform::net::ReadInterfaceRows(), list);
}
