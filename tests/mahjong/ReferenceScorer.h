#pragma once

#include "mahjong/HandResult.h"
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

// Score class of fu and han without yakuman, from the base-point model: base = fu (rounded up
// to tens, 25 kept) x 2^(han + 2); mangan from a base of 2000 and for the 7700 hands (4 han 30
// fu, 3 han 60 fu); below it the class that the child's ron payment names.
int ReferenceScoreClass(int fu, int han);

// Whether a result of the engine scores as the reference: the class and the han, and the fu
// (which the engine keeps unrounded) below yakuman (a counted yakuman stops at 13 han, so two
// readings can tie there and keep either fu).
bool ScoresAsReference(const CHandResult& result, const ReferenceScore& expected);
