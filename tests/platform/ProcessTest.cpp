#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScratchFolder.h"
#include "platform/Process.h"

namespace {

bool WaitForFile(const ScratchFolder& folder, const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        if (folder.Exists(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The arguments reach the program as they are: no shell splits them or runs a second
// command written into one.
TEST(ProcessTest, ArgumentsAreHandedOverWithoutAShell) {
    ScratchFolder folder;
    const std::string odd = "a b; touch injected $(touch substituted)";
    ASSERT_EQ(platform::LaunchProcess({"touch", (folder.Native() / odd).string()}), 0);
    ASSERT_TRUE(WaitForFile(folder, odd));
    EXPECT_FALSE(folder.Exists("injected"));
    EXPECT_FALSE(folder.Exists("substituted"));
    EXPECT_FALSE(folder.Exists("a b"));
}

TEST(ProcessTest, EmptyVectorOrUnknownProgramIsRefused) {
    EXPECT_EQ(platform::LaunchProcess({}), 1);
    EXPECT_EQ(platform::LaunchProcess({""}), 1);
    EXPECT_EQ(platform::LaunchProcess({"no-such-program-anywhere-9f2c"}), 2);
}

TEST(ProcessTest, OnlyPlainWebLinksMayBeOpened) {
    // clang-format off
    struct Row { const char* link; bool openable; };
    const Row rows[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"https://", false},
        {"http:/example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.org/", false},
        {" https://example.org/", false},
        {"https://example.org/ --new-window", false},
        {"https://example.org/\n", false},
        {"https://example.org/\x7f", false},
        {"", false},
    };
    // clang-format on
    for (const Row& row : rows)
        EXPECT_EQ(platform::IsOpenableLink(row.link), row.openable) << row.link;
    EXPECT_TRUE(
        platform::IsOpenableLink("https://a/" + std::string(platform::MAX_LINK_LENGTH - 10, 'x')));
    EXPECT_FALSE(
        platform::IsOpenableLink("https://a/" + std::string(platform::MAX_LINK_LENGTH - 9, 'x')));
    EXPECT_EQ(platform::OpenLink("file:///etc/passwd"), 1);
}

}  // namespace
