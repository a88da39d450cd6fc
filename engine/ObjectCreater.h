#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/OwningPtr.h"
#include "engine/thread/Lock.h"
#include "platform/SharedLibrary.h"

// Makes one kind of object; registered with the creator under a name. Kept header-only so a
// plug-in can derive from it without linking against the engine.
class CObjectFactory {
public:
    virtual void* CreateObject() = 0;
    virtual ~CObjectFactory() = default;
};

// One loaded plug-in library.
class CDllPlugInLoader {
public:
    CDllPlugInLoader() = default;
    virtual ~CDllPlugInLoader() = default;

    // 0 loaded; 1 not (the message names the library).
    virtual int Load(const std::string& name);
    // 0 released (or nothing loaded); 1 the system refused.
    virtual int Release();
    virtual std::string GetName() { return m_name; }
    virtual platform::SharedLibrary* GetModule() { return &m_library; }

    int m_refCount = 1;

private:
    platform::SharedLibrary m_library;
    std::string m_name;
};

class CObjectCreater;

// The export a plug-in provides: it registers its factories with the creator it is given.
extern "C" typedef void (*PlugInInitializer)(CObjectCreater* creater);

// The engine's factory of objects by name. Factories are registered by the program or by
// plug-in libraries from the plug-in folder; a plug-in's factories leave with it.
class CObjectCreater {
public:
    static CObjectCreater* Instance();
    static void Destroy();

    CObjectCreater() = default;
    virtual ~CObjectCreater();

    // A new object from the first factory registered under the name; null when none.
    virtual void* Create(const std::string& name);
    // Takes ownership of the factory. Called inside a plug-in's initialiser, the factory
    // belongs to that plug-in.
    virtual void RegisterCreator(const std::string& name, CObjectFactory* factory);
    // Loads a plug-in (once; later loads count up) and lets it register its factories.
    // Always 0; a failure is reported through the error output.
    virtual int LoadPlugIn(const std::string& file);
    // Counts a load down; the last release removes the plug-in's factories and the library.
    // Always 0.
    virtual int ReleasePlugIn(const std::string& file);
    // The allocation pair handed to plug-ins.
    virtual void* Alloc(size_t size);
    virtual void Free(void* memory);

    size_t GetPlugInCount();

private:
    struct CreatorEntry {
        CDllPlugInLoader* owner;
        std::string name;
        CObjectFactory* factory;
        ~CreatorEntry() { delete factory; }
    };

    std::vector<COwningPtr<CDllPlugInLoader>> m_plugIns;
    std::vector<COwningPtr<CreatorEntry>> m_creators;
    CCriticalSection m_lock;
    CDllPlugInLoader* m_initializing = nullptr;
};
