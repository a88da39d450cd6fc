#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Polls `done` every `step` until it holds, at most `limit`: false when it never did, so that
// the row that waited fails and the suite goes on.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// For a wait on a thread that missed its bound: the thread cannot be taken down, and what it
// uses cannot go while it runs, so the suite ends here, naming the test and what was stuck.
[[noreturn]] inline void EndSuiteOnStuckThread(const std::string& what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s.%s: %s\n", test != nullptr ? test->test_suite_name() : "?",
                 test != nullptr ? test->name() : "?", what.c_str());
    std::fflush(nullptr);
    std::abort();
}
