#include "app/SjisText.h"

#include "platform/Cp932.h"

std::string SjisText(std::string_view utf8) {
    std::string sjis;
    if (!platform::Utf8ToCp932(utf8, sjis)) return std::string(utf8);
    return sjis;
}
