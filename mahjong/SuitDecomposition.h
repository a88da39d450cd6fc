#pragma once

#include <cstdint>

// A short list of kinds in insertion order (a sequence is stored as its first kind).
// A hand has at most four melds, so a reading never holds more than four entries; the
// spare room keeps a malformed hand from writing past the end, and Push refuses beyond it.
struct KindList {
    static constexpr int kCapacity = 8;
    uint8_t kinds[kCapacity];
    int count = 0;

    void Clear() { count = 0; }
    bool Push(int kind) {
        if (count >= kCapacity) {
            return false;
        }
        kinds[count++] = static_cast<uint8_t>(kind);
        return true;
    }
    bool Contains(int kind) const {
        for (int i = 0; i < count; ++i) {
            if (kinds[i] == kind) return true;
        }
        return false;
    }
    // Removes the first entry of the kind; returns whether there was one.
    bool RemoveOne(int kind);
};

// Appends one greedy reading of one suit: triplets at either end whenever the count allows,
// then at most two sequences at each end, until the suit is used up or stuck.
// counts: nine counts of a number suit (base 0, 9 or 18) or seven honour counts (base 27).
// Returns whether the reading used up the suit.
bool DecomposeSuit(const int* counts, int base, KindList& sequences, KindList& triplets);

// Whether nine counts are used up entirely by triplets and sequences.
bool IsSuitComplete(const int* counts9);
// Whether each of seven honour counts is 0 or 3.
bool IsHonourComplete(const int* counts7);

// The trim step shared by the greedy walks: moves low up and high down past empty kinds.
// Returns false when the range is used up (or low had already met high).
bool TrimSuitRange(const int* counts9, int& low, int& high);
