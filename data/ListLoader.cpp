/*
 * Reads list files of numbered file names into a map of entries and loads the object of a number
 * on demand through the subclass's CreateObject. Before each load it evicts the least recently
 * used entries while the policy reports too many loaded. The use order lives in a CListLoaderLru
 * that several loaders may share; its keys pair an entry map with a number, so a loader removes
 * its keys whenever it empties its map. ListLineEndsMisread uses CListNames to read a list as
 * given and again with its line ends made CR LF, then compares what the two readings take.
 */
#include "data/ListLoader.h"

#include <cstddef>
#include <utility>

#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "engine/ErrorOutput.h"
#include "engine/TextHelpers.h"

namespace {

constexpr uint32_t kLineCapacity = 256;

// What ReadList takes from a list: its result and the names by their numbers.
struct TakenList {
    int result = 0;
    std::map<int32_t, std::string> names;
    bool operator==(const TakenList&) const = default;
};

// Going through a memory block name sends the bytes through the same ReadList that files take.
TakenList TakeList(const void* data, std::size_t size, bool withNumbers) {
    CListNames recorder;
    TakenList taken;
    taken.result = recorder.ReadList(CDataFile::MemoryBlockName(data, static_cast<uint32_t>(size)),
                                     withNumbers);
    taken.names = std::move(recorder.names);
    return taken;
}

}  // namespace

bool ListLineEndsMisread(const std::uint8_t* data, std::uint32_t size, bool withNumbers) {
    const auto loneLf = [&](std::uint32_t at) {
        return data[at] == '\n' && (at == 0 || data[at - 1] != '\r');
    };
    const auto loneCr = [&](std::uint32_t at) {
        return data[at] == '\r' && (at + 1 == size || data[at + 1] != '\n');
    };
    std::uint32_t first = 0;
    while (first < size && !loneLf(first) && !loneCr(first)) ++first;
    if (first == size) return false;
    // Only a list that holds other line ends is read, twice: as ReadList takes it and as written.
    std::string asWritten(reinterpret_cast<const char*>(data), first);
    // Each lone line end becomes CR LF: "a", LF, "b" is compared with "a", CR, LF, "b".
    for (std::uint32_t at = first; at < size; ++at) {
        if (loneLf(at)) asWritten += '\r';
        asWritten += static_cast<char>(data[at]);
        if (loneCr(at)) asWritten += '\n';
    }
    return TakeList(data, size, withNumbers) !=
           TakeList(asWritten.data(), asWritten.size(), withNumbers);
}

void CListLoadHook::OnLoad(const int32_t*) {}

int CListCountingPolicy::OnLoaded(CListLoaderEntry*) {
    ++count;
    return 0;
}

int CListCountingPolicy::OnUnloaded(CListLoaderEntry*) {
    --count;
    return 0;
}

// A key that is found moves to the front without changing the map; a new key is pushed to the
// front and indexed.
bool CListLoaderLru::Touch(const Key& key) {
    const auto found = m_nodes.find(key);
    if (found != m_nodes.end()) {
        m_order.splice(m_order.begin(), m_order, found->second);
        return true;
    }
    m_order.push_front(key);
    m_nodes.emplace(key, m_order.begin());
    return false;
}

bool CListLoaderLru::Remove(const Key& key) {
    const auto found = m_nodes.find(key);
    if (found == m_nodes.end()) {
        return false;
    }
    m_order.erase(found->second);
    m_nodes.erase(found);
    return true;
}

void CListLoaderLru::RemoveAll(CListEntryMap* entries) {
    // Keys order by map pointer first, so this map's keys form one run that starts at its smallest
    // number.
    auto node = m_nodes.lower_bound(Key(entries, INT32_MIN));
    while (node != m_nodes.end() && node->first.first == entries) {
        m_order.erase(node->second);
        node = m_nodes.erase(node);
    }
}

CListLoaderLru::Key CListLoaderLru::PopBack() {
    const Key key = m_order.back();
    m_order.pop_back();
    m_nodes.erase(key);
    return key;
}

