/*
 * Tests the task tree: hook order, killing and sweeping, children attached mid-frame, deletion
 * order, clearing of the root pointer, and owner inheritance. LogTask records every hook and its
 * own deletion in one shared log. The fixture builds trees from a fresh root on each test. Frame
 * runs logic, draw and sweep in the loop's order, and Take drains the log so each expectation sees
 * only entries made since the last drain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/TaskObject.h"

namespace {

// A task that writes each hook it runs (and its deletion) into a shared log, and can run an
// action from one of its hooks.
class LogTask : public CTaskObject {
public:
    LogTask(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name)) {}
    ~LogTask() override { m_log.push_back(m_name + "~"); }

    void PreUpdate() override { Hook("<U", onPreUpdate); }
    void Update() override { Hook("U>", onUpdate); }
    void PreDraw() override { Hook("<D", nullptr); }
    void Draw() override { Hook("D>", nullptr); }

    std::function<void()> onPreUpdate;
    std::function<void()> onUpdate;

private:
    // The entry is logged before the action runs, so any kill or attachment the action causes
    // shows up after it.
    void Hook(const char* what, const std::function<void()>& action) {
        m_log.push_back(m_name + what);
        if (action) action();
    }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class TaskTreeTest : public ::testing::Test {
protected:
    void SetUp() override { root = CTaskRoot::Instance(); }
    void TearDown() override { CTaskRoot::Destroy(); }

    // Without a parent the task becomes the root task; otherwise it is attached under the parent
    // and returned.
    LogTask* Make(const std::string& name, CTaskObject* parent = nullptr) {
        LogTask* task = new LogTask(log, name);
        if (parent != nullptr) return CTaskObject::AttachTo(parent, task);
        root->SetRootTask(task);
        return task;
    }
    // The swap leaves the log empty for the next step.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    // One frame as the loop runs it.
    void Frame() {
        RunTaskLogic(root->GetRootTask());
        DrawTaskTree(root->GetRootTask());
        SweepKilledTasks(root);
    }

    CTaskRoot* root = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(TaskTreeTest, LogicAndDrawOrder) {
    LogTask* a = Make("a");
    LogTask* b = Make("b", a);
    Make("c", a);
    Make("d", b);
    // Each task's pre hook runs before its children and its post hook after them, with siblings in
    // attach order.
    RunTaskLogic(a);
    // clang-format off
    EXPECT_EQ(Take(), (Log{"a<U", "b<U", "d<U", "dU>", "bU>", "c<U", "cU>", "aU>"}));
    DrawTaskTree(a);
    EXPECT_EQ(Take(), (Log{"a<D", "b<D", "d<D", "dD>", "bD>", "c<D", "cD>", "aD>"}));
    // clang-format on
}

TEST_F(TaskTreeTest, KilledTaskStillRunsLogicIsNotDrawnAndIsSweptAfterTheFrame) {
    LogTask* a = Make("a");
    LogTask* b = Make("b", a);
    LogTask* c = Make("c", a);
    // b kills its younger sibling before the walk reaches it.
    b->onUpdate = [c] { c->Kill(); };
    // c is killed during b's Update, yet c still runs its own logic. It is skipped in the draw
    // pass and deleted by the sweep after drawing.
    Frame();
    // clang-format off
    EXPECT_EQ(Take(), (Log{"a<U", "b<U", "bU>", "c<U", "cU>", "aU>",
                           "a<D", "b<D", "bD>", "aD>",
                           "c~"}));
    // clang-format on
    EXPECT_EQ(a->GetChildCount(), 1u);
    // The sweep empties the root's kill set.
    EXPECT_EQ(root->GetKilledCount(), 0u);
}

TEST_F(TaskTreeTest, DeadParentHidesItsLiveChildrenButTheyKeepRunning) {
    LogTask* a = Make("a");
    LogTask* b = Make("b", a);
    Make("c", b);
    // b is not alive, but b and c still run logic; the draw pass skips b's whole subtree.
    b->SetAlive(false);
    Frame();
    EXPECT_EQ(Take(), (Log{"a<U", "b<U", "c<U", "cU>", "bU>", "aU>", "a<D", "aD>"}));
}

TEST_F(TaskTreeTest, ChildAttachedInOwnPreUpdateRunsThisFrameOneAttachedBySiblingNext) {
    LogTask* a = Make("a");
    LogTask* b = Make("b", a);
    LogTask* c = Make("c", a);
    bool made = false;
    a->onPreUpdate = [&] {
        if (!made) Make("early", a);
    };
    b->onUpdate = [&] {
        if (!made) Make("late", a);
        made = true;
    };
    (void)c;
    // "early" is attached in a's PreUpdate, before a's children are walked, so it runs in the same
    // pass. "late" is attached during b's Update and first runs on the next pass. After the first
    // pass, made stops both lambdas from attaching again.
    RunTaskLogic(a);
    // clang-format off
    EXPECT_EQ(Take(), (Log{"a<U", "b<U", "bU>", "c<U", "cU>", "early<U", "earlyU>", "aU>"}));
    RunTaskLogic(a);
    EXPECT_EQ(Take(), (Log{"a<U", "b<U", "bU>", "c<U", "cU>", "early<U", "earlyU>",
                           "late<U", "lateU>", "aU>"}));
    // clang-format on
}

// Parent and child killed in one frame: each is deleted once, whichever the sweep meets
// first (the kill set is ordered by address, so both orders are tried).
TEST_F(TaskTreeTest, KillingParentAndChildDeletesEachOnce) {
    for (int order = 0; order < 2; ++order) {
        LogTask* a = Make("a");
        LogTask* b = Make("b", a);
        LogTask* c = Make("c", b);
        if (order == 0) {
            b->Kill();
            c->Kill();
        } else {
            c->Kill();
            b->Kill();
            // Killing c a second time must still lead to exactly one deletion.
            c->Kill();
        }
        Take();
        SweepKilledTasks(root);
        const Log deleted = Take();
        EXPECT_EQ(deleted.size(), 2u);
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "b~"), 1);
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "c~"), 1);
        EXPECT_EQ(a->GetChildCount(), 0u);
        // Each order starts again from a fresh root; Take then discards a's deletion entry.
        CTaskRoot::Destroy();
        Take();
        root = CTaskRoot::Instance();
    }
}

TEST_F(TaskTreeTest, DeletionRunsTheDerivedDestructorBeforeTheChildren) {
    LogTask* a = Make("a");
    LogTask* b = Make("b", a);
    Make("c", b);
    Make("d", b);
    b->Kill();
    SweepKilledTasks(root);
    // The derived destructor logs "b~" before b's children are deleted, and the children go in
    // attach order.
    EXPECT_EQ(Take(), (Log{"b~", "c~", "d~"}));
}

TEST_F(TaskTreeTest, DestroyingTheRootTaskClearsTheRootPointer) {
    LogTask* a = Make("a");
    Make("b", a);
    a->Kill();
    SweepKilledTasks(root);
    EXPECT_EQ(root->GetRootTask(), nullptr);
    EXPECT_EQ(Take(), (Log{"a~", "b~"}));
    CTaskRoot::Destroy();
    // The root task is already gone, so Destroy deletes nothing more.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(CTaskRoot::Get(), nullptr);
    root = CTaskRoot::Instance();
}

TEST_F(TaskTreeTest, TasksTakeTheOwnerOfTheApplicationAndOfTheirParent) {
    // These addresses serve only as distinct owner values.
    CGameApp* first = reinterpret_cast<CGameApp*>(0x1000);
    CGameApp* second = reinterpret_cast<CGameApp*>(0x2000);
    SetCurrentApplication(first);
    LogTask* a = Make("a");
    SetCurrentApplication(second);
    LogTask* b = new LogTask(log, "b");
    EXPECT_EQ(b->GetOwner(), second);
    CTaskObject::AttachTo(a, b);
    // Attaching replaces the owner taken at construction with the parent's owner.
    EXPECT_EQ(b->GetOwner(), first);
    EXPECT_EQ(b->GetParent(), a);
    // Resets the current application so later tests do not take a stale owner.
    SetCurrentApplication(nullptr);
}

}  // namespace
