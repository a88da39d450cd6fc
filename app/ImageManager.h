#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CFastPlane;
class CSpareBuilder;

// The key of picture (set, index, sub): set x 65536 + sub x 256 + index. Index and sub stay
// below 256, so keys never collide.
constexpr uint32_t MakeImageKey(int set, int index, int sub) {
    return static_cast<uint32_t>(set) * 65536u + static_cast<uint32_t>(sub) * 256u +
           static_cast<uint32_t>(index);
}

// The program's ready-made pictures: the whole image set, decoded from the image archive into
// ARGB planes and looked up by (set, index, sub). The store owns every plane. A picture is
// decoded when it is first asked for, so start-up pays only for what the title shows.
class CImageManager {
public:
    // Empty; publishes itself as the current store.
    CImageManager();
    // Clears the current store, then deletes every plane.
    ~CImageManager();
    CImageManager(const CImageManager&) = delete;
    CImageManager& operator=(const CImageManager&) = delete;

    // The store constructed last (null when none exists), for code without an application.
    static CImageManager* Current();

    // The plane of the key, decoded (or built) now if this is its first use; null for a key
    // never loaded (a null entry stays for it). A plane whose making was called off
    // (platform::IsWorkCalledOff: the run is about to end) is empty, and made at the next ask.
    CFastPlane* Get(int set, int index, int sub = 0);
    // The face of a tile value: set 5 small, else 7 dark, else 6; the red fives 251..253,
    // the backs 255 (blue) and 254, every other value its kind.
    CFastPlane* GetTile(int tile, uint8_t small, uint8_t dark, uint8_t blueBack);
    // A new plane for the key, to be loaded from the path at its first use (a missing or
    // undecodable picture leaves it empty). Each key is loaded once.
    void Load(const std::string& path, int set, int index, int sub);
    // The whole image set in its order, then the built pictures.
    void LoadAll();
    // Number of planes still waiting for their first use.
    size_t GetPendingCount() const;
    // Bytes of pixels the decoded planes hold; never more than kMaxHeldBytes.
    uint64_t GetHeldBytes() const { return m_heldBytes; }

    // What the decoded pictures may hold together. The image set needs some 25 MB; a picture
    // that would take the store past this is refused (logged, its plane left empty), so an
    // archive of many small files that each claim a huge picture cannot grow it without end.
    static constexpr uint64_t kMaxHeldBytes = uint64_t{256} << 20;

    // The picture files the planes still waiting will load, in no particular order.
    std::vector<std::string> GetPendingPaths() const;
    // Bytes the pictures built from nothing but sizes (balloons, markers) will hold once the
    // planes still waiting are built.
    uint64_t GetPendingBuiltBytes() const;
    // Bytes a picture of that size holds in the store.
    static uint64_t PictureBytes(int width, int height);

    // Has the builder decode the pictures of the sets still waiting for their first use, set
    // by set in the order given, ahead of it: each comes into the store when the loop takes
    // what the builder finished. A picture asked for before then is decoded by Get as usual
    // and the builder's copy dropped; one whose decoding was called off (the run is about to
    // end) does not come in, and Get decodes it.
    void QueuePrewarm(CSpareBuilder& builder, std::initializer_list<int> sets);

    // Whether the display set-up has filled the store; the store itself never reads it.
    uint8_t loaded = 0;

    size_t GetCount() const { return m_images.size(); }
    // Visits every plane in key order, each decoded first.
    void ForEach(const std::function<void(uint32_t key, CFastPlane* plane)>& visit);

private:
    // What a plane still needs at its first use: a picture to load, then a step that draws
    // on it.
    enum class Build { NONE, BALLOON, MARKER, TABLE };
    struct Pending {
        std::string path;
        Build build = Build::NONE;
        int size = 0;  // which balloon or marker
    };

    // The size of the built picture; false for one made from a picture of the set.
    static bool BuiltSize(Build build, int size, int& width, int& height);
    void LoadBuiltBalloons();
    void LoadBuiltMarkers();
    void ComposeTable();
    // A new empty plane stored under the key, filled by the build step at its first use.
    void AddBuilt(int set, int index, int sub, Build build, int size);
    // False when its work was called off (the run is about to end): the plane is left empty,
    // to be made at the next ask.
    bool Realize(CFastPlane* plane, const Pending& pending);
    // Counts a plane just filled against the bound, emptying it when it would pass it.
    void Admit(CFastPlane* plane, const std::string& path);
    // Puts a picture the builder decoded into the waiting plane of the key; nothing when the
    // key was decoded meanwhile.
    void TakePrewarmed(uint32_t key, CFastPlane& decoded);
    // The file a picture is loaded from: its waiting load, else the plane's own.
    std::string PathOf(uint32_t key) const;

    // One lookup per Get: the plane, and what it still needs (null once it is ready). Hashed:
    // every frame looks up each picture it draws, and a tree of 353 keys costs a chain of
    // cache misses per lookup.
    struct Entry {
        CFastPlane* plane = nullptr;
        std::unique_ptr<Pending> pending;
    };
    std::unordered_map<uint32_t, Entry> m_images;
    uint64_t m_heldBytes = 0;
    // Keys queued for the builder and not taken yet: each is queued once.
    std::unordered_set<uint32_t> m_prewarming;
};
