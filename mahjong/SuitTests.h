#pragma once

// Small tests on the nine counts of one number suit, built on the greedy walk of
// IsSuitComplete. Each works on a copy: the caller's counts stay as they are.

// Taking a pair of some kind out leaves the suit complete; a 2-tile suit that is a pair is
// complete at once. tileCount: the suit's tile count.
bool IsSuitCompleteWithPair(const int* counts9, int tileCount);

// The greedy walk uses the suit up, or ends on a single pair at one kind while no pair has
// been used yet; then it sets pairUsed.
bool IsSuitCompleteOrPair(const int* counts9, bool& pairUsed);
