/*
 * Keeps one process-wide map from a picture's type and key to a type-erased shared pointer,
 * guarded by a mutex, beside an atomic sharing switch that is read without the lock. Find and Keep
 * are the only ways into the map, each holding the lock for one lookup or one insert, so two
 * threads that build the same picture both end up with the one kept first. The deferred list is a
 * per-thread pointer that CDeferral sets and puts back, so deferrals nest. Clear moves the map out
 * under the lock and lets it go after.
 */
#include "app/SharedPictures.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

using Key = std::pair<std::type_index, std::string>;

struct KeyHash {
    size_t operator()(const Key& key) const {
        // XOR of the text's hash and the type's hash; the map still compares the whole pair, so a
        // clash costs only a probe.
        return std::hash<std::string>()(key.second) ^ key.first.hash_code();
    }
};

struct Store {
    std::mutex lock;
    std::unordered_map<Key, std::shared_ptr<void>, KeyHash> pictures;
    // Atomic and outside the lock: Get reads it on every request before taking the lock.
    std::atomic<bool> sharing{true};
};

Store& TheStore() {
    // Built on first use, and the language makes that first construction thread-safe.
    static Store store;
    return store;
}

}  // namespace

std::string CSharedPictures::KeyOf(std::initializer_list<int32_t> numbers, std::string_view text) {
    std::string key;
    // Two numbers and the text "ab" reserve 2 * 4 + 2 = 10 bytes.
    key.reserve(numbers.size() * sizeof(int32_t) + text.size());
    for (int32_t number : numbers) {
        // Each number adds its four bytes in the machine's own order, so the head has a fixed
        // length and no text can take a number's place.
        key.append(reinterpret_cast<const char*>(&number), sizeof number);
    }
    key.append(text);
    return key;
}

void CSharedPictures::SetSharing(bool sharing) {
    TheStore().sharing = sharing;
}

bool CSharedPictures::IsSharing() {
    return TheStore().sharing;
}

void CSharedPictures::Clear() {
    Store& store = TheStore();
    // The pictures go after the lock is given back: one may be the last reference.
    decltype(store.pictures) gone;
    {
        std::lock_guard<std::mutex> guard(store.lock);
        gone.swap(store.pictures);
    }
}

std::size_t CSharedPictures::Count() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return store.pictures.size();
}

std::vector<std::function<void()>>*& CSharedPictures::DeferredList() {
    // One slot per thread, null while no CDeferral lives on that thread.
    thread_local std::vector<std::function<void()>>* list = nullptr;
    return list;
}

CSharedPictures::CDeferral::CDeferral(std::vector<std::function<void()>>& later)
    : m_outer(DeferredList()) {
    // The outer list is saved in m_outer first, so an inner deferral collects its own builds and
    // its destructor gives the outer one back.
    DeferredList() = &later;
}

CSharedPictures::CDeferral::~CDeferral() {
    DeferredList() = m_outer;
}

std::shared_ptr<void> CSharedPictures::Find(std::type_index type, const std::string& key) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    const auto found = store.pictures.find({type, key});
    // The caller gets its own reference, which keeps the picture alive even if Clear runs next.
    return found == store.pictures.end() ? nullptr : found->second;
}

std::shared_ptr<void> CSharedPictures::Keep(std::type_index type, const std::string& key,
                                            std::shared_ptr<void> picture) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    // When the pair is already kept, emplace leaves that entry, and the returned pointer is the
    // kept one, not the one passed in.
    return store.pictures.emplace(std::make_pair(type, key), std::move(picture)).first->second;
}
