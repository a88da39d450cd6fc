/*
 * Checks a host name character by character against the rule its header states.
 */
#include "platform/net/HostName.h"

namespace platform::net {

bool IsHostName(std::string_view host) {
    // "-a" and ".a" fail here, while "a-" and "a." pass the loop.
    if (host.empty() || host.size() > kMaxHostNameBytes || host[0] == '-' || host[0] == '.') {
        return false;
    }
    for (const char c : host) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace platform::net
