/*
 * Keeps a store of picture planes keyed by (set, index, sub) that are registered cheaply and only
 * made when first asked for. LoadAll registers each picture as a path, a build step, or both. Get
 * then decodes or builds it through Realize, and Admit counts the pixels against a byte cap,
 * emptying a plane that would pass it. QueuePrewarm hands whole sets to a spare builder that
 * decodes off to the side. The closure it returns puts each result into the waiting plane through
 * TakePrewarmed. The pending entries, m_prewarming and m_heldBytes are shared by all these paths,
 * and a called-off run leaves planes empty for the next Get to make.
 */
#include "app/ImageManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/SjisText.h"
#include "app/SpareBuilder.h"
#include "app/SpriteRenderer.h"
#include "draw/FastPlane.h"
#include "draw/PlaneBuilders.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/SurfaceType.h"
#include "engine/ErrorOutput.h"
#include "platform/EndSignals.h"

namespace {

// The store constructed last. The destructor clears it only while it still points at that store,
// so destroying an older store leaves a newer one published.
CImageManager* g_current = nullptr;

constexpr int kTileSetSmall = 5;
constexpr int kTileSetMiddle = 6;
constexpr int kTileSetDark = 7;
// A tile value of 255 asks for a tile back rather than a face; GetTile picks the blue or green
// back for it.
constexpr int kNoTile = 255;
// Keeps the low six bits of a tile value as its index, so tile 94 (64 + 30) draws the picture at
// index 30.
constexpr int kKindMask = 63;
constexpr int kRedFiveIndex[] = {251, 252, 253};  // characters, circles, bamboos
// Paired by suit with kRedFiveIndex: tile 4 shows index 251, 13 shows 252, and 22 shows 253, where
// LoadAll puts the "aka" pictures.
constexpr int kRedFiveTile[] = {4, 13, 22};
// LoadAll stores fuse_1bl at 255 and fuse_1gr at 254 in each tile set.
constexpr int kBlueBackIndex = 255;
constexpr int kGreenBackIndex = 254;

// The centre plate is blended onto the table picture with its top-left corner at (304, 304).
constexpr int kCentrePlateCorner = 304;
constexpr int kCentrePlateSet = 22;
// Set 22, index 0, sub 0 gives key 22 × 65536 = 1441792, where LoadAll puts center_plain.
constexpr uint32_t kCentrePlateKey = MakeImageKey(kCentrePlateSet, 0, 0);

// Suffixes indexed by sub. The call buttons use the first two, while the newbutton and result
// buttons use all three.
const char* const kButtonStates[] = {"-base", "-hover", "-press"};

// Pairs a file stem with its index for tables whose indices skip; for example, newbutton has no
// index 5.
struct NamedIndex {
    const char* name;
    int index;
};

// Counts pitch × height, so any row padding counts too. A plane without surface info or pixels
// counts 0.
uint64_t PlaneBytes(CFastPlane* plane) {
    const CSurfaceInfo* info = plane->GetSurfaceInfo();
    if (info == nullptr || info->GetPixels() == nullptr) return 0;
    return static_cast<uint64_t>(info->GetPitch()) * static_cast<uint64_t>(info->GetHeight());
}

// Path("misc", "dora") gives "image\misc\dora.psd"; the separators are backslashes.
std::string Path(const std::string& folder, const std::string& name) {
    return "image\\" + folder + "\\" + name + ".psd";
}

// Decodes the picture file into the plane, with its alpha; a missing or undecodable picture,
// or one whose decoding was called off, leaves it empty. Safe on any thread: the plane is its
// caller's alone.
void DecodePicture(CFastPlane& plane, const std::string& path) {
    plane.SetSystemMemory(true);
    plane.SetAlphaWanted(true);
    // A non-zero result from Load is taken as failure.
    if (plane.Load(path) != 0) {
        // A picture that failed part way may have left a cleared surface of its size.
        plane.Release();
    }
}

// The table picture carries the plain centre plate.
void ComposeCentrePlate(CFastPlane* table, CFastPlane* centre) {
    // The table is the destination: the centre plane is alpha-blended onto it in place.
    BlitPlaneAt(table, centre, BlitEffect::AlphaBlend, kCentrePlateCorner, kCentrePlateCorner);
}

}  // namespace

CImageManager::CImageManager() {
    g_current = this;
}

