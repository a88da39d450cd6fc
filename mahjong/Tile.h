#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// A tile: bits 0-5 the kind 0..37, bits 6-7 the copy 0..3; copy 0 of a five is the red five.
using Tile = int;

constexpr Tile kNoTile = 255;
// Kinds that are dealt (0..33); the flowers 34..37 only have names and table rows.
constexpr int kTileKindCount = 34;
// Kinds that have table rows (0..37).
constexpr int kTableKindCount = 38;

enum TileSuit : int {
    SUIT_CHARACTERS = 0,
    SUIT_CIRCLES = 1,
    SUIT_BAMBOOS = 2,
    SUIT_HONOURS = 3,
    SUIT_FLOWERS = 4,
};

// The honour kinds, after the 27 number kinds.
enum HonourKind : int {
    KIND_EAST = 27,
    KIND_SOUTH = 28,
    KIND_WEST = 29,
    KIND_NORTH = 30,
    KIND_WHITE = 31,
    KIND_GREEN = 32,
    KIND_RED = 33,
};

// Kinds per number suit (numbers 0..8 in each) and the honour kinds (KIND_EAST..KIND_RED).
constexpr int kSuitKindCount = 9;
constexpr int kHonourKindCount = 7;
// The number suits come first; a hand's tiles are counted in these and the honours.
constexpr int kNumberSuitCount = 3;
constexpr int kCountedSuitCount = 4;
// The highest number (0-based) that starts a sequence: 7-8-9.
constexpr int kLastSequenceStart = 6;
// Tiles of each kind in the set.
constexpr int kKindCopies = 4;
// Tiles of a winning hand, a quad counting three.
constexpr int kWinningHandTiles = 14;

// First kind of a suit: 0, 9 and 18 for the number suits, KIND_EAST for the honours.
constexpr int SuitBase(int suit) {
    return kSuitKindCount * suit;
}
// The kind of a number tile, the number as printed (1..9).
constexpr int SuitKind(int suit, int number) {
    return SuitBase(suit) + number - 1;
}
constexpr bool IsNumberKind(int kind) {
    return kind >= 0 && kind < KIND_EAST;
}

// Kind sets.
inline constexpr int kRedFiveKinds[3] = {SuitKind(SUIT_CHARACTERS, 5), SuitKind(SUIT_CIRCLES, 5),
                                         SuitKind(SUIT_BAMBOOS, 5)};
inline constexpr int kTerminalKinds[6] = {
    SuitKind(SUIT_CHARACTERS, 1), SuitKind(SUIT_CHARACTERS, 9), SuitKind(SUIT_CIRCLES, 1),
    SuitKind(SUIT_CIRCLES, 9),    SuitKind(SUIT_BAMBOOS, 1),    SuitKind(SUIT_BAMBOOS, 9)};
inline constexpr int kWindKinds[4] = {KIND_EAST, KIND_SOUTH, KIND_WEST, KIND_NORTH};
inline constexpr int kDragonKinds[3] = {KIND_WHITE, KIND_GREEN, KIND_RED};
// The all-green hand's kinds: 2, 3, 4, 6 and 8 of bamboos and the green dragon.
inline constexpr int kGreenKinds[6] = {SuitKind(SUIT_BAMBOOS, 2), SuitKind(SUIT_BAMBOOS, 3),
                                       SuitKind(SUIT_BAMBOOS, 4), SuitKind(SUIT_BAMBOOS, 6),
                                       SuitKind(SUIT_BAMBOOS, 8), KIND_GREEN};

// Attribute bits of TileAttributes.
enum TileAttribute : uint8_t {
    TILE_ATTR_TERMINAL_OR_HONOUR = 1 << 1,
    TILE_ATTR_HONOUR = 1 << 2,
    TILE_ATTR_FIVE = 1 << 3,
    TILE_ATTR_WIND = 1 << 4,
    TILE_ATTR_DRAGON = 1 << 5,
};

// Counts of a hand by kind 0..33. A suit slice is passed as a pointer to its first count:
// nine counts for a number suit, seven for the honours.
using TileCounts = std::array<int32_t, kTileKindCount>;

inline constexpr int TileSuitTable[kTableKindCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1,
                                                       1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4};

inline constexpr int8_t TileNumberTable[kTableKindCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3,
                                                            4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 6, 7,
                                                            8, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3};

inline constexpr int DoraNextTable[kTableKindCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  0,  10, 11, 12, 13, 14, 15, 16, 17, 9,  19,
    20, 21, 22, 23, 24, 25, 26, 18, 28, 29, 30, 27, 32, 33, 31, 35, 36, 37, 34};

inline constexpr int DoraPrevTable[kTableKindCount] = {
    8,  0,  1,  2,  3,  4,  5,  6,  7,  17, 9,  10, 11, 12, 13, 14, 15, 16, 26,
    18, 19, 20, 21, 22, 23, 24, 25, 30, 27, 28, 29, 33, 31, 32, 37, 34, 35, 36};

