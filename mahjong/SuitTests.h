#pragma once

// Small tests on the nine counts of one number suit, built on the greedy walk of
// IsSuitComplete. Each works on a copy: the caller's counts stay as they are.

// Taking a pair of some kind out leaves the suit complete; a 2-tile suit that is a pair is
// complete at once. tileCount: the suit's tile count.
bool IsSuitCompleteWithPair(const int* counts9, int tileCount);

// The greedy walk uses the suit up, or ends on a single pair at one kind while no pair has
// been used yet; then it sets pairUsed.
bool IsSuitCompleteOrPair(const int* counts9, bool& pairUsed);

// The suit with one more tile, or one fewer, of the kind (0..8) is complete.
bool IsSuitCompleteWithAdded(const int* counts9, int kind);
bool IsSuitCompleteWithRemoved(const int* counts9, int kind);

// One tile short of complete: some single tile is left over.
bool IsSuitCompleteButOne(const int* counts9);
bool IsSuitCompleteButOneWithRemoved(const int* counts9, int kind);

// Some kind held fewer than four times completes the suit when added.
bool IsSuitWaiting(const int* counts9);
bool IsSuitWaitingWithRemoved(const int* counts9, int kind);

// IsSuitCompleteWithPair after one tile of the kind is added or removed.
bool IsSuitCompleteWithPairAdded(const int* counts9, int kind);
bool IsSuitCompleteWithPairRemoved(const int* counts9, int kind);

// Taking a pair out leaves a waiting suit; a 2-tile suit counts at once.
bool IsSuitWaitingWithPair(const int* counts9, int tileCount);
// The same after one tile of the kind is removed (tileCount is the count before that).
bool IsSuitWaitingWithPairAndRemoved(const int* counts9, int tileCount, int kind);

// Call flags of one kind, for the CPU's call decisions.
enum CallFlag : unsigned char {
    CALL_CHI_LOW = 1 << 0,   // the kind can be called as the lowest tile of a run
    CALL_CHI_MIDDLE = 1 << 1,
    CALL_CHI_HIGH = 1 << 2,
    CALL_PON = 1 << 3,       // held twice or three times
    CALL_OPEN_KAN = 1 << 4,  // held three times
    CALL_HELD_FOUR = 32,     // held four times: replaces every other flag
};

// Flags of the nine kinds of a number suit, and of the seven honours (pon and kan only).
void SuitCallFlags(const int* counts9, unsigned char* flags9);
void HonourCallFlags(const int* counts7, unsigned char* flags7);

// The CPU's shape class 0..10 after one tile is added to (classes 1..5) or taken from
// (classes 6..10) a suit whose tile count has the given remainder modulo 3; the fourth
// column is never used.
inline constexpr int ShapeClassTransition[11][4] = {
    {0, 0, 0, 0}, {7, 6, 0, 0}, {8, 0, 6, 0}, {9, 8, 7, 0}, {0, 10, 8, 0}, {0, 9, 0, 0},
    {2, 0, 1, 0}, {3, 1, 0, 0}, {4, 2, 3, 0}, {0, 3, 5, 0}, {0, 0, 4, 0},
};
// The remainder modulo 3 of a suit's count after a tile is added or removed (3 maps to -1).
inline constexpr signed char RemainderAfterAdd[4] = {1, 2, 0, -1};
inline constexpr signed char RemainderAfterRemove[4] = {2, 0, 1, -1};
