/*
 * Works out the wait of a decoded winning hand, then rebuilds its concealed melds and pair from
 * the actual tile values. WaitKindOf picks the wait from the pair kind, the winning kind and a
 * bitmask of sequence starts. FixWaitAndTiles reads that wait from result.machi to decide which
 * meld or the pair receives the winning tile. It hands out the other tiles through a per-kind
 * bucket so no tile value is used twice, then marks an open shanpon triplet through
 * OpenShanponRonTriplet and recomputes the score. TakeTileOfKind and RemoveTile are order-keeping
 * removals from a TileList.
 */
#include "mahjong/Wait.h"

#include "mahjong/Scoring.h"

namespace {

// The kind is bounds-checked before the shift, so a kind below 0 or from 34 up reads as no
// sequence.
bool Starts(uint64_t sequenceStarts, int kind) {
    return kind >= 0 && kind < kTileKindCount && (sequenceStarts >> kind & 1) != 0;
}

}  // namespace

// Values 0..4 get their own name; WAIT_UNDEFINED and any other value share the default.
const char* WaitKindName(int machi) {
    switch (machi) {
        case WAIT_TANKI:
            return "\x92\x50\x8b\x52";  // 単騎
        case WAIT_SHANPON:
            return "\x83\x56\x83\x83\x83\x7b";  // シャボ
        case WAIT_RYANMEN:
            return "\x97\xbc\x96\xca";  // 両面
        case WAIT_PENCHAN:
            return "\x95\xd3\x92\xa3";  // 辺張
        case WAIT_KANCHAN:
            return "\x9b\xc6\x92\xa3";  // 嵌張
        default:
            return "\x96\xa2\x92\xe8\x8b\x60";  // 未定義
    }
}

// Checks run in a fixed order and the first match wins. n is the 0-based number, and the n >= 1
// and n >= 2 guards keep winKind - 1 and winKind - 2 inside the same suit: for the 1 of circles
// (kind 9, n 0), kind 8 (the 9 of characters) is never looked at. Example: winKind 4 (the 5 of
// characters) with a sequence at 3 gives kanchan; with one at 2 or at 4 instead, it gives ryanmen.
int WaitKindOf(int pairKind, int winKind, uint64_t sequenceStarts) {
    int n = NumberOf(winKind);
    if (winKind == pairKind) return WAIT_TANKI;
    if (n >= 1 && Starts(sequenceStarts, winKind - 1)) return WAIT_KANCHAN;
    // The 3 (n 2) completing 1-2-3 and, on the next line, the 7 (n 6) completing 7-8-9 are
    // penchan; they are tested before the general ryanmen checks, which would otherwise claim
    // them.
    if (n == 2 && Starts(sequenceStarts, winKind - 2)) return WAIT_PENCHAN;
    if (n == 6 && Starts(sequenceStarts, winKind)) return WAIT_PENCHAN;
    if (n >= 2 && Starts(sequenceStarts, winKind - 2)) return WAIT_RYANMEN;
    if (Starts(sequenceStarts, winKind)) return WAIT_RYANMEN;
    return WAIT_SHANPON;
}

// Only the first triplet of the winning kind in slots 0..3 changes, and nothing changes when i_tsm
// is set or the wait is not shanpon. Example: winning on the 2 of circles gives 2 fu, on a wind 4
// fu.
void OpenShanponRonTriplet(CHandResult& result, int winKind) {
    if (result.i_tsm || result.machi != WAIT_SHANPON) return;
    for (int slot = 0; slot < 4; ++slot) {
        CMentsu& meld = result.mentsu[slot];
        if (meld.typ == KOUTSU && meld.min == winKind) {
            meld.frm = MELD_FROM_WINNING_DISCARD;
            meld.fu = IsTerminalOrHonour(winKind) ? 4 : 2;
            return;
        }
    }
}

// Later entries shift down one place so the list keeps its order; the first match by kind is
// taken, whatever its copy.
Tile TakeTileOfKind(int kind, TileList& list) {
    for (int i = 0; i < list.count; ++i) {
        if (KindOf(list.tiles[i]) == kind) {
            Tile tile = list.tiles[i];
            for (int j = i + 1; j < list.count; ++j) {
                list.tiles[j - 1] = list.tiles[j];
            }
            --list.count;
            return tile;
        }
    }
    return kNoTile;
}

// The whole value is compared, copy bits included, so another copy of the same kind is not
// removed.
bool RemoveTile(Tile tile, TileList& list) {
    for (int i = 0; i < list.count; ++i) {
        if (list.tiles[i] == tile) {
            for (int j = i + 1; j < list.count; ++j) {
                list.tiles[j - 1] = list.tiles[j];
            }
            --list.count;
            return true;
        }
    }
    return false;
}

