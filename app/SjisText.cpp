/*
 * Converts UTF-8 literals to CP932 through the platform routine, and spells counts 0 to 9 with
 * full-width digits converted the same way.
 */
#include "app/SjisText.h"

#include <string>

#include "platform/Cp932.h"

std::string SjisText(std::string_view utf8) {
    std::string sjis;
    // A failed conversion hands back the UTF-8 bytes unchanged.
    if (!platform::Utf8ToCp932(utf8, sjis)) return std::string(utf8);
    return sjis;
}

std::string HanText(int n) {
    static const char* const kDigits[10] = {"０", "１", "２", "３", "４",
                                            "５", "６", "７", "８", "９"};
    if (n >= 0 && n < 10) return SjisText(kDigits[n]);
    return std::to_string(n);
}
