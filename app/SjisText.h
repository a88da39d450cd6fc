#pragma once

#include <string>
#include <string_view>

// The program's Shift-JIS form of a text written in the sources as UTF-8 (every Japanese
// literal of the shell); the text unchanged when it has no Shift-JIS form.
std::string SjisText(std::string_view utf8);

// A small count as the screens write it: the full-width digit "０".."９" below 10, ASCII
// decimal digits from 10 on (negative counts in ASCII too).
std::string HanText(int n);