namespace {

// The concealed tiles grouped by kind in list order; each place is handed out once.
class CTileBuckets {
public:
    // Each kept tile goes to m_tiles in list order and its index to m_places of its kind. Entries
    // of kNoTile or of kinds 34 and up are skipped, and nothing is kept past 18 tiles. A fifth
    // tile of one kind is kept in m_tiles but gets no place, so Take and Remove never hand it out
    // while Rest still reports it.
    explicit CTileBuckets(std::span<const Tile> tiles) {
        for (Tile tile : tiles) {
            if (tile == kNoTile || m_count == kCapacity || !IsDealtKind(KindOf(tile))) continue;
            int kind = KindOf(tile);
            if (m_size[kind] < 4) {
                m_places[kind][m_size[kind]++] = static_cast<uint8_t>(m_count);
            }
            m_tiles[m_count++] = tile;
        }
    }
    int Count() const { return m_count; }
    // Hands out the first place that holds exactly this tile value.
    void Remove(Tile tile) {
        int kind = KindOf(tile);
        if (!IsDealtKind(kind)) return;
        // Only places from m_next on are free. The found place moves to the front of that free
        // range, the free places before it shift back by one, and m_next steps past it. Handed-out
        // places therefore stay in the prefix before m_next, and Take keeps list order for the
        // rest. A value not present changes nothing.
        for (int i = m_next[kind]; i < m_size[kind]; ++i) {
            if (m_tiles[m_places[kind][i]] == tile) {
                m_taken[m_places[kind][i]] = true;
                for (int j = i; j > m_next[kind]; --j) m_places[kind][j] = m_places[kind][j - 1];
                ++m_next[kind];
                return;
            }
        }
    }
    // Hands out the earliest free place of the kind in list order, or kNoTile when the kind is
    // absent or used up.
    Tile Take(int kind) {
        if (!IsDealtKind(kind) || m_next[kind] == m_size[kind]) return kNoTile;
        int place = m_places[kind][m_next[kind]++];
        m_taken[place] = true;
        return m_tiles[place];
    }
    // The first and the last tile not handed out, in list order.
    void Rest(Tile& first, Tile& last) const {
        // Both stay kNoTile when every kept tile has been handed out; with one tile left, first
        // and last are that same tile.
        first = last = kNoTile;
        for (int i = 0; i < m_count; ++i) {
            if (m_taken[i]) continue;
            if (first == kNoTile) first = m_tiles[i];
            last = m_tiles[i];
        }
    }

private:
    static constexpr int kCapacity = 18;
    Tile m_tiles[kCapacity];
    bool m_taken[kCapacity] = {};
    int m_count = 0;
    // m_places[k][0..m_size[k]) are indexes into m_tiles; those before m_next[k] have been handed
    // out.
    uint8_t m_places[kTileKindCount][4];
    uint8_t m_size[kTileKindCount] = {};
    uint8_t m_next[kTileKindCount] = {};
};

}  // namespace

void FixWaitAndTiles(CHandResult& result, std::span<const Tile> concealedTiles,
                     [[maybe_unused]] std::span<const CMentsu> melds, Tile winTile,
                     bool pairNonValue) {
    // The declared melds already sit in their slots, copied by the reading.
    CTileBuckets remaining(concealedTiles);
    // The count is taken before the winning tile is withdrawn, so 14 concealed tiles give (14 - 2)
    // / 3 = 4 concealed melds and 11 give 3. Remove takes the exact winning value, so that copy
    // appears only where the wait puts it.
    int concealedCount = remaining.Count();
    remaining.Remove(winTile);
    int k = KindOf(winTile);
    int meldSlots = (concealedCount - 2) / 3;
    if (meldSlots > 4) meldSlots = 4;
    // placed lets only the first meld that fits the wait receive the winning tile; later melds of
    // the same shape take all three tiles from the buckets.
    bool placed = false;
    for (int i = 0; i < meldSlots; ++i) {
        CMentsu& meld = result.mentsu[i];
        if (meld.typ == SHUNTSU) {
            int s = meld.min;
            Tile a, b, c;
            // For ryanmen and penchan the winning tile is the low or high end of a sequence, and
            // for kanchan its middle. Example: a sequence starting at 3 with kanchan and winning
            // kind 4 gets winTile, then kinds 3 and 5.
            bool end = result.machi == WAIT_RYANMEN || result.machi == WAIT_PENCHAN;
            if (!placed && end && k == s) {
                a = winTile;
                b = remaining.Take(s + 1);
                c = remaining.Take(s + 2);
                placed = true;
            } else if (!placed && end && k == s + 2) {
                a = winTile;
                b = remaining.Take(s);
                c = remaining.Take(s + 1);
                placed = true;
            } else if (!placed && result.machi == WAIT_KANCHAN && k == s + 1) {
                a = winTile;
                b = remaining.Take(s);
                c = remaining.Take(s + 2);
                placed = true;
            } else {
                // A kind that has run out yields kNoTile from Take, and that value goes into the
                // meld as is.
                a = remaining.Take(s);
                b = remaining.Take(s + 1);
                c = remaining.Take(s + 2);
            }
            meld.Set(a, b, c, kNoTile, MELD_FROM_OWN);
        } else if (meld.typ == KOUTSU) {
            int t = meld.min;
            Tile a;
            if (!placed && result.machi == WAIT_SHANPON && k == t) {
                a = winTile;
                placed = true;
            } else {
                a = remaining.Take(t);
            }
            Tile b = remaining.Take(t);
            Tile c = remaining.Take(t);
            meld.Set(a, b, c, kNoTile, MELD_FROM_OWN);
        } else {
            // Any other meld type ends the rebuild at once: the score is recomputed, and the pair
            // and the shanpon check are skipped.
            result.ComputeScore();
            return;
        }
    }
    CMentsu& pair = result.mentsu[4];
    Tile first, last;
    // After four melds, 14 tiles minus the withdrawn winning tile leave 13 free. The melds take
    // 12, or 11 when one of them received the winning tile. So two tiles remain for a non-tanki
    // pair, and one (reported as both first and last) joins winTile for the tanki pair.
    remaining.Rest(first, last);
    if (result.machi != WAIT_TANKI) {
        pair.Set(first, last, kNoTile, kNoTile, MELD_FROM_OWN);
    } else {
        pair.Set(winTile, first, kNoTile, kNoTile, MELD_FROM_OWN);
        // pairNonValue gives the pair 0 fu, otherwise 2.
        pair.fu = pairNonValue ? 0 : 2;
    }
    // Runs after the melds are rebuilt because it changes the triplet's frm and fu in place;
    // ComputeScore then sees those values.
    OpenShanponRonTriplet(result, k);
    result.ComputeScore();
}
