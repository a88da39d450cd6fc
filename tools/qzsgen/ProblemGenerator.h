#pragma once

#include <array>
#include <cstdint>

#include "data/QuestionHand.h"
#include "mahjong/HandResult.h"

// A small deterministic generator (xoshiro256**), so that a seed gives the same file on
// every machine and standard library.
class CSeededRandom {
public:
    explicit CSeededRandom(std::uint64_t seed);
    std::uint64_t Next();
    // 0..limit-1.
    int Below(int limit);
    // True with the given chance in percent (0..100, fractions allowed).
    bool Chance(double percent);

private:
    std::array<std::uint64_t, 4> m_state{};
};

// How a candidate hand is shaped before it is scored.
enum HandStyle : int {
    STYLE_COMMON,
    STYLE_ALL_SIMPLES,
    STYLE_FLUSH,
    STYLE_VALUE_TRIPLET,
    STYLE_ALL_TRIPLETS,
    STYLE_OUTSIDE,
    STYLE_THREE_COLOURS,
    STYLE_STRAIGHT,
    STYLE_TWIN_SEQUENCES,
    STYLE_HIGH_FU,
    STYLE_SEVEN_PAIRS,
    STYLE_ORPHANS,
    STYLE_HONOURS,
    STYLE_COUNT,
};

// One scored candidate: the record and what the engine made of it.
struct ProblemCandidate {
    std::array<std::uint8_t, PROBLEM_RECORD_SIZE> record{};
    CQuestionHand hand;  // the record decoded
    CHandResult result;
    int quads = 0;
    int readings = 0;  // ways to read the hand, counting where the winning tile sits
};

// Deals one random winning hand of a style with a plausible situation, encodes it as a
// problem record, decodes and scores it. False when the deal failed or the hand scores no
// yaku, or more than 110 fu.
bool GenerateProblem(CSeededRandom& random, HandStyle style, ProblemCandidate& candidate);

// How hard a scored candidate is to score by hand: fu parts, quads, han, readings.
int ProblemDifficulty(const ProblemCandidate& candidate);