// The planes are raw pointers owned by the entries; each Pending is freed with its map entry by
// clear.
CImageManager::~CImageManager() {
    if (g_current == this) g_current = nullptr;
    for (auto& [key, entry] : m_images) delete entry.plane;
    m_images.clear();
}

CImageManager* CImageManager::Current() {
    return g_current;
}

// operator[] inserts a default entry with a null plane for an unknown key. That is why an unloaded
// key returns null and still adds one to GetCount.
CFastPlane* CImageManager::Get(int set, int index, int sub) {
    Entry& entry = m_images[MakeImageKey(set, index, sub)];
    if (entry.pending) {
        // Taken out first: a build step asks for other pictures, never for its own.
        std::unique_ptr<Pending> work = std::move(entry.pending);
        // When Realize reports a called-off run, the work goes back into the entry so the next Get
        // tries again. On success pending stays null and later calls only return the plane.
        if (!Realize(entry.plane, *work)) entry.pending = std::move(work);
    }
    return entry.plane;
}

// Entries that Get created for unknown keys have no pending and are not counted.
size_t CImageManager::GetPendingCount() const {
    size_t count = 0;
    for (const auto& [key, entry] : m_images) count += entry.pending ? 1 : 0;
    return count;
}

// Balloons and markers have empty paths and are left out. The table keeps its path and is listed.
// The order follows the hash table.
std::vector<std::string> CImageManager::GetPendingPaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, entry] : m_images) {
        if (entry.pending && !entry.pending->path.empty()) paths.push_back(entry.pending->path);
    }
    return paths;
}

// Only balloons and markers report a size. For example, balloon 1 is 192 × 96, which at four bytes
// per ARGB8888 pixel is 73728 bytes.
uint64_t CImageManager::GetPendingBuiltBytes() const {
    uint64_t bytes = 0;
    for (const auto& [key, entry] : m_images) {
        int width = 0, height = 0;
        if (entry.pending && BuiltSize(entry.pending->build, entry.pending->size, width, height)) {
            bytes += PictureBytes(width, height);
        }
    }
    return bytes;
}

// Widened to 64 bits before multiplying, so large sizes do not overflow int.
uint64_t CImageManager::PictureBytes(int width, int height) {
    return static_cast<uint64_t>(BytesPerPixelOf(ARGB8888)) * static_cast<uint64_t>(width) *
           static_cast<uint64_t>(height);
}

// Balloons 0, 1 and 2 are 128×64, 192×96 and 256×128, and markers 0 and 1 are 24 and 32 square.
// TABLE and NONE return false and leave width and height untouched.
bool CImageManager::BuiltSize(Build build, int size, int& width, int& height) {
    switch (build) {
        case Build::BALLOON:
            width = 128 + 64 * size;
            height = 64 + 32 * size;
            return true;
        case Build::MARKER:
            width = height = 24 + 8 * size;
            return true;
        case Build::TABLE:
        case Build::NONE:
            break;
    }
    return false;
}

void CImageManager::QueuePrewarm(CSpareBuilder& builder, std::initializer_list<int> sets) {
    for (const int set : sets) {
        std::vector<uint32_t> keys;
        // key >> 16 is the set, since index and sub both stay below 256. If the key was already in
        // m_prewarming, insert's second is false, so a repeated call queues nothing twice.
        for (const auto& [key, entry] : m_images) {
            // Balloons and markers are built from nothing or from another picture of the
            // store: Get builds them.
            if (entry.pending && static_cast<int>(key >> 16) == set &&
                (entry.pending->build == Build::NONE || entry.pending->build == Build::TABLE) &&
                m_prewarming.insert(key).second) {
                keys.push_back(key);
            }
        }
        // Sorted so each set is queued in key order rather than hash order.
        std::sort(keys.begin(), keys.end());
        for (const uint32_t key : keys) {
            // Read here, before queuing: the task copies the path, so the builder never touches
            // the map.
            const Pending& pending = *m_images[key].pending;
            // The table brings its centre plate, which the builder draws on it.
            const std::string centrePath =
                pending.build == Build::TABLE ? PathOf(kCentrePlateKey) : std::string();
            // The task decodes into planes of its own, held by shared_ptr so the closure it
            // returns can still hold them after the task ends.
            builder.Queue([this, key, path = pending.path, centrePath]() -> CSpareBuilder::Take {
                const auto picture = std::make_shared<CFastPlane>();
                const auto centre = std::make_shared<CFastPlane>();
                DecodePicture(*picture, path);
                if (!centrePath.empty()) {
                    DecodePicture(*centre, centrePath);
                    ComposeCentrePlate(picture.get(), centre.get());
                }
                // A decoding called off brought nothing: the picture waits for its first use
                // (the run is about to end).
                if (platform::IsWorkCalledOff()) return CSpareBuilder::Take();
                // Run when the loop takes the builder's result. The centre plate decoded alongside
                // the table is also offered to key (22, 0, 0), which takes it only if that key is
                // still waiting.
                return [this, key, picture, centre, centrePath] {
                    m_prewarming.erase(key);
                    TakePrewarmed(key, *picture);
                    if (!centrePath.empty()) TakePrewarmed(kCentrePlateKey, *centre);
                };
            });
        }
    }
}