CListLoader::CListLoader()
    : m_hook(new CListLoadHook), m_policy(new CListCountingPolicy), m_lru(new CListLoaderLru) {}

// Clear takes this loader's keys out of a use record that other loaders may still share.
CListLoader::~CListLoader() {
    Clear();
}

int CListLoader::ReadList(const std::string& fileName, bool withNumbers) {
    if (!m_enabled) {
        return 0;
    }
    CDataFile file;
    // A list is a text, held to a text's bound (a compressed one inflated within it on reading).
    if (file.Read(fileName) != 0 || file.GetSize() > kLongestExpandedText) {
        return 1;
    }
    char line[kLineCapacity];
    int32_t taken = 0;
    // Lines are read while ReadLine returns 0 or 2; any other result ends the list, still with
    // result 0.
    for (int result = file.ReadLine(line, kLineCapacity); result == 0 || result == 2;
         result = file.ReadLine(line, kLineCapacity)) {
        // Empty lines and comments do not advance taken, so they use no number.
        if (line[0] == '\0' || (line[0] == '/' && line[1] == '/')) {
            continue;
        }
        const char* cursor = line;
        COwningPtr<CListLoaderEntry> entry(new CListLoaderEntry);
        entry->fileName = m_prefix + ReadField(cursor);
        // Without numbers an entry takes the count of lines taken so far, rejected ones included.
        int number = taken;
        if (withNumbers && ParseIntField(cursor, number, false) != 0) {
            return 2;
        }
        // A list comes from the data files: its names may not reach memory blocks or climb
        // out of the base directory.
        if (!IsContainedName(entry->fileName)) {
            ErrorOut("CListLoader::ReadList 不正なファイル名 %s", entry->fileName.c_str());
            ++taken;
            continue;
        }
        // A number listed again replaces the earlier entry.
        m_entries[number] = entry;
        OnEntryAdded(entry.Get(), number);
        ++taken;
    }
    return 0;
}

int CListLoader::Load(int32_t number) {
    m_hook->OnLoad(&number);
    // A key already in the record means the object is loaded; Touch also records a new key before
    // the number is looked up.
    if (m_lru->Touch(CListLoaderLru::Key(&m_entries, number))) {
        return 0;
    }
    const auto found = m_entries.find(number);
    if (found == m_entries.end()) {
        return 1;
    }
    // Held here: eviction below may drop this very entry from the map.
    const COwningPtr<CListLoaderEntry> entry = found->second;
    // Eviction comes before creation; the oldest key may belong to another loader's map, and its
    // entry is erased from that map, not only unloaded.
    while (m_policy->IsOverCapacity() && !m_lru->IsEmpty()) {
        const CListLoaderLru::Key oldest = m_lru->PopBack();
        CListEntryMap& owner = *oldest.first;
        const auto evicted = owner.find(oldest.second);
        if (evicted == owner.end()) {
            return 1;
        }
        m_policy->OnUnloaded(evicted->second.Get());
        owner.erase(evicted);
    }
    const int result = CreateObject(entry.Get());
    // A failed CreateObject is not reported to the policy.
    if (result != 0) {
        return result;
    }
    m_policy->OnLoaded(entry.Get());
    return 0;
}

int CListLoader::Release(int32_t number) {
    // The entry is erased even when the number has no use key.
    m_entries.erase(number);
    return m_lru->Remove(CListLoaderLru::Key(&m_entries, number)) ? 0 : 1;
}

void CListLoader::Clear() {
    m_entries.clear();
    m_lru->RemoveAll(&m_entries);
}

int CListLoader::GetEntry(int32_t number, COwningPtr<CListLoaderEntry>& entry) {
    const auto found = m_entries.find(number);
    if (found == m_entries.end()) {
        return 1;
    }
    entry = found->second;
    return 0;
}

void CListLoader::OnEntryAdded(CListLoaderEntry*, int32_t) {}
