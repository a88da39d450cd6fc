#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Text conversion between the program's Shift-JIS (code page 932) and UTF-8, the encoding
// of file names and terminals on this system. Both return false, leaving `out` unspecified,
// when the input holds a sequence the other side cannot express.
bool Cp932ToUtf8(std::string_view text, std::string& out);
bool Utf8ToCp932(std::string_view text, std::string& out);

// The character of UTF-8 text that starts at `at` (below the text's size), with the bytes it
// takes in `length`. A byte that starts no valid sequence stands alone as U+FFFD, so that bad
// text still reads.
char32_t DecodeUtf8At(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace platform
