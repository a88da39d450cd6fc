#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text conversion between the program's Shift-JIS (code page 932) and UTF-8, the encoding
// of file names and terminals on this system. Both return false, leaving `out` unspecified,
// when the input holds a sequence the other side cannot express.
bool Cp932ToUtf8(std::string_view text, std::string& out);
bool Utf8ToCp932(std::string_view text, std::string& out);

}  // namespace platform
