#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
    EXPECT_EQ(capture.Messages()[0], std::string(511, 'a'));
}

TEST(ErrorOutput, StringAndNumberFormsReachTheTextForm) {
    ErrorCapture capture;
    CErrorOutput::Instance().Out(std::string("abc"));
    CErrorOutput::Instance().Out(-2147483647 - 1);
    CErrorOutput::Instance().Out(0);
    auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "abc");
    EXPECT_EQ(messages[1], "-2147483648");
    EXPECT_EQ(messages[2], "0");
}

TEST(ErrorOutput, DefaultStreamDiscardsAndRestoringNullWorks) {
    std::vector<std::string> before;
    {
        ErrorCapture capture;
        ErrorOut("captured");
        before = capture.Messages();
    }
    // The capture is gone: this message must reach nobody and must not crash.
    ErrorOut("discarded %d", 1);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0], "captured");
}

}  // namespace
