#include "app/TaskObject.h"

#include <iterator>

namespace {

CTaskRoot* g_root = nullptr;
CGameApp* g_currentApplication = nullptr;

}  // namespace

CGameApp* GetCurrentApplication() {
    return g_currentApplication;
}

void SetCurrentApplication(CGameApp* application) {
    g_currentApplication = application;
}

CTaskObject::CTaskObject() : m_owner(g_currentApplication) {}

CTaskObject::~CTaskObject() {
    for (CTaskObject*& child : m_children) {
        // The child must not unlink itself from the list being walked.
        child->m_parent = nullptr;
        delete child;
        child = nullptr;
    }
    if (g_root != nullptr) {
        if (g_root->m_rootTask == this) g_root->m_rootTask = nullptr;
        g_root->m_killed.erase(this);
    }
}

void CTaskObject::Link(CTaskObject* child) {
    child->m_parent = this;
    child->m_owner = m_owner;
    child->m_node = m_children.insert(m_children.end(), child);
    ++m_childCount;
}

void CTaskObject::Kill() {
    if (g_root != nullptr) g_root->m_killed.insert(this);
    m_alive = false;
}

template <class Visit>
void CTaskObject::ForEachChild(Visit visit) {
    if (m_children.empty()) return;
    // Nothing leaves the list during a pass (deletion waits for the sweep), so the fixed
    // last element stays valid while children are appended behind it.
    const ChildList::iterator last = std::prev(m_children.end());
    for (ChildList::iterator it = m_children.begin();; ++it) {
        visit(*it);
        if (it == last) break;
    }
}

void RunTaskLogic(CTaskObject* task) {
    task->PreUpdate();
    task->ForEachChild([](CTaskObject* child) { RunTaskLogic(child); });
    task->Update();
}

void DrawTaskTree(CTaskObject* task) {
    if (!task->m_alive) return;
    task->PreDraw();
    task->ForEachChild([](CTaskObject* child) { DrawTaskTree(child); });
    task->Draw();
}

void SweepKilledTasks(CTaskRoot* root) {
    while (!root->m_killed.empty()) {
        CTaskObject* task = *root->m_killed.begin();
        if (CTaskObject* parent = task->m_parent) {
            parent->m_children.erase(task->m_node);
            --parent->m_childCount;
            task->m_node = {};
            task->m_parent = nullptr;
        }
        // The destructor takes the task out of the kill set.
        delete task;
    }
}

CTaskRoot* CTaskRoot::Instance() {
    if (g_root == nullptr) g_root = new CTaskRoot;
    return g_root;
}

CTaskRoot* CTaskRoot::Get() {
    return g_root;
}

void CTaskRoot::Destroy() {
    if (g_root == nullptr) return;
    delete g_root->m_rootTask;
    g_root->m_rootTask = nullptr;
    delete g_root;
    g_root = nullptr;
}
