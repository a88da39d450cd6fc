/*
 * Checks ErrorOut's printf-style formatting, the cut of long text at 511 characters, the string
 * and integer overloads, and which stream receives messages. Most cases install an ErrorCapture to
 * collect messages. The last test captures standard error to show that the default stream prints
 * one line per message and that a CNullOutputStream drops them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/ErrorOutput.h"
#include "tests/engine/ErrorCapture.h"

namespace {

TEST(ErrorOutput, FormatsLikePrintf) {
    struct Row {
        const char* name;
        void (*emit)();
        const char* expected;
    };
    const Row rows[] = {
        {"fixed message", [] { ErrorOut("CWindow::CreateでRegisterClassEx失敗"); },
         "CWindow::CreateでRegisterClassEx失敗"},
        {"text and integer", [] { ErrorOut("%s:%d", "CFile::Read", -12); }, "CFile::Read:-12"},
        {"padded hex", [] { ErrorOut("%08x", 0xBEEFu); }, "0000beef"},
        {"percent sign", [] { ErrorOut("100%%"); }, "100%"},
    };
    // Each row gets a fresh capture, so it sees only its own single message.
    for (const Row& row : rows) {
        ErrorCapture capture;
        row.emit();
        auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u) << row.name;
        EXPECT_EQ(messages[0], row.expected) << row.name;
    }
}

TEST(ErrorOutput, LongTextIsCutAt511Characters) {
    ErrorCapture capture;
    std::string longText(2000, 'a');
    ErrorOut("%s", longText.c_str());
    ASSERT_EQ(capture.Messages().size(), 1u);
    // 2000 characters of input come back as exactly the first 511.
    EXPECT_EQ(capture.Messages()[0], std::string(511, 'a'));
}

TEST(ErrorOutput, StringAndNumberFormsReachTheTextForm) {
    ErrorCapture capture;
    CErrorOutput::Instance().Out(std::string("abc"));
    // INT_MIN is written as an expression because the literal 2147483648 does not fit an int, so
    // it cannot simply be negated.
    CErrorOutput::Instance().Out(-2147483647 - 1);
    CErrorOutput::Instance().Out(0);
    auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "abc");
    EXPECT_EQ(messages[1], "-2147483648");
    EXPECT_EQ(messages[2], "0");
}

// A fixed bug: the default stream discarded every message, so a refused statistics file or a
// failed save went unseen. Messages reach standard error unless a test installs its own stream.
TEST(ErrorOutput, DefaultStreamWritesLinesToStandardErrorAndNullRestoresIt) {
    // Standard error is captured for the whole test, so the captured and discarded messages can be
    // shown to be absent from it.
    testing::internal::CaptureStderr();
    ErrorOut("first %d", 1);
    std::vector<std::string> captured;
    {
        ErrorCapture capture;
        ErrorOut("captured");
        captured = capture.Messages();
    }
    // The capture is gone: the null pointer it installs brings standard error back.
    ErrorOut("second");
    // The null stream swallows "discarded". The empty pointer that follows restores the default
    // stream for later tests.
    CErrorOutput::Instance().SetStream(COwningPtr<CErrorOutputStream>(new CNullOutputStream, true));
    ErrorOut("discarded");
    CErrorOutput::Instance().SetStream(COwningPtr<CErrorOutputStream>());
    // Only the two messages sent while the default stream was in place appear, each ending in a
    // newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first 1\nsecond\n");
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], "captured");
}

}  // namespace
