#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "data/WrapCounter.h"
#include "engine/OwningPtr.h"

// Told the number of every Load before anything else happens.
class CListLoadHook {
public:
    virtual void OnLoad(const int32_t* number);
    virtual ~CListLoadHook() = default;
};

class CListLoaderEntry;

// Says when too many objects are loaded; told of every object loaded and dropped.
class CListLoadPolicy {
public:
    virtual int OnLoaded(CListLoaderEntry* entry) = 0;
    virtual int OnUnloaded(CListLoaderEntry* entry) = 0;
    virtual bool IsOverCapacity() = 0;
    virtual ~CListLoadPolicy() = default;
};

// Counts the loaded objects; over capacity when the count is greater than the capacity,
// which its owner may set directly.
class CListCountingPolicy : public CListLoadPolicy {
public:
    int OnLoaded(CListLoaderEntry* entry) override;
    int OnUnloaded(CListLoaderEntry* entry) override;
    bool IsOverCapacity() override { return count > capacity; }

    int32_t count = 0;
    int32_t capacity = INT32_MAX;
};

// What the cache keeps for one list entry; the object itself is held by the typed record
// of the cache.
class CListCacheRecordBase {
public:
    CListCacheRecordBase(std::string name, int32_t entryNumber)
        : fileName(std::move(name)), number(entryNumber) {}
    virtual ~CListCacheRecordBase() = default;

    std::string fileName;
    CWrapCounter counter{0, 0, INT32_MAX, 1};
    int32_t number = -1;
};

// One line of the list: the file name (prefix included) and the cache's record of it.
class CListLoaderEntry {
public:
    COwningPtr<CListCacheRecordBase> record;
    std::string fileName;
};

using CListEntryMap = std::map<int32_t, COwningPtr<CListLoaderEntry>>;

// The use order of loaded numbers, most recent first; several loaders may share one.
// A key is a loader's entry map and a number.
class CListLoaderLru {
public:
    using Key = std::pair<CListEntryMap*, int32_t>;

    // Moves the key to the front; true when it was already there.
    bool Touch(const Key& key);
    // Removes the key; false when it was not there.
    bool Remove(const Key& key);
    // Removes every key of the entry map.
    void RemoveAll(CListEntryMap* entries);
    bool IsEmpty() const { return m_order.empty(); }
    // Removes and returns the least recently used key.
    Key PopBack();
    int Count() const { return static_cast<int>(m_order.size()); }

private:
    std::list<Key> m_order;
    std::map<Key, std::list<Key>::iterator> m_nodes;
};

// Reads a list file that maps numbers to file names ("name,number" lines, "//" comments)
// and makes sure the object of a number is loaded, dropping the least recently used ones
// while the policy says too many are loaded.
class CListLoader {
public:
    CListLoader();
    CListLoader(const CListLoader&) = delete;
    CListLoader& operator=(const CListLoader&) = delete;
    virtual ~CListLoader();

