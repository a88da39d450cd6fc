#pragma once

#include <list>

#include "engine/FunctionCallback.h"
#include "engine/OwningPtr.h"
#include "engine/thread/Lock.h"

// The start-up and shutdown callbacks (singleton). Lists only grow; CAppStartup runs them.
class CCallbackLists {
public:
    static CCallbackLists* Instance();
    static void Destroy();

    CCallbackLists() = default;
    ~CCallbackLists();

    void AddStartup(const COwningPtr<function_callback>& callback);
    void AddShutdown(const COwningPtr<function_callback>& callback);

    // Invokes every element in order; an empty element throws CNullPointerException and the
    // rest of the list is not run.
    void RunStartup();
    void RunShutdown();

private:
    using List = std::list<COwningPtr<function_callback>>;
    void Run(const List& list);

    CCriticalSection m_lock;
    List m_startup;
    List m_shutdown;
};