// The pending work is moved into a local and freed on return, which marks the plane ready. If Get
// already made the plane, nothing changes and the decoded copy is dropped with its shared_ptr.
void CImageManager::TakePrewarmed(uint32_t key, CFastPlane& decoded) {
    const auto found = m_images.find(key);
    if (found == m_images.end() || !found->second.pending) return;
    const std::unique_ptr<Pending> pending = std::move(found->second.pending);
    // The decoded picture goes into the stored plane, and the plane is then counted against the
    // cap like any other.
    found->second.plane->TakePicture(decoded);
    Admit(found->second.plane, pending->path);
}

// An unknown key gives an empty string, as does an entry that Get created with a null plane.
std::string CImageManager::PathOf(uint32_t key) const {
    const auto found = m_images.find(key);
    if (found == m_images.end()) return std::string();
    if (found->second.pending) return found->second.pending->path;
    return found->second.plane != nullptr ? found->second.plane->GetFileName() : std::string();
}

// The plane is decoded first if there is a path. For a TABLE, BuiltSize returns false and the
// sizes stay 0, but they are not used.
bool CImageManager::Realize(CFastPlane* plane, const Pending& pending) {
    constexpr uint32_t kMarkerInner = 0xFF0000;
    constexpr uint32_t kMarkerOuter = 0x404040;
    if (!pending.path.empty()) DecodePicture(*plane, pending.path);
    int width = 0, height = 0;
    BuiltSize(pending.build, pending.size, width, height);
    switch (pending.build) {
        case Build::BALLOON:
            // Draws from the balloon base at (14, 9, 0); this Get may decode that picture first.
            BuildARGBPlaneA(plane, Get(14, 9, 0), width, height);
            break;
        case Build::MARKER:
            BuildARGBPlaneB(plane, width, height, kMarkerInner, kMarkerOuter);
            break;
        case Build::TABLE:
            // Also goes through Get, so the plain centre plate is decoded here if it was still
            // waiting.
            ComposeCentrePlate(plane, Get(kCentrePlateSet, 0, 0));
            break;
        case Build::NONE:
            break;
    }
    // Checked after the build step, so a call-off during the decode or the drawing empties the
    // plane and counts nothing.
    if (platform::IsWorkCalledOff()) {
        plane->Release();
        return false;
    }
    Admit(plane, pending.path);
    return true;
}

void CImageManager::Admit(CFastPlane* plane, const std::string& path) {
    // The cap is 256 MiB, and the logged figure is kMaxHeldBytes >> 20, which is 256. A refused
    // plane is logged with its path and released.
    if (m_heldBytes + PlaneBytes(plane) > kMaxHeldBytes) {
        ErrorOut("CImageManager::Getで%sを読み込みませんでした（画像の合計が%lluMBを超えます）",
                 path.c_str(), static_cast<unsigned long long>(kMaxHeldBytes >> 20));
        plane->Release();
    }
    m_heldBytes += PlaneBytes(plane);
}

CFastPlane* CImageManager::GetTile(int tile, uint8_t small, uint8_t dark, uint8_t blueBack) {
    // small wins over dark: with both set, the tile comes from set 5.
    const int set = small != 0 ? kTileSetSmall : dark != 0 ? kTileSetDark : kTileSetMiddle;
    int index = tile & kKindMask;
    // Tile 255 in the small set with blueBack 0 becomes Get(5, 254).
    if (tile == kNoTile) index = blueBack != 0 ? kBlueBackIndex : kGreenBackIndex;
    // This runs after masking and so overrides it. It compares the raw value, so tile 13 gives 252
    // but tile 77 (13 + 64) gives index 13.
    for (int suit = 0; suit < 3; ++suit) {
        if (tile == kRedFiveTile[suit]) index = kRedFiveIndex[suit];
    }
    return Get(set, index, 0);
}

