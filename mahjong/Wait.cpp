#include "mahjong/Wait.h"

#include "mahjong/Scoring.h"

namespace {

bool Starts(uint64_t sequenceStarts, int kind) {
    return kind >= 0 && kind < TILE_KIND_COUNT && (sequenceStarts >> kind & 1) != 0;
}

}  // namespace

const char* WaitKindName(int machi) {
    switch (machi) {
        case WAIT_TANKI: return "\x92\x50\x8b\x52";          // 単騎
        case WAIT_SHANPON: return "\x83\x56\x83\x83\x83\x7b";  // シャボ
        case WAIT_RYANMEN: return "\x97\xbc\x96\xca";        // 両面
        case WAIT_PENCHAN: return "\x95\xd3\x92\xa3";        // 辺張
        case WAIT_KANCHAN: return "\x9b\xc6\x92\xa3";        // 嵌張
        default: return "\x96\xa2\x92\xe8\x8b\x60";          // 未定義
    }
}

int WaitKindOf(int pairKind, int winKind, uint64_t sequenceStarts) {
    int n = NumberOf(winKind);
    if (winKind == pairKind) return WAIT_TANKI;
    if (n >= 1 && Starts(sequenceStarts, winKind - 1)) return WAIT_KANCHAN;
    if (n == 2 && Starts(sequenceStarts, winKind - 2)) return WAIT_PENCHAN;
    if (n == 6 && Starts(sequenceStarts, winKind)) return WAIT_PENCHAN;
    if (n >= 2 && Starts(sequenceStarts, winKind - 2)) return WAIT_RYANMEN;
    if (Starts(sequenceStarts, winKind)) return WAIT_RYANMEN;
    return WAIT_SHANPON;
}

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
    return NO_TILE;
}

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

void FixWaitAndTiles(CHandResult& result, std::span<const Tile> concealedTiles,
                     [[maybe_unused]] std::span<const CMentsu> melds, Tile winTile,
                     bool pairNonValue) {
    // The declared melds already sit in their slots, copied by the reading.
    TileList remaining;
    for (Tile tile : concealedTiles) {
        if (tile != NO_TILE && remaining.count < TileList::CAPACITY) {
            remaining.tiles[remaining.count++] = tile;
        }
    }
    int concealedCount = remaining.count;
    RemoveTile(winTile, remaining);
    int k = KindOf(winTile);
    int meldSlots = (concealedCount - 2) / 3;
    if (meldSlots > 4) meldSlots = 4;
    bool placed = false;
    for (int i = 0; i < meldSlots; ++i) {
        CMentsu& meld = result.mentsu[i];
        if (meld.typ == SHUNTSU) {
            int s = meld.min;
            Tile a, b, c;
            bool end = result.machi == WAIT_RYANMEN || result.machi == WAIT_PENCHAN;
            if (!placed && end && k == s) {
                a = winTile;
                b = TakeTileOfKind(s + 1, remaining);
                c = TakeTileOfKind(s + 2, remaining);
                placed = true;
            } else if (!placed && end && k == s + 2) {
                a = winTile;
                b = TakeTileOfKind(s, remaining);
                c = TakeTileOfKind(s + 1, remaining);
                placed = true;
            } else if (!placed && result.machi == WAIT_KANCHAN && k == s + 1) {
                a = winTile;
                b = TakeTileOfKind(s, remaining);
                c = TakeTileOfKind(s + 2, remaining);
                placed = true;
            } else {
                a = TakeTileOfKind(s, remaining);
                b = TakeTileOfKind(s + 1, remaining);
                c = TakeTileOfKind(s + 2, remaining);
            }
            meld.Set(a, b, c, NO_TILE, MELD_FROM_OWN);
        } else if (meld.typ == KOUTSU) {
            int t = meld.min;
            Tile a, b, c;
            if (!placed && result.machi == WAIT_SHANPON && k == t) {
                a = winTile;
                placed = true;
            } else {
                a = TakeTileOfKind(t, remaining);
            }
            b = TakeTileOfKind(t, remaining);
            c = TakeTileOfKind(t, remaining);
            meld.Set(a, b, c, NO_TILE, MELD_FROM_OWN);
        } else {
            result.ComputeScore();
            return;
        }
    }
    CMentsu& pair = result.mentsu[4];
    if (result.machi != WAIT_TANKI) {
        Tile first = remaining.count > 0 ? remaining.tiles[0] : NO_TILE;
        Tile last = remaining.count > 0 ? remaining.tiles[remaining.count - 1] : NO_TILE;
        pair.Set(first, last, NO_TILE, NO_TILE, MELD_FROM_OWN);
    } else {
        Tile other = remaining.count > 0 ? remaining.tiles[0] : NO_TILE;
        pair.Set(winTile, other, NO_TILE, NO_TILE, MELD_FROM_OWN);
        pair.fu = pairNonValue ? 0 : 2;
    }
    if (!result.i_tsm && result.machi == WAIT_SHANPON) {
        for (int slot = 0; slot < 4; ++slot) {
            CMentsu& meld = result.mentsu[slot];
            if (meld.typ == KOUTSU && meld.min == k) {
                meld.frm = MELD_FROM_WINNING_DISCARD;
                meld.fu = IsTerminalOrHonour(k) ? 4 : 2;
                break;
            }
        }
    }
    result.ComputeScore();
}
