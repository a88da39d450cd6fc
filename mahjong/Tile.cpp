/*
 * Turns tile kinds and tiles into display text and counts tile arrays by kind and suit. Names come
 * from a per-kind string table. TileText appends a name, a copy letter and a red-five marker, and
 * the integer helpers format numbers with snprintf.
 */
#include "mahjong/Tile.h"

#include <cstdio>

const char* const TileNameTable[kTableKindCount] = {
    "\x88\xea", "\x93\xf1", "\x8e\x4f", "\x8e\x6c", "\x8c\xdc",  // 一 二 三 四 五
    "\x98\x5a", "\x8e\xb5", "\x94\xaa", "\x8b\xe3",              // 六 七 八 九
    "\x87\x40", "\x87\x41", "\x87\x42", "\x87\x43", "\x87\x44",  // ① ② ③ ④ ⑤
    "\x87\x45", "\x87\x46", "\x87\x47", "\x87\x48",              // ⑥ ⑦ ⑧ ⑨
    "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53", "\x82\x54",  // １ ２ ３ ４ ５
    "\x82\x55", "\x82\x56", "\x82\x57", "\x82\x58",              // ６ ７ ８ ９
    "\x93\x8c", "\x93\xec", "\x90\xbc", "\x96\x6b",              // 東 南 西 北
    "\x94\x92", "\xe1\xa2", "\x92\x86",                          // 白 發 中
    "\x8f\x74", "\x89\xc4", "\x8f\x48", "\x93\x7e",              // 春 夏 秋 冬
};

namespace {
const char* const kFullWidthX = "\x82\x98";  // ｘ
}

const char* TileNameText(int kindOrTile) {
    // Only the low six bits select the kind; kinds outside the table give empty text.
    int kind = kindOrTile & 63;
    return IsTableKind(kind) ? TileNameTable[kind] : "";
}

std::string& TileName(std::string& text, int kind) {
    if (kind == kNoTile) {
        return text.append(kFullWidthX);
    }
    return text.append(TileNameText(kind));
}

std::string& TileText(std::string& text, Tile tile) {
    if (tile == kNoTile) {
        return text.append(kFullWidthX).append("..");
    }
    text.append(TileNameText(tile));
    // The copy letter is 'a' plus the copy's low two bits (copy 2 gives 'c'), followed by '@' for
    // a red five or '.' otherwise; kNoTile gets ".." so its suffix has the same length.
    text.push_back(static_cast<char>('a' + (CopyOf(tile) & 3)));
    text.push_back(IsRedFive(tile) ? '@' : '.');
    return text;
}

std::string IntToText(int value) {
    char buffer[16];
    // Negative values are printed signed and others unsigned; both fit the 16-byte buffer.
    if (value < 0) {
        std::snprintf(buffer, sizeof buffer, "%d", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(value));
    }
    return buffer;
}

std::string UIntToText(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", value);
    return buffer;
}

int CountTiles(const Tile* tiles, int tileCount, TileCounts& counts, int suitCounts[4]) {
    // Both outputs are zeroed first. Tiles outside 0..255 or not of a dealt kind are skipped, so
    // the returned count can be less than tileCount.
    counts.fill(0);
    for (int suit = 0; suit < 4; ++suit) {
        suitCounts[suit] = 0;
    }
    int counted = 0;
    for (int i = 0; i < tileCount; ++i) {
        Tile tile = tiles[i];
        if (tile < 0 || tile > 255 || !IsDealtKind(KindOf(tile))) {
            continue;
        }
        int kind = KindOf(tile);
        ++counts[kind];
        ++suitCounts[TileSuitTable[kind]];
        ++counted;
    }
    return counted;
}
