#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts a program with an argument vector (argv[0] is looked up on PATH), no shell in
// between, and without waiting for it; its exit is collected in the background. 0 started,
// 1 the vector is empty, 2 the program could not be started.
int LaunchProcess(const std::vector<std::string>& argv);

// True for a link the desktop may open: "http://" or "https://" (any letter case) followed
// by at least one character, no control characters or blanks, at most MAX_LINK_LENGTH bytes.
inline constexpr std::size_t MAX_LINK_LENGTH = 2048;
bool IsOpenableLink(std::string_view link);

// Hands a link to the desktop's opener ("xdg-open <link>"). 0 started, 1 refused by
// IsOpenableLink, 2 the opener could not be started.
int OpenLink(std::string_view link);

}  // namespace platform
