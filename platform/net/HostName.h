#pragma once

#include <cstddef>
#include <string_view>

namespace platform::net {

// Longest host name the network layer takes (the DNS limit).
inline constexpr std::size_t kMaxHostNameBytes = 253;

// True for a host name or a dotted IPv4 address: 1..253 letters, digits, '-' and '.', not
// starting with '-' or '.'. Nothing else can reach a command line, an object name or a URL.
bool IsHostName(std::string_view host);

}  // namespace platform::net