// AddBuilt makes the plane and an empty-path Pending, and the path is then filled in through a
// second lookup of the same key.
void CImageManager::Load(const std::string& path, int set, int index, int sub) {
    AddBuilt(set, index, sub, Build::NONE, 0);
    m_images[MakeImageKey(set, index, sub)].pending->path = path;
}

// The plane gets the same system-memory and alpha settings that DecodePicture sets before a load.
void CImageManager::AddBuilt(int set, int index, int sub, Build build, int size) {
    CFastPlane* plane = new CFastPlane;
    plane->SetSystemMemory(true);
    plane->SetAlphaWanted(true);
    Entry& entry = m_images[MakeImageKey(set, index, sub)];
    entry.plane = plane;
    entry.pending = std::make_unique<Pending>(Pending{std::string(), build, size});
}

void CImageManager::ForEach(const std::function<void(uint32_t, CFastPlane*)>& visit) {
    // The keys first: a build step may add an entry, which would move the table under a walk.
    std::vector<uint32_t> keys;
    keys.reserve(m_images.size());
    for (const auto& [key, entry] : m_images) keys.push_back(key);
    // Sorted keys visit in order of set, then sub, then index.
    std::sort(keys.begin(), keys.end());
    for (const uint32_t key : keys) {
        // Key 0x0D0102 unpacks to set 13, sub 1, index 2. Each Get makes a waiting plane, so a
        // full walk decodes the whole store.
        visit(key, Get(static_cast<int>(key >> 16), static_cast<int>(key & 0xFF),
                       static_cast<int>(key >> 8 & 0xFF)));
    }
}

