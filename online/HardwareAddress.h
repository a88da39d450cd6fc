#pragma once

#include <string>
#include <vector>

#include "platform/net/NetworkInterfaces.h"

// Appends the hardware addresses of the machine's Ethernet interfaces, each as 12 lowercase
// hexadecimal digits, in the order of the system's interface table. When the list is still
// empty afterwards it receives one fallback text: the last pseudo-address that begins with
// 'D', 'E', 'S', 'T', 0 if one was seen, else "000000000000".
void ReadHardwareAddresses(std::vector<std::string>& list);

// The same over given interface rows.
void AppendHardwareAddresses(const std::vector<platform::net::InterfaceRow>& rows,
                             std::vector<std::string>& list);
