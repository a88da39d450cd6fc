#pragma once

#include <cstdint>
#include <random>

#include "tests/mahjong/HandNotation.h"

// Random complete winning hands with their situations, for the property test and the
// benchmark. The same seed deals the same hands on every platform: only the raw output of
// std::mt19937 is used.
struct RandomHand {
    TestHand hand;
    Situation situation;
};

class CRandomHandDealer {
public:
    explicit CRandomHandDealer(uint32_t seed) : m_rng(seed) {}
    RandomHand Deal();

private:
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    bool DealRegular(RandomHand& out);
    bool DealSevenPairs(RandomHand& out);
    void DealSituation(RandomHand& out, bool concealed, bool hasQuad);

    std::mt19937 m_rng;
};