    // 0 (also when disabled: nothing read); 1 the list cannot be read; 2 a line without a
    // number (the entries taken so far stay). Without numbers, entries count from 0.
    virtual int ReadList(const std::string& fileName, bool withNumbers);
    // 0 loaded (now or before); 1 unknown number or an evicted one; else CreateObject's result.
    virtual int Load(int32_t number);
    // 0, or 1 when the number had no use key.
    virtual int Release(int32_t number);
    virtual void Clear();
    // 0 and the entry, or 1 for an unknown number.
    virtual int GetEntry(int32_t number, COwningPtr<CListLoaderEntry>& entry);
    virtual void SetLoadHook(const COwningPtr<CListLoadHook>& hook) { m_hook = hook; }
    virtual COwningPtr<CListLoadHook> GetLoadHook() { return m_hook; }
    virtual void SetPolicy(const COwningPtr<CListLoadPolicy>& policy) { m_policy = policy; }
    virtual COwningPtr<CListLoadPolicy> GetPolicy() { return m_policy; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual void SetPrefix(const std::string& prefix) { m_prefix = prefix; }
    virtual std::string GetPrefix() { return m_prefix; }
    // The keys in the use record, of every loader sharing it.
    virtual int GetLoadedCount() { return m_lru->Count(); }

    // Shares another loader's use record.
    void SetUseRecord(const COwningPtr<CListLoaderLru>& lru) { m_lru = lru; }
    COwningPtr<CListLoaderLru> GetUseRecord() { return m_lru; }

protected:
    virtual int CreateObject(CListLoaderEntry* entry) = 0;
    virtual void OnEntryAdded(CListLoaderEntry* entry, int32_t number);

private:
    COwningPtr<CListLoadHook> m_hook;
    COwningPtr<CListLoadPolicy> m_policy;
    COwningPtr<CListLoaderLru> m_lru;
    CListEntryMap m_entries;
    bool m_enabled = true;
    std::string m_prefix;
};

// The file names of a list by their numbers, as ReadList takes them (a number listed twice keeps
// its last name); no object is made.
class CListNames : public CListLoader {
public:
    std::map<int32_t, std::string> names;

protected:
    int CreateObject(CListLoaderEntry*) override { return 0; }
    void OnEntryAdded(CListLoaderEntry* entry, int32_t number) override {
        names[number] = entry->fileName;
    }
};

// Whether ReadList misreads a list for its line ends. ReadList ends lines at CR LF only, so
// that a line ended by LF alone or CR alone runs on into the next. True when the list's bytes,
// read so, give other entries (or another result) than they would with each such line end a CR
// LF; false for a list whose lines all end in CR LF or whose other line ends change nothing
// ReadList takes (a LF or CR after a row's number, a comment running into a comment). A list
// that would be longer than a text may be once its line ends are CR LF counts as misread.
bool ListLineEndsMisread(const std::uint8_t* data, std::uint32_t size, bool withNumbers);

// Makes the object of a file name; the cache then loads it.
template <class TObject>
class CListObjectFactory {
public:
    virtual COwningPtr<TObject> Create(const std::string& fileName) = 0;
    virtual ~CListObjectFactory() = default;
};

template <class TObject>
class CListCacheRecord : public CListCacheRecordBase {
public:
    using CListCacheRecordBase::CListCacheRecordBase;
    COwningPtr<TObject> object;
};

// The concrete loader: objects are made by the factory and loaded with their
// Load(file name); one that fails to load is replaced by a TNullObject, which stays.
// TObject has `int Load(const std::string&)`; TNullObject derives from TObject.
template <class TObject, class TNullObject>
class CListLoaderCache : public CListLoader {
public:
    void SetFactory(const COwningPtr<CListObjectFactory<TObject>>& factory) { m_factory = factory; }

    // Loads the object on first use; an unknown number or a failed load gives a
    // TNullObject. Only without a factory can the result be empty.
    COwningPtr<TObject> GetObject(int32_t number) {
        Load(number);
        COwningPtr<CListLoaderEntry> entry;
        if (GetEntry(number, entry) != 0) {
            return COwningPtr<TObject>(new TNullObject);
        }
        return RecordOf(entry.Get())->object;
    }

protected:
    int CreateObject(CListLoaderEntry* entry) override {
        if (m_factory.IsNull()) {
            return -1;
        }
        CListCacheRecord<TObject>* record = RecordOf(entry);
        record->object = m_factory->Create(record->fileName);
        const int result = record->object.IsNull() ? -1 : record->object->Load(record->fileName);
        if (result != 0) {
            record->object = COwningPtr<TObject>(new TNullObject);
        }
        return result;
    }

    void OnEntryAdded(CListLoaderEntry* entry, int32_t number) override {
        entry->record = COwningPtr<CListCacheRecordBase>(
            new CListCacheRecord<TObject>(entry->fileName, number));
    }

private:
    static CListCacheRecord<TObject>* RecordOf(CListLoaderEntry* entry) {
        return static_cast<CListCacheRecord<TObject>*>(entry->record.Get());
    }

    COwningPtr<CListObjectFactory<TObject>> m_factory;
};
