/*
 * Checks how CHookList hands one message to its hooks: in order of Add, stopping at the first hook
 * that answers nonzero (negative answers included), and passing to the window's built-in behaviour
 * when every hook answers zero. FixedHook gives each hook a fixed answer, logs its name in a
 * shared vector and can remove a hook from the list from inside OnMessage. That last ability lets
 * the tests check that a removal during Dispatch takes effect at once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/WindowHook.h"
#include "platform/video/SystemWindow.h"

namespace {

// Answers a fixed value and notes its name in a shared log.
class FixedHook : public CWindowHook {
public:
    FixedHook(std::string name, intptr_t answer, std::vector<std::string>* log)
        : m_name(std::move(name)), m_answer(answer), m_log(log) {}
    intptr_t OnMessage(HWND, unsigned, uintptr_t, intptr_t) override {
        m_log->push_back(m_name);
        // The removal runs inside OnMessage, while Dispatch is still walking the list.
        if (m_removeFrom != nullptr) m_removeFrom->Remove(m_removeTarget);
        return m_answer;
    }
    void RemoveOnCall(CHookList* list, CWindowHook* target) {
        m_removeFrom = list;
        m_removeTarget = target;
    }

private:
    std::string m_name;
    intptr_t m_answer;
    std::vector<std::string>* m_log;
    CHookList* m_removeFrom = nullptr;
    CWindowHook* m_removeTarget = nullptr;
};

// One case: the hooks' answers in Add order, the result Dispatch must give and the names of the
// hooks expected to be called.
struct DispatchRow {
    const char* what;
    std::vector<intptr_t> answers;
    intptr_t result;
    std::vector<std::string> called;
};

TEST(WindowHookTest, FirstNonzeroAnswerWins) {
    const DispatchRow rows[] = {
        {"second answers", {0, 5}, 5, {"h0", "h1"}},
        {"first answers, second never asked", {3, 5}, 3, {"h0"}},
        {"nobody answers", {0, 0, 0}, 0, {"h0", "h1", "h2"}},
        {"negative answers count", {0, -1, 4}, -1, {"h0", "h1"}},
        {"no hooks", {}, 0, {}},
    };
    for (const DispatchRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> log;
        // hooks is declared before list, so the list is destroyed first at the end of each row.
        std::vector<std::unique_ptr<FixedHook>> hooks;
        CHookList list;
        for (size_t i = 0; i < row.answers.size(); ++i) {
            hooks.push_back(
                std::make_unique<FixedHook>("h" + std::to_string(i), row.answers[i], &log));
            list.Add(hooks.back().get());
        }
        // FixedHook ignores the window and the message, so a null window and WM_APP suffice; the
        // "no hooks" row shows an empty list yields 0.
        EXPECT_EQ(list.Dispatch(nullptr, WM_APP, 0, 0), row.result);
        EXPECT_EQ(log, row.called);
    }
}

TEST(WindowHookTest, UnhandledMessagesReachTheWindowsOwnBehaviour) {
    // The dummy video driver lets a real window be created without a display; the last argument 0
    // keeps any driver already chosen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform::SystemWindow window;
    ASSERT_EQ(window.Create(platform::SystemWindow::CreateParams{}), 0) << window.LastError();
    std::vector<std::string> log;
    FixedHook quiet("quiet", 0, &log);
    CHookList list;
    list.Add(&quiet);
    // The built-in answer to a set-cursor message is 1.
    EXPECT_EQ(list.Dispatch(&window, WM_SETCURSOR, 0, 0), 1);
    // A close nobody handles destroys the window.
    EXPECT_EQ(list.Dispatch(&window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(window.IsCreated());
    // The quiet hook was asked first both times, as the two log entries show, before the window's
    // own handling answered.
    EXPECT_EQ(log.size(), 2u);
}

// A hook added twice is called twice; Remove drops every copy, leaving one entry, and Clear
// empties the list.
TEST(WindowHookTest, RemoveTakesEveryCopyAndClearTakesAll) {
    std::vector<std::string> log;
    FixedHook twice("twice", 0, &log);
    FixedHook once("once", 0, &log);
    CHookList list;
    list.Add(&twice);
    list.Add(&once);
    list.Add(&twice);
    list.Dispatch(nullptr, WM_APP, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"twice", "once", "twice"}));
    list.Remove(&twice);
    EXPECT_EQ(list.Size(), 1u);
    log.clear();
    list.Dispatch(nullptr, WM_APP, 0, 0);
    EXPECT_EQ(log, std::vector<std::string>{"once"});
    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
}

// first removes second before its turn, so second is skipped; third removes itself after it has
// run, leaving only first in the list.
TEST(WindowHookTest, HooksRemovedDuringDispatchAreNotCalled) {
    std::vector<std::string> log;
    FixedHook first("first", 0, &log);
    FixedHook second("second", 0, &log);
    FixedHook third("third", 0, &log);
    CHookList list;
    list.Add(&first);
    list.Add(&second);
    list.Add(&third);
    first.RemoveOnCall(&list, &second);  // takes a later hook away
    third.RemoveOnCall(&list, &third);   // takes itself away
    list.Dispatch(nullptr, WM_APP, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(list.Size(), 1u);
}

}  // namespace
