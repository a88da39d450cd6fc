/*
 * Checks GetMessage through a CException pointer for each exception type, including the texts used
 * when no text or empty text is given. It also checks that a thrown CInterruptedException is
 * caught by a handler for the base CException.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Exception.h"

namespace {

TEST(Exception, MessagesThroughTheBase) {
    struct Row {
        const char* name;
        std::shared_ptr<CException> exception;
        std::string expected;
    };
    // An empty text makes a runtime exception fall back to its default message, while a syntax
    // exception keeps the empty text as it is.
    const Row rows[] = {
        {"base", std::make_shared<CException>(), ""},
        {"runtime with text", std::make_shared<CRuntimeException>("abc"), "abc"},
        {"runtime without text", std::make_shared<CRuntimeException>(""),
         "実行時例外（範囲外の数値が指定されている)"},
        {"runtime default", std::make_shared<CRuntimeException>(),
         "実行時例外（範囲外の数値が指定されている)"},
        {"syntax", std::make_shared<CSyntaxException>("s"), "s"},
        {"syntax without text", std::make_shared<CSyntaxException>(""), ""},
        {"null pointer", std::make_shared<CNullPointerException>(), "Null pointerからのアクセス"},
        {"index", std::make_shared<CIndexOutOfBoundsException>(),
         "配列範囲外へのメモリへのアクセス"},
        {"monitor", std::make_shared<CIllegalMonitorStateException>(),
         "CIllegalMonitorStateException例外が発生"},
        {"interrupted", std::make_shared<CInterruptedException>(),
         "InterruptedException例外が発生"},
    };
    // Calling through the shared_ptr to the base checks that GetMessage dispatches to each derived
    // type.
    for (const Row& row : rows) {
        EXPECT_EQ(row.exception->GetMessage(), row.expected) << row.name;
    }
}

TEST(Exception, CaughtAsTheBase) {
    try {
        throw CInterruptedException();
    } catch (const CException& e) {
        EXPECT_EQ(e.GetMessage(), "InterruptedException例外が発生");
        // Returning here skips the FAIL below, which runs only if the catch clause is missed.
        return;
    }
    FAIL() << "not caught as CException";
}

}  // namespace
