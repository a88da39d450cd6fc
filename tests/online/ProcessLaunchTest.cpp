/*
 * Checks three pieces of process launching: how a command line is split into arguments, how a
 * program is started with them, and how the last fault is kept. SplitCommandLine breaks on blanks
 * and honours double quotes and backslashes before a quote, not single quotes or shell characters.
 * The Launch fixture points MJ_PROBE_OUT at a scratch file and reads back the NUL-separated
 * arguments the probe received. RunGuarded and SaveExceptionInfo fill LastExceptionRecord and
 * LastExceptionContext, which the last test inspects after each call.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "online/ProcessLaunch.h"
#include "platform/Files.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

TEST(SplitCommandLine, BlanksQuotesAndBackslashes) {
    // clang-format off
    struct Case { const char* text; std::vector<std::string> arguments; };
    const Case cases[] = {
        {"", {}},
        {"  a   b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"\\\"lit\\\"", {"\"lit\""}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\b\\\\c", {"a\\b\\\\c"}},
        {"'q r'", {"'q", "r'"}},
        {"; $(x) `y` |&", {";", "$(x)", "`y`", "|&"}},
        {"\"open", {"open"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
    }
}

class Launch : public testing::Test {
protected:
    Launch() : m_out("MJ_PROBE_OUT", (m_scratch.Native() / "args").c_str()) {}

    // What the probe received, after waiting for it to end.
    std::vector<std::string> ProbeArguments(int id) {
        int status = -1;
        EXPECT_TRUE(WaitForChild(id, status)) << "the probe did not end";
        // Waits for the probe first, so the file is complete before it is read.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(m_scratch.Native() / "args", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        // Each argument ends at a NUL byte, so an empty argument still shows up as an entry.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find('\0', at);
            arguments.push_back(bytes.substr(at, end - at));
            at = end + 1;
        }
        return arguments;
    }

    ScratchFolder m_scratch;
    ScopedEnvironment m_out;
};

TEST_F(Launch, TheChildGetsShellCharactersAndQuotesAsTheyAre) {
    const std::string folder = platform::ExecutableFolder();
    const std::string marker = (m_scratch.Native() / "pwned").string();
    const int id = LaunchProcess(folder, "argument_probe",
                                 "; $(touch " + marker + ") 'q' \"a b\" \\\"lit\\\" `id` |&");
    ASSERT_NE(id, 0);
    EXPECT_EQ(ProbeArguments(id), (std::vector<std::string>{";", "$(touch", marker + ")", "'q'",
                                                            "a b", "\"lit\"", "`id`", "|&"}));
    // The marker stays absent, which shows no shell ran $(touch ...).
    EXPECT_FALSE(std::filesystem::exists(marker));

    // A folder that already ends in '\' gains no second one.
    const int again = LaunchProcess(folder + "\\", "argument_probe", " x");
    ASSERT_NE(again, 0);
    EXPECT_EQ(ProbeArguments(again), std::vector<std::string>{"x"});
}

TEST_F(Launch, WithoutAFolderTheProgramIsLookedUpAndAMissingOneFails) {
    const int id = LaunchProcess("", "true", "");
    ASSERT_NE(id, 0);
    int status = -1;
    EXPECT_TRUE(WaitForChild(id, status)) << "true did not end";
    // A program that cannot be started gives id 0, whether or not a folder is named.
    EXPECT_EQ(LaunchProcess("", "no-such-program-here", ""), 0);
    EXPECT_EQ(LaunchProcess(platform::ExecutableFolder(), "no-such-program-here", ""), 0);
}

TEST(ExceptionGuard, KeepsTheLastFaultAndItsContext) {
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(LastExceptionRecord.kind, EXCEPTION_LANGUAGE);
    EXPECT_STREQ(LastExceptionRecord.text, "boom");
    EXPECT_TRUE(RunGuarded([] {}));
    // A throw that is not a std::exception still counts as a fault, but leaves the text empty.
    EXPECT_FALSE(RunGuarded([] { throw 7; }));
    EXPECT_STREQ(LastExceptionRecord.text, "");

    ExceptionRecord record;
    record.kind = 11;
    record.code = 1;
    record.address = 0x1234;
    std::memset(record.text, 'x', sizeof record.text);  // no NUL: cut to fit
    std::vector<unsigned char> context(2000, 0xAB);
    EXPECT_EQ(SaveExceptionInfo(record, context.data(), context.size()), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(LastExceptionRecord.kind, 11);
    EXPECT_EQ(LastExceptionRecord.address, 0x1234u);
    EXPECT_EQ(std::strlen(LastExceptionRecord.text), sizeof record.text - 1);
    EXPECT_EQ(LastExceptionContext[kExceptionContextBytes - 1], 0xAB);
    // Passing 10 bytes copies only those and sets the rest of the saved context to zero.
    SaveExceptionInfo(record, context.data(), 10);
    EXPECT_EQ(LastExceptionContext[9], 0xAB);
    EXPECT_EQ(LastExceptionContext[10], 0);
}

}  // namespace