// Only registers entries; nothing is decoded here. ComposeTable has to follow the load of (4, 0,
// 0), because it only changes an entry that already exists.
void CImageManager::LoadAll() {
    Load(Path("title", "titleprototype"), 0, 0, 0);
    Load(Path("title", "logo"), 1, 0, 0);
    Load(Path("widget", "banner_tobi-rek_s"), 2, 0, 0);
    Load(Path("widget", "banner_tobi-rek_l"), 3, 0, 0);
    // dan_1 through dan_6 go to set 45, indices 0 to 5.
    for (int n = 1; n <= 6; ++n) Load(Path("widget", "dan_" + std::to_string(n)), 45, n - 1, 0);
    Load(Path("widget", "sign_tobirek"), 46, 0, 0);
    Load(Path("misc", "taku"), 4, 0, 0);
    Load(Path("widget", "mw-big"), 4, 1, 0);
    Load(Path("widget", "mw_result"), 4, 2, 0);

    const struct {
        int set;
        const char* folder;
    } tileSets[] = {{5, "smallpainew"}, {6, "middlepainew"}, {7, "middlepaidark"}};
    const char* const suits[] = {"wan", "pin", "sou"};
    const char* const honours[] = {"ton", "nan", "sha", "pei", "haku", "hatsu", "chun"};
    // Suited tiles go to index suit × 9 + digit − 1, so "03_pin" lands at 11. The honours take 27
    // to 33.
    for (const auto& tiles : tileSets) {
        for (int suit = 0; suit < 3; ++suit) {
            for (int digit = 1; digit <= 9; ++digit) {
                // The leading "0" gives two-digit stems such as "05_sou".
                std::string name = "0";
                name.append(std::to_string(digit)).append("_").append(suits[suit]);
                Load(Path(tiles.folder, name), tiles.set, suit * 9 + digit - 1, 0);
            }
        }
        for (int i = 0; i < 7; ++i) Load(Path(tiles.folder, honours[i]), tiles.set, 27 + i, 0);
        Load(Path(tiles.folder, "05_wan_aka"), tiles.set, 251, 0);
        Load(Path(tiles.folder, "05_pin_aka"), tiles.set, 252, 0);
        Load(Path(tiles.folder, "05_sou_aka"), tiles.set, 253, 0);
        Load(Path(tiles.folder, "fuse_1bl"), tiles.set, 255, 0);
        Load(Path(tiles.folder, "fuse_1gr"), tiles.set, 254, 0);
    }

    Load(Path("smallpainew", "tehai_1bl"), 8, 0, 0);
    Load(Path("smallpainew", "tehai_1gr"), 8, 1, 0);
    Load(Path("smallpainew", "cast_shadow"), 10, 0, 0);
    // fuse3040 pictures use sub for the number: the blue ones go to (9, 0, 0..4) and the green
    // ones to (9, 1, 0..4).
    for (int n = 1; n <= 5; ++n) {
        Load(Path("smallpainew", "fuse3040_" + std::to_string(n) + "bl"), 9, 0, n - 1);
    }
    for (int n = 1; n <= 5; ++n) {
        Load(Path("smallpainew", "fuse3040_" + std::to_string(n) + "gr"), 9, 1, n - 1);
    }
    Load(Path("miscnew", "smallpai_cover"), 11, 0, 0);

    const char* const callButtons[] = {"chi",   "pon", "kan",    "reach",  "ron",
                                       "tsumo", "99",  "cancel", "nakazu", "agarazu"};
    // Call buttons have only base and hover pictures (subs 0 and 1); button i sits at index i.
    for (int sub = 0; sub < 2; ++sub) {
        for (int i = 0; i < 10; ++i) {
            Load(Path("nakibutton",
                      std::string("nakibutton_") + callButtons[i] + kButtonStates[sub]),
                 13, i, sub);
        }
    }

    // The base that each BALLOON build draws from. The built balloons take indices 0 to 2 of the
    // same set.
    Load(Path("baloon", "bln_base_under"), 14, 9, 0);
    LoadBuiltBalloons();
    for (int n = 0; n <= 2; ++n) Load(Path("misc", "naki" + std::to_string(n)), 15, n, 0);
    Load(Path("misc", "dora"), 16, 0, 0);
    // dora sits at index 0, and dora2 to dora5 at indices 1 to 4.
    for (int n = 2; n <= 5; ++n) Load(Path("misc", "dora" + std::to_string(n)), 16, n - 1, 0);
    Load(Path("medalbelt", "medal_01"), 19, 0, 0);
    Load(Path("medalbelt", "medal_02"), 19, 1, 0);
    Load(Path("medalbelt", "chanp_belt"), 20, 0, 0);
    Load(Path("misc", "chicha_mark_ton"), 21, 0, 0);
    Load(Path("misc", "chicha_mark_nan"), 21, 1, 0);
    // The plain centre plate, kCentrePlateKey, which is drawn onto the table.
    Load(Path("center", "center_plain"), 22, 0, 0);
    Load(Path("center", "center_normal"), 22, 1, 0);
    for (int n = 0; n <= 3; ++n) Load(Path("center", "center_light" + std::to_string(n)), 22, 2, n);
    Load(Path("center", "center_kaze_tonnomi"), 23, 0, 0);
    Load(Path("center", "center_kaze"), 23, 1, 0);
    for (int n = 0; n <= 3; ++n) Load(Path("center", "center_kaze" + std::to_string(n)), 23, 2, n);

    const struct {
        int set;
        const char* name;
    } dice[] = {{24, "dicemini"}, {25, "dice"}};
    const char* const diceColours[] = {"white", "red"};
    // The colour is the index and the face is the sub (1 to 6), so "dicered4" lands at (25, 1, 4)
    // and sub 0 stays unused.
    for (const auto& die : dice) {
        for (int colour = 0; colour < 2; ++colour) {
            for (int digit = 1; digit <= 6; ++digit) {
                Load(Path("misc",
                          std::string(die.name) + diceColours[colour] + std::to_string(digit)),
                     die.set, colour, digit);
            }
        }
    }

    Load(Path("misc", "desital_hyouji_tenbou"), 26, 0, 0);
    const char* const sticks[] = {"100_ten", "1000_ten", "5000_ten", "10000_ten"};
    for (int i = 0; i < 4; ++i) Load(Path("misc", sticks[i]), 27, i, 0);
    const char* const wants[] = {"wantselect_sekigime", "wantselect_chicha", "wantselect_wareme"};
    for (int i = 0; i < 3; ++i) Load(Path("infoplate", wants[i]), 28, i, 0);
    const char* const ways[] = {"selectway_simple", "selectway_h", "selectway_v"};
    for (int i = 0; i < 3; ++i) Load(Path("infoplate", ways[i]), 29, i, 0);
    Load(Path("widget", "mw_v2"), 30, 0, 0);
    Load(Path("miscnew", "timer_normal"), 31, 0, 0);
    Load(Path("miscnew", "timer_mochi"), 32, 0, 0);

    // clang-format off
    const NamedIndex buttons[] = {
        {"help", 0}, {"rule", 1}, {"control", 2}, {"out", 3}, {"finish", 4}, {"auto_off", 6},
        {"auto_on", 7}, {"naki", 8},
        {"naki_on", 9}, {"naki_off", 10}, {"ripai_off", 11}, {"ripai_on", 12},
        {"nakiset_off", 13}, {"nakiset_on", 14}, {"corner_minimum", 15}, {"corner_close", 16},
        {"btn_to_qzj", 17}, {"btn_to_qz", 18},
    };
    // clang-format on
    for (int sub = 0; sub < 3; ++sub) {
        for (const NamedIndex& button : buttons) {
            Load(Path("newbutton", std::string(button.name) + kButtonStates[sub]), 34, button.index,
                 sub);
        }
    }
    for (int sub = 0; sub < 3; ++sub) {
        Load(Path("resultbutton", std::string("result_next") + kButtonStates[sub]), 35, 0, sub);
    }
    Load(Path("title", "userinfo"), 36, 0, 0);
    // Markers take (37, 0) and (37, 1), next to buttonenable_left at (37, 2).
    LoadBuiltMarkers();
    Load(Path("miscnew", "buttonenable_left"), 37, 2, 0);
    Load(Path("miscnew", "nextok"), 38, 0, 0);
    Load(Path("miscnew", "plate_tsumo"), 39, 0, 0);
    Load(Path("miscnew", "plate_ron"), 39, 1, 0);
    Load(Path("miscnew", "plate_furikomi"), 39, 2, 0);
    Load(Path("miscnew", "thinking"), 40, 0, 0);
    Load(Path("miscnew", "nakithrough"), 41, 0, 0);
    Load(Path("miscnew", "nakithrougharrow"), 41, 1, 0);
    Load(Path("miscnew", "hata_plus"), 42, 0, 0);
    Load(Path("miscnew", "hata_minus"), 42, 1, 0);
    for (int n = 0; n <= 5; ++n) Load(Path("miscnew", "hata" + std::to_string(n)), 43, n, 0);
    Load(Path("widget", "infowindow"), 44, 0, 0);

    // The drill's pictures; some names are Japanese (Shift-JIS in the archive).
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string stem = "button_" + std::to_string(digit);
        // Digit d takes indices 3d to 3d + 2; digit 9 ends at 29, so the named drill pictures
        // start at 30.
        Load(Path("qzs", stem), 47, 3 * digit, 0);
        Load(Path("qzs", stem + "_b"), 47, 3 * digit + 1, 0);
        Load(Path("qzs", stem + "_c"), 47, 3 * digit + 2, 0);
    }
    // clang-format off
    const NamedIndex drill[] = {
        {"button_clear", 30}, {"button_clear_b", 31}, {"button_clear_c", 32}, {"button_ok", 33},
        {"button_ok_b", 34}, {"button_ok_c_b", 35}, {"plate", 36}, {"あがり状況", 37},
        {"正解", 38}, {"不正解", 39}, {"設問部分", 40}, {"result_info", 41}, {"time_plate", 42},
    };
    // clang-format on
    for (const NamedIndex& picture : drill)
        Load(Path("qzs", SjisText(picture.name)), 47, picture.index, 0);
    // The taku picture registered at (4, 0, 0) becomes the TABLE build.
    ComposeTable();
    Load(Path("widget", "background_welcome"), 48, 0, 0);
}

void CImageManager::LoadBuiltBalloons() {
    // The loop counter doubles as the size, so balloon i is built at size i.
    for (int i = 0; i < 3; ++i) AddBuilt(14, i, 0, Build::BALLOON, i);
}

void CImageManager::LoadBuiltMarkers() {
    for (int i = 0; i < 2; ++i) AddBuilt(37, i, 0, Build::MARKER, i);
}

// Only an entry that is still waiting is changed, so once taku has been decoded this has no
// effect.
void CImageManager::ComposeTable() {
    const auto table = m_images.find(MakeImageKey(4, 0, 0));
    if (table != m_images.end() && table->second.pending)
        table->second.pending->build = Build::TABLE;
}