inline constexpr int SequencePrevTable[kTableKindCount] = {
    255, 0,  1,  2,  3,  4,  5,  6,  7,   255, 9,   10,  11,  12,  13,  14,  15,  16,  255,
    18,  19, 20, 21, 22, 23, 24, 25, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

inline constexpr int SequencePrev2Table[kTableKindCount] = {
    255, 255, 0,  1,  2,  3,  4,  5,  6,   255, 255, 9,   10,  11,  12,  13,  14,  15,  255,
    255, 18,  19, 20, 21, 22, 23, 24, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

inline constexpr int SequenceNextTable[kTableKindCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,   255, 10,  11,  12,  13,  14,  15,  16,  17,  255, 19,
    20, 21, 22, 23, 24, 25, 26, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

inline constexpr int SequenceNext2Table[kTableKindCount] = {
    2,  3,  4,  5,  6,  7,  8,   255, 255, 11,  12,  13,  14,  15,  16,  17,  255, 255, 20,
    21, 22, 23, 24, 25, 26, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// The thirteen terminal and honour kinds.
inline constexpr int OrphanKinds[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

// Indexed by the low six bits of a tile; entries 38..63 name no tile and are 0.
// Bit 0 (1, 7, 9 and honours) and bit 6 (flowers) are stored but read by nothing.
inline constexpr uint8_t TileAttributes[64] = {
    3, 0, 0, 0, 8, 0,  1,  0,  3,  3,  0,  0,  0,  8,  0,  1,  0, 3, 3, 0, 0, 0,
    8, 0, 1, 0, 3, 23, 23, 23, 23, 39, 39, 39, 71, 71, 71, 71, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0};

// Shift-JIS names by kind 0..37.
extern const char* const TileNameTable[kTableKindCount];

// Accessors. Every lookup masks with 63 (a kind 0..37 passes unchanged), and a value that
// names no row (38..63) reads as "none" instead of past the end of a 38-entry table.
constexpr int KindOf(Tile tile) {
    return tile & 63;
}
constexpr int CopyOf(Tile tile) {
    return tile >> 6;
}
constexpr Tile MakeTile(int copy, int kind) {
    return copy << 6 | kind;
}

constexpr bool IsTableKind(int kind) {
    return kind >= 0 && kind < kTableKindCount;
}
constexpr bool IsDealtKind(int kind) {
    return kind >= 0 && kind < kTileKindCount;
}

constexpr int SuitOf(int kind) {
    return IsTableKind(kind & 63) ? TileSuitTable[kind & 63] : SUIT_FLOWERS;
}
constexpr int SuitOfTile(Tile tile) {
    return SuitOf(tile & 63);
}
constexpr int NumberOf(int kind) {
    return IsTableKind(kind & 63) ? TileNumberTable[kind & 63] : 0;
}
constexpr int NumberOfTile(Tile tile) {
    return NumberOf(tile & 63);
}

constexpr bool HasAttribute(int kindOrTile, uint8_t bit) {
    return (TileAttributes[kindOrTile & 63] & bit) != 0;
}
// Each of these takes a kind or a whole tile.
constexpr bool IsFive(int kindOrTile) {
    return HasAttribute(kindOrTile, TILE_ATTR_FIVE);
}
constexpr bool IsHonour(int kindOrTile) {
    return HasAttribute(kindOrTile, TILE_ATTR_HONOUR);
}
constexpr bool IsWind(int kindOrTile) {
    return HasAttribute(kindOrTile, TILE_ATTR_WIND);
}
constexpr bool IsDragon(int kindOrTile) {
    return HasAttribute(kindOrTile, TILE_ATTR_DRAGON);
}
constexpr bool IsTerminalOrHonour(int kindOrTile) {
    return HasAttribute(kindOrTile, TILE_ATTR_TERMINAL_OR_HONOUR);
}
constexpr bool IsRedFive(Tile tile) {
    return tile >= 0 && tile < 64 && IsFive(tile);
}

// The dora an indicator points to, and back; 255 for a value that names no kind.
constexpr int DoraOf(int indicatorKind) {
    return IsTableKind(indicatorKind & 63) ? DoraNextTable[indicatorKind & 63] : 255;
}
constexpr int IndicatorOf(int doraKind) {
    return IsTableKind(doraKind & 63) ? DoraPrevTable[doraKind & 63] : 255;
}
constexpr int OrphanKind(int index) {
    return index >= 0 && index < 13 ? OrphanKinds[index] : 255;
}

// Shift-JIS name of a kind or tile; "" for a value that names no kind.
const char* TileNameText(int kindOrTile);

// Appends the name of the kind, or the full-width x for 255.
std::string& TileName(std::string& text, int kind);
// Appends name, copy letter and '@' for a red five or '.'; "ｘ.." for 255.
std::string& TileText(std::string& text, Tile tile);
// Decimal text of a 32-bit value.
std::string IntToText(int value);
// Decimal text of an unsigned 32-bit value.
std::string UIntToText(unsigned value);

// Number of tiles of the counts whose kind is in the set.
template <std::size_t N>
constexpr int CountOfKinds(const TileCounts& counts, const int (&kinds)[N]) {
    int total = 0;
    for (int kind : kinds) total += counts[kind];
    return total;
}

// Hand counts: kinds 0..33 of every tile that is not 255; other values are not counted.
// Returns the number of tiles counted. suitCounts gets characters, circles, bamboos, honours.
int CountTiles(const Tile* tiles, int tileCount, TileCounts& counts, int suitCounts[4]);
