#pragma once

#include <cstddef>
#include <list>
#include <set>

class CGameApp;

// Every scene, screen and widget: a node of the one task tree with four per-frame hooks.
// A parent owns its children. A task is never deleted directly: Kill marks it, the draw pass
// skips it from then on, its logic keeps running, and SweepKilledTasks deletes it after the
// frame. Children run in the order they were attached, the oldest first.
class CTaskObject {
public:
    // Alive, owned by the current application, not attached. The task root must exist.
    CTaskObject();
    // Deletes the children (oldest first), then leaves the root and the kill set.
    virtual ~CTaskObject();

    CTaskObject(const CTaskObject&) = delete;
    CTaskObject& operator=(const CTaskObject&) = delete;

    // Logic before and after the children's logic; drawing before and after the children.
    virtual void PreUpdate() {}
    virtual void PreDraw() {}
    virtual void Update() {}
    virtual void Draw() {}

    // Links child under parent, gives it the parent's owner and returns it. A task is
    // attached once and never moved.
    template <class T>
    static T* AttachTo(CTaskObject* parent, T* child) {
        parent->Link(child);
        return child;
    }

    // Into the root's kill set; no longer drawn. Killing twice is harmless.
    void Kill();

    bool IsAlive() const { return m_alive; }
    // A screen hides a child by clearing its alive byte (its logic still runs).
    void SetAlive(bool alive) { m_alive = alive; }
    CGameApp* GetOwner() const { return m_owner; }
    void SetOwner(CGameApp* owner) { m_owner = owner; }
    CTaskObject* GetParent() const { return m_parent; }
    std::size_t GetChildCount() const { return m_childCount; }

private:
    friend void RunTaskLogic(CTaskObject* task);
    friend void DrawTaskTree(CTaskObject* task);
    friend void SweepKilledTasks(class CTaskRoot* root);

    using ChildList = std::list<CTaskObject*>;

    void Link(CTaskObject* child);
    // Calls visit on each child from the oldest up to the newest at the time of the call;
    // children attached meanwhile wait for the next walk.
    template <class Visit>
    void ForEachChild(Visit visit);

    bool m_alive = true;
    CGameApp* m_owner = nullptr;
    CTaskObject* m_parent = nullptr;
    ChildList::iterator m_node{};
    ChildList m_children;
    std::size_t m_childCount = 0;
};

// The bookkeeping of the task tree, one per run: the root task (installed and owned by the
// frame loop), the application whose loop runs the tree and the killed tasks.
class CTaskRoot {
public:
    // Creates the root on the first call; later calls return it.
    static CTaskRoot* Instance();
    // The root, or null before Instance and after Destroy.
    static CTaskRoot* Get();
    // Deletes the root task if one is still installed, then the root.
    static void Destroy();

    CTaskObject* GetRootTask() const { return m_rootTask; }
    void SetRootTask(CTaskObject* task) { m_rootTask = task; }
    CGameApp* GetApplication() const { return m_application; }
    void SetApplication(CGameApp* application) { m_application = application; }
    std::size_t GetKilledCount() const { return m_killed.size(); }

private:
    friend class CTaskObject;
    friend void SweepKilledTasks(CTaskRoot* root);

    CTaskRoot() = default;

    CTaskObject* m_rootTask = nullptr;
    CGameApp* m_application = nullptr;
    std::set<CTaskObject*> m_killed;
};

// The owner new tasks take: the application whose loop is running.
CGameApp* GetCurrentApplication();
void SetCurrentApplication(CGameApp* application);

// The logic pass over a subtree: PreUpdate, the children, Update. Killed tasks take part.
void RunTaskLogic(CTaskObject* task);
// The draw pass over a subtree: nothing of a task that is not alive, else PreDraw, the
// children, Draw.
void DrawTaskTree(CTaskObject* task);
// Deletes every killed task (with its subtree); run once per frame after drawing.
void SweepKilledTasks(CTaskRoot* root);
