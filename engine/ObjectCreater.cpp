/*
 * Keeps named factories and loaded plug-in libraries under one recursive lock. LoadPlugIn opens a
 * library and calls its exported initialiser, which registers factories; m_initializing tags each
 * such registration with its loader. ReleasePlugIn counts loads down and, on the last one, drops
 * that loader's factories before the library itself. Plug-ins are matched by their plug-in-folder
 * path, not by the name as given.
 */
#include "engine/ObjectCreater.h"

#include <algorithm>

#include "engine/ErrorOutput.h"
#include "engine/Singleton.h"

namespace {

// Plug-ins are known by their place in the plug-in folder.
std::string PlugInKey(const std::string& file) {
    const std::string path = platform::PlugInPath(file);
    // When no plug-in path results, the name as given serves as the key.
    return path.empty() ? file : path;
}

}  // namespace

CObjectCreater* CObjectCreater::Instance() {
    return CSingleton<CObjectCreater>::Instance();
}

void CObjectCreater::Destroy() {
    CSingleton<CObjectCreater>::Destroy();
}

int CDllPlugInLoader::Load(const std::string& name) {
    m_name = name;
    if (m_library.Open(name) != 0) {
        ErrorOut("CDllPlugInLoader::Load \"%s\"のロードに失敗", name.c_str());
        return 1;
    }
    return 0;
}

int CDllPlugInLoader::Release() {
    return m_library.Close();
}

CObjectCreater::~CObjectCreater() {
    // Factories may live in the plug-ins: they go first.
    m_creators.clear();
    m_plugIns.clear();
}

void* CObjectCreater::Create(const std::string& name) {
    CCriticalLock guard(m_lock);
    for (COwningPtr<CreatorEntry>& entry : m_creators) {
        if (entry->name == name) {
            // The first registration wins; a later factory under the same name is never reached.
            return entry->factory->CreateObject();
        }
    }
    return nullptr;
}

void CObjectCreater::RegisterCreator(const std::string& name, CObjectFactory* factory) {
    // The lock is recursive, so a plug-in's initialiser may register while LoadPlugIn holds it.
    CCriticalLock guard(m_lock);
    m_creators.push_back(COwningPtr<CreatorEntry>(new CreatorEntry{m_initializing, name, factory}));
}

int CObjectCreater::LoadPlugIn(const std::string& file) {
    const std::string key = PlugInKey(file);
    CCriticalLock guard(m_lock);
    for (COwningPtr<CDllPlugInLoader>& loader : m_plugIns) {
        // A repeated load only counts up; the initialiser does not run again.
        if (PlugInKey(loader->GetName()) == key) {
            ++loader->m_refCount;
            return 0;
        }
    }
    COwningPtr<CDllPlugInLoader> loader(new CDllPlugInLoader);
    // Set before the initialiser runs so its RegisterCreator calls record this loader as owner;
    // cleared afterwards whether or not loading succeeded.
    m_initializing = loader.Get();
    if (loader->Load(file) == 0) {
        auto initializer = reinterpret_cast<PlugInInitializer>(
            loader->GetModule()->FindSymbol("KoruDllInitializer"));
        if (initializer != nullptr) {
            initializer(this);
            // A library without the initialiser is not kept: the local pointer is its only owner.
            m_plugIns.push_back(loader);
        }
    }
    m_initializing = nullptr;
    return 0;
}

int CObjectCreater::ReleasePlugIn(const std::string& file) {
    const std::string key = PlugInKey(file);
    CCriticalLock guard(m_lock);
    auto found = std::find_if(m_plugIns.begin(), m_plugIns.end(),
                              [&key](const COwningPtr<CDllPlugInLoader>& loader) {
                                  return PlugInKey(loader->GetName()) == key;
                              });
    if (found == m_plugIns.end()) {
        ErrorOut("CObjectCreater::ReleasePlugIn 登録されていないPlugInの削除");
        return 0;
    }
    // Factories and library stay until the count that started at 1 reaches 0.
    if (--(*found)->m_refCount > 0) {
        return 0;
    }
    CDllPlugInLoader* owner = found->Get();
    // The factories go before the loader because their code may live in its library.
    m_creators.erase(std::remove_if(m_creators.begin(), m_creators.end(),
                                    [owner](const COwningPtr<CreatorEntry>& entry) {
                                        return entry->owner == owner;
                                    }),
                     m_creators.end());
    m_plugIns.erase(found);
    return 0;
}

void* CObjectCreater::Alloc(size_t size) {
    // Memory from Alloc must go back through Free, which pairs the array new with delete[].
    return new char[size];
}

void CObjectCreater::Free(void* memory) {
    delete[] static_cast<char*>(memory);
}

size_t CObjectCreater::GetPlugInCount() {
    CCriticalLock guard(m_lock);
    return m_plugIns.size();
}
