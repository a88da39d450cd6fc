/*
 * Builds a meld from its tiles, choosing pair, three tiles or quad by which trailing tiles are
 * 255, and derives the smallest and largest kind, red-five count, concealment, called tile, fu and
 * display order. MakeKan turns an existing triplet into a quad in place, and the text helpers give
 * debug output.
 */
#include "mahjong/Mentsu.h"

#include <algorithm>

CMentsu::CMentsu(Tile a, Tile b, Tile c, Tile d, int from) {
    Set(a, b, c, d, from);
}

CMentsu::CMentsu(Tile a, Tile b, Tile c, int from) {
    Set(a, b, c, kNoTile, from);
}

CMentsu::CMentsu(Tile a, Tile b, int from) {
    Set(a, b, kNoTile, kNoTile, from);
}

void CMentsu::Set(Tile a, Tile b, Tile c, Tile d, int from) {
    frm = from;
    // The pair test comes first, so d is ignored whenever c is 255.
    if (c == kNoTile) {
        typ = TOITSU;
        ctt = {a, b, kNoTile, kNoTile};
        min = max = KindOf(a);
        red = IsRedFive(a) + IsRedFive(b);
        ivt = 1;
        fu = 0;
        tgt = kNoTile;
        return;
    }
    if (d == kNoTile) {
        red = IsRedFive(a) + IsRedFive(b) + IsRedFive(c);
        int ka = KindOf(a), kb = KindOf(b), kc = KindOf(c);
        min = std::min({ka, kb, kc});
        max = std::max({ka, kb, kc});
        // Only source 0 counts as concealed; a triplet completed by the winning discard (4) is
        // open and gets open fu.
        ivt = from == 0 ? 1 : 0;
        tgt = from != 0 ? a : kNoTile;
        // Equal smallest and largest kinds make a triplet; any other three tiles are taken as a
        // sequence with no fu.
        if (min == max) {
            typ = KOUTSU;
            bool outside = IsTerminalOrHonour(min);
            // A triplet is 4 fu concealed and 2 open, doubled for terminals and honours: a
            // concealed 9 triplet gives 8, an open 2 triplet gives 2.
            fu = from == 0 ? (outside ? 8 : 4) : (outside ? 4 : 2);
            // The called tile shows on the side where its discarder sits.
            switch (from) {
                case 1:
                    ctt = {b, c, a, kNoTile};
                    break;
                case 2:
                    ctt = {b, a, c, kNoTile};
                    break;
                case 0:
                case 3:
                case 4:
                    ctt = {a, b, c, kNoTile};
                    break;
                default:
                    break;
            }
        } else {
            typ = SHUNTSU;
            fu = 0;
            ctt = {a, b, c, kNoTile};
        }
        return;
    }
    typ = KANTSU;
    min = max = KindOf(a);
    // Four of a five always include the red one.
    red = IsFive(a) ? 1 : 0;
    ivt = 0;
    tgt = from != 0 ? a : kNoTile;
    bool outside = IsTerminalOrHonour(a);
    // Quad fu is four times triplet fu, from 32 for a concealed terminal quad down to 8 for an
    // open simple one.
    fu = from == 0 ? (outside ? 32 : 16) : (outside ? 16 : 8);
    switch (from) {
        case 1:
            ctt = {b, c, d, a};
            break;
        case 2:
            ctt = {b, a, c, d};
            break;
        case 3:
            ctt = {a, b, c, d};
            break;
        case 0:
        case -1:
            // A red five is kept off the ends of a concealed quad.
            if (IsRedFive(a)) {
                ctt = {b, a, c, d};
            } else if (IsRedFive(d)) {
                ctt = {a, b, d, c};
            } else {
                ctt = {a, b, c, d};
            }
            break;
        default:
            break;
    }
}

// For source 3 the added tile goes last; otherwise it goes first and the old last slot, 255 for a
// triplet, drops off. Multiplying fu by four keeps the quad rate: an open simple triplet's 2
// becomes 8. tgt, frm and ivt are left as they were.
void CMentsu::MakeKan(Tile tile) {
    typ = KANTSU;
    if (frm == 3) {
        ctt[3] = tile;
    } else {
        ctt = {tile, ctt[0], ctt[1], ctt[2]};
    }
    fu *= 4;
    if (IsFive(tile)) {
        red = 1;
    }
}

const char* MeldKindName(int kind) {
    switch (kind) {
        case SHUNTSU:
            return "SHUNTSU";
        case KOUTSU:
            return "KOUTSU";
        case KANTSU:
            return "KANTSU";
        case TOITSU:
            return "TOITSU";
        default:
            return "UNKNOWN";
    }
}

std::string& MeldText(std::string& text, const CMentsu& meld) {
    text.append("{");
    TileName(text, meld.min);
    text.append("..");
    TileName(text, meld.max);
    text.append(",");
    TileText(text, meld.tgt);
    text.append("-").append(IntToText(meld.frm)).append(",");
    text.append(MeldKindName(meld.typ)).append("}");
    return text;
}
