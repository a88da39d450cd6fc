#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "platform/video/MessageBox.h"
#include "tests/platform/ScopedEnvironment.h"

namespace {

// What the system's box sees: the character set of the locale the environment names.
std::string EnvironmentCodeset() {
    const locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return "(no such locale)";
    const std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

TEST(MessageBoxTest, BoxesGetAUtf8LocaleWhateverTheEnvironmentNames) {
    struct Row {
        const char* name;
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        bool changed;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: with LANG unset the boxes showed none of their Japanese text.
        {"nothing set",            nullptr,   nullptr,   nullptr,            true},
        {"the C locale",           "C",       nullptr,   nullptr,            true},
        {"POSIX by LANG",          nullptr,   nullptr,   "POSIX",            true},
        {"a locale not installed", nullptr,   nullptr,   "xx_XX.UTF-8",      true},
        {"a Latin-1 character set", nullptr,  "C",       "C.UTF-8",          true},
        {"UTF-8 already",          nullptr,   nullptr,   "C.UTF-8",          false},
        {"UTF-8 by LC_ALL",        "C.UTF-8", nullptr,   nullptr,            false},
    };
    // clang-format on
    for (const Row& row : rows) {
        ScopedEnvironment all("LC_ALL", row.lcAll);
        ScopedEnvironment ctype("LC_CTYPE", row.lcCtype);
        ScopedEnvironment lang("LANG", row.lang);
        const std::string before = row.lcAll != nullptr ? row.lcAll : "";
        EXPECT_EQ(platform::UseReadableTextLocale(), row.changed) << row.name;
        EXPECT_EQ(EnvironmentCodeset(), "UTF-8") << row.name;
        const char* now = std::getenv("LC_ALL");
        EXPECT_EQ(now != nullptr ? std::string(now) : std::string(),
                  row.changed ? std::string("C.UTF-8") : before)
            << row.name;
    }
}

}  // namespace
