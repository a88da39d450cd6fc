/*
 * Checks the pieces that let a later start hand over to a running one. SameFileName compares names
 * folding only ASCII letters, never bytes inside double-byte characters. ActivateRunningInstance
 * returns 0 when no instance holds the name. A RequestFront against a held lock reaches the window
 * as WM_COMETOFRONT and brings it to the front, and once the window is gone it reports that there
 * is nothing to show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/InstanceActivation.h"
#include "engine/app/Window.h"
#include "platform/InstanceLock.h"
#include "platform/video/SystemWindow.h"
#include "tests/platform/ScratchFolder.h"

namespace {

TEST(InstanceActivationTest, SameFileNameFoldsOnlyAsciiLetters) {
    // Each row pairs two names with whether they must count as the same; the escaped rows fix
    // which bytes may be case-folded and which must match exactly.
    const struct {
        const char* what;
        std::string a;
        std::string b;
        bool same;
    } rows[] = {
        {"identical", "score.exe", "score.exe", true},
        {"ASCII case", "Score.EXE", "sCORE.exe", true},
        {"different length", "score.exe", "score.ex", false},
        {"different letter", "score.exe", "scope.exe", false},
        {"digits and marks are exact", "a-1.exe", "a_1.exe", false},
        // 0x83 0x61 and 0x83 0x41 differ only in the case a trail byte would have as ASCII.
        {"trail byte is exact", "\x83\x61.exe", "\x83\x41.exe", false},
        {"double-byte character equal", "\x83\x61x.exe", "\x83\x61X.EXE", true},
        {"lead byte is exact", "\xE0\x41", "\xE1\x41", false},
        {"single-byte kana is exact", "\xB1", "\xB2", false},
        {"empty", "", "", true},
    };
    // Each row is checked both ways round, since the comparison must not depend on argument order.
    for (const auto& row : rows) {
        EXPECT_EQ(SameFileName(row.a, row.b), row.same) << row.what;
        EXPECT_EQ(SameFileName(row.b, row.a), row.same) << row.what << " (reversed)";
    }
}

TEST(InstanceActivationTest, NoRunningInstanceMeansNoActivation) {
    EXPECT_EQ(ActivateRunningInstance("NO_SUCH_INSTANCE_FOR_TESTS"), 0);
}

// Keeps the messages the window dispatches, leaving each to the built-in behaviour.
class MessageLog : public CWindowHook {
public:
    // Records each message with its wparam and returns 0, so dispatch goes on to the window's own
    // handling, which is what activates it.
    intptr_t OnMessage(HWND, unsigned msg, uintptr_t wparam, intptr_t) override {
        seen.push_back({msg, wparam});
        return 0;
    }
    std::vector<std::pair<unsigned, uintptr_t>> seen;
};

TEST(InstanceActivationTest, ALaterStartBringsTheApplicationWindowForward) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Native().string();
    platform::InstanceLock lock;
    // The lock must be held under the same name and folder that RequestFront uses, or the request
    // finds no instance.
    ASSERT_EQ(lock.Acquire("SCORE", folder), platform::InstanceLock::ACQUIRED);
    CWindow window;
    WindowOptions options;
    options.style = WS_POPUP;
    ASSERT_EQ(window.Create(options), 0);
    MessageLog log;
    window.GetHookList()->Add(&log);

    // What ActivateRunningInstance sends from the later start's process.
    ASSERT_EQ(platform::RequestFront("SCORE", folder), platform::FRONT_SHOWN);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    platform::WindowMessage message;
    // Pumps by hand until WM_ACTIVATEAPP with wparam 1 arrives, the sign the window became active,
    // and fails after ten seconds; the 1 ms sleep keeps an empty queue from spinning.
    while (log.seen.empty() ||
           log.seen.back() != std::make_pair(unsigned{WM_ACTIVATEAPP}, uintptr_t{1})) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window never came forward";
        if (window.GetNative()->PeekMessage(message)) {
            window.GetNative()->DispatchMessage(message);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The first message the window saw is WM_COMETOFRONT, so the activation followed from that
    // request.
    EXPECT_EQ(log.seen.front().first, unsigned{WM_COMETOFRONT});

    // A request that comes after the window went finds nothing to post to, and says so.
    window.DestroyNative();
    // The lock is still held after the native window is destroyed, yet RequestFront reports
    // FRONT_NOTHING_TO_SHOW because nothing remains to post to.
    ASSERT_EQ(platform::RequestFront("SCORE", folder), platform::FRONT_NOTHING_TO_SHOW);
    lock.Release();
}

}  // namespace
