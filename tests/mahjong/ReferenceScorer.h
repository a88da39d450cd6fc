#pragma once

#include "tests/mahjong/HandNotation.h"

// A second scorer, written apart from the engine for the property test: it splits the
// concealed tiles every possible way by exhaustive search, tries every place the winning
// tile can take in each split, and counts yaku, fu and han straight from the rules.
struct ReferenceScore {
    int scoreId = 0;
    int han = 0;
    int fu = 0;  // rounded up to tens, 25 for seven pairs
    bool yakuman = false;
};

ReferenceScore ReferenceBestScore(const TestHand& hand, const Situation& situation);
