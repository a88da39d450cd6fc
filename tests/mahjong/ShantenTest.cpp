#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mahjong/GroupDistances.h"
#include "mahjong/Shanten.h"
#include "mahjong/ShantenTable.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/mahjong/SuitReference.h"

namespace {

using Counts = std::array<int, 34>;

Counts CountsOf(const std::vector<int>& tiles) {
    Counts counts{};
    for (int tile : tiles) {
        ++counts[tile & 63];
    }
    return counts;
}

// Reference: the distance to the nearest complete hand. A target hand is `needMelds` melds and
// one pair, with at most `limit[k]` tiles of each kind; the distance is how many of its tiles
// the hand lacks, and shanten is that distance minus one. A walk over the kinds tries every
// number of triplets, sequences started and the pair at each kind, remembering the best
// distance of each state.
class CRegularReference {
public:
    CRegularReference(const Counts& hand, const Counts& limit, int needMelds)
        : m_hand(hand), m_limit(limit), m_needMelds(needMelds) {
        std::fill(&m_memo[0][0][0][0][0], &m_memo[0][0][0][0][0] + sizeof(m_memo) / sizeof(int),
                  -1);
    }

    int Distance() { return Walk(0, 0, 0, 0, 0); }

private:
    static constexpr int kFar = 1000;

    // prev2, prev1: sequences started two kinds and one kind back, still needing this kind.
    int Walk(int kind, int melds, int pair, int prev2, int prev1) {
        if (kind == 34) {
            return melds == m_needMelds && pair == 1 && prev2 == 0 && prev1 == 0 ? 0 : kFar;
        }
        int& memo = m_memo[kind][melds][pair][prev2][prev1];
        if (memo >= 0) {
            return memo;
        }
        const bool canStart = kind < 27 && kind % 9 <= 6;
        int best = kFar;
        for (int triplet = 0; triplet <= 1; ++triplet) {
            for (int head = 0; head <= 1 - pair; ++head) {
                for (int start = 0; start <= (canStart ? 4 : 0); ++start) {
                    const int used = 3 * triplet + 2 * head + start + prev1 + prev2;
                    const int newMelds = melds + triplet + start;
                    if (used > m_limit[kind] || newMelds > m_needMelds) {
                        continue;
                    }
                    const int lack = std::max(0, used - m_hand[kind]);
                    best =
                        std::min(best, lack + Walk(kind + 1, newMelds, pair + head, prev1, start));
                }
            }
        }
        memo = best;
        return best;
    }

    const Counts& m_hand;
    const Counts& m_limit;
    int m_needMelds;
    int m_memo[34][5][2][5][5];
};

int ReferenceShanten(const Counts& hand, const Counts& limit, int declaredMelds) {
    CRegularReference regular(hand, limit, 4 - declaredMelds);
    int best = regular.Distance() - 1;
    if (declaredMelds == 0) {
        // Seven different pairs.
        std::vector<int> have;
        for (int k = 0; k < 34; ++k) {
            if (limit[k] >= 2) {
                have.push_back(std::min(hand[k], 2));
            }
        }
        std::sort(have.rbegin(), have.rend());
        int lack = 0;
        for (int i = 0; i < 7; ++i) {
            lack += 2 - have[i];
        }
        best = std::min(best, lack - 1);
        // Thirteen orphans.
        const int orphans[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
        int kinds = 0;
        bool pair = false;
        for (int k : orphans) {
            kinds += hand[k] > 0 ? 1 : 0;
            pair = pair || hand[k] >= 2;
        }
        best = std::min(best, 13 - kinds - (pair ? 1 : 0));
    }
    return best;
}

struct NamedHand {
    const char* name;
    const char* hand;
    int shanten;
};

class ShantenCases : public testing::TestWithParam<NamedHand> {};

TEST_P(ShantenCases, MatchesTheHandCountedByHand) {
    const NamedHand& row = GetParam();
    EXPECT_EQ(row.shanten, CalcShanten(ParseTiles(row.hand))) << row.hand;
}

// clang-format off
const NamedHand kShantenCases[] = {
    {"complete14", "123m456p789s11122z", -1},
    {"ready13", "123m456p789s1112z", 0},
    {"sevenPairsComplete", "1133m5577p99s1122z", -1},
    {"sevenPairsReady", "1133m5577p99s112z", 0},
    {"fivePairsAndTriplet", "1133m5577p999s11z", 1},
    {"orphansTwelvePlusPair", "19m19p19s1234566z", 0},
    {"orphansThirteen", "19m19p19s1234567z", 0},
    {"orphansComplete", "19m19p19s12345677z", -1},
    {"tenTilesOneMeld", "123m456p78s11z", 0},
    {"twoTilesFourMelds", "11z", -1},
    {"oneTileFourMelds", "5z", 0},
    {"scattered", "147m258p369s1234z", 6},
    // A wait on a fifth tile of a kind is no wait.
    {"waitOnFifthTileIsNotReady", "1111m234p567p789s", 1},
    // A kind held four times makes one of the seven pairs, not two.
    {"sixPairKindsOneOfThemFour", "11223344556666z", 1},
    {"fivePairKindsWithQuadStillNeedsKinds", "1111m2233p4455s6z", 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hands, ShantenCases, testing::ValuesIn(kShantenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShantenTest, SpecialFormsDoNotApplyWithDeclaredMelds) {
    const std::vector<int> tiles = ParseTiles("1133m5577p99s11z");  // 11 tiles
    Counts counts = CountsOf(tiles);
    const int suits[4] = {4, 4, 2, 1};
    EXPECT_EQ(kShantenNone, SevenPairsShanten(1, suits, counts.data()));
    EXPECT_EQ(kShantenNone, ThirteenOrphansShanten(1, suits, counts.data()));
}

// One suit written as its tiles' numbers, e.g. "124578".
struct SuitCase {
    const char* name;
    const char* numbers;
    int melds;
    int partials;
    bool pair;
};

class SuitBlockCases : public testing::TestWithParam<SuitCase> {};

TEST_P(SuitBlockCases, GiveTheSplitWorkedOutByHand) {
    const SuitCase& row = GetParam();
    int counts[9] = {};
    int tileCount = 0;
    for (const char* c = row.numbers; *c != '\0'; ++c) {
        ++counts[*c - '1'];
        ++tileCount;
    }
    int melds = 0;
    int partials = 0;
    bool pair = false;
    SuitBlocks(counts, melds, partials, pair, tileCount);
    EXPECT_EQ(row.melds, melds);
    EXPECT_EQ(row.partials, partials);
    EXPECT_EQ(row.pair, pair);
}

// clang-format off
const SuitCase kSuitBlockCases[] = {
    {"threeAdjacentPairsPastTheCap", "124578", 0, 3, false},
    {"threePairs", "113355", 0, 3, true},
    {"allMeldsOneBlockEarly", "1123", 1, 0, false},
    {"tripletSequenceAndPair", "11123", 1, 1, true},
    {"fourOfAKindIsOneMeld", "3333", 1, 0, false},
    {"fourMelds", "1112345678999", 4, 0, false},
    {"twoMeldsAndAPartial", "12345678", 2, 1, false},
    {"singleTile", "5", 0, 0, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Suits, SuitBlockCases, testing::ValuesIn(kSuitBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShantenTest, HonourBlocksCountFourOfOneHonourAsOneMeld) {
    const int counts[7] = {4, 2, 1, 3, 0, 0, 0};
    int melds = 0;
    int partials = 0;
    bool pair = false;
    HonourBlocks(counts, melds, partials, pair);
    EXPECT_EQ(2, melds);
    EXPECT_EQ(1, partials);
    EXPECT_TRUE(pair);
}

// Deals hands from a shuffled 136-tile wall; declared melds are taken from the wall first.
class CDealer {
public:
    explicit CDealer(std::uint32_t seed) : m_random(seed) {}

    void Shuffle() {
        m_wall.clear();
        for (int copy = 0; copy < 4; ++copy) {
            for (int kind = 0; kind < 34; ++kind) {
                m_wall.push_back(copy * 64 + kind);
            }
        }
        for (int i = static_cast<int>(m_wall.size()) - 1; i > 0; --i) {
            std::swap(m_wall[i], m_wall[m_random() % (i + 1)]);
        }
    }

    // Takes a random declared meld from the wall: a triplet, a quad or a sequence.
    bool TakeMeld() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int shape = m_random() % 3;
            const int kind = m_random() % 34;
            std::vector<int> kinds;
            if (shape == 0) {
                kinds = {kind, kind, kind};
            } else if (shape == 1) {
                kinds = {kind, kind, kind, kind};
            } else if (kind < 27 && kind % 9 <= 6) {
                kinds = {kind, kind + 1, kind + 2};
            } else {
                continue;
            }
            if (TakeKinds(kinds)) {
                return true;
            }
        }
        return false;
    }

    std::vector<int> Deal(int count) {
        std::vector<int> tiles(m_wall.end() - count, m_wall.end());
        m_wall.resize(m_wall.size() - count);
        return tiles;
    }

    std::mt19937& Random() { return m_random; }

private:
    bool TakeKinds(const std::vector<int>& kinds) {
        std::vector<int> wall = m_wall;
        for (int kind : kinds) {
            auto it =
                std::find_if(wall.begin(), wall.end(), [kind](int t) { return (t & 63) == kind; });
            if (it == wall.end()) {
                return false;
            }
            wall.erase(it);
        }
        m_wall = wall;
        return true;
    }

    std::mt19937 m_random;
    std::vector<int> m_wall;
};

// Shanten looks at the hand alone: the target may use up to four tiles of each kind.
void CheckAgainstReference(std::uint32_t seed, int hands, int declaredMelds) {
    Counts limit;
    limit.fill(4);
    CDealer dealer(seed);
    int mismatches = 0;
    for (int i = 0; i < hands; ++i) {
        dealer.Shuffle();
        for (int m = 0; m < declaredMelds; ++m) {
            ASSERT_TRUE(dealer.TakeMeld());
        }
        const int count = 13 - 3 * declaredMelds + static_cast<int>(dealer.Random()() % 2);
        const std::vector<int> tiles = dealer.Deal(count);
        const Counts counts = CountsOf(tiles);
        const int expected = ReferenceShanten(counts, limit, declaredMelds);
        const int actual = CalcShanten(tiles);
        if (expected != actual && ++mismatches <= 10) {
            std::string text;
            for (int k = 0; k < 34; ++k) {
                for (int n = 0; n < counts[k]; ++n) {
                    text += std::to_string(k % 9 + 1) + "mpsz"[k / 9];
                }
            }
            ADD_FAILURE() << "seed " << seed << " hand " << i << ": " << text << " melds "
                          << declaredMelds << " expected " << expected << " got " << actual;
        }
    }
    EXPECT_EQ(0, mismatches) << "seed " << seed;
}

TEST(ShantenTest, RandomConcealedHandsMatchTheReference) {
    CheckAgainstReference(20261214u, 2500, 0);
}

TEST(ShantenTest, RandomHandsWithDeclaredMeldsMatchTheReference) {
    for (int melds = 1; melds <= 4; ++melds) {
        SCOPED_TRACE(melds);
        CheckAgainstReference(1000u + melds, 800, melds);
    }
}

// The build-time table gives exactly what working the suits out every call gives.
TEST(ShantenTest, TableMatchesDirectComputationOnRandomHands) {
    CDealer dealer(4242u);
    for (int i = 0; i < 3000; ++i) {
        dealer.Shuffle();
        const std::vector<int> hand = dealer.Deal(1 + static_cast<int>(dealer.Random()() % 14));
        UseShantenTable(false);
        const int direct = CalcShanten(hand);
        UseShantenTable(true);
        ASSERT_EQ(direct, CalcShanten(hand)) << "seed 4242 hand " << i;
    }
}

// Every group of at most 14 tiles is in the table, no larger one is, and a sample of entries
// (every suit index that is a multiple of 487, every 7th honour index) holds, for m melds and
// the pair, the distance the reference finds for a hand of that group alone whose target may
// use only the group's kinds.
TEST(ShantenTest, TableEntriesHoldTheReferenceDistanceOfTheirGroup) {
    struct Group {
        const unsigned char* ids;
        int indexCount, firstKind, kinds, stride;
    };
    // clang-format off
    const Group groups[] = {
        {kSuitDistanceIds,   kSuitIndexCount,   9,  9, 487},  // circles: any suit walks alike
        {kHonourDistanceIds, kHonourIndexCount, 27, 7, 7},
    };
    // clang-format on
    for (const Group& group : groups) {
        Counts limit{};
        for (int k = 0; k < group.kinds; ++k) limit[static_cast<size_t>(group.firstKind + k)] = 4;
        for (int index = 0; index < group.indexCount; ++index) {
            // An honour index fills the first seven of the nine counts.
            int nine[9];
            const int tiles = SuitOfIndex(index, nine);
            Counts counts{};
            std::copy(nine, nine + group.kinds, counts.begin() + group.firstKind);
            const unsigned char id = group.ids[index];
            ASSERT_EQ(tiles <= kTabledGroupTilesMax, id != 0) << "index " << index;
            if (id == 0 || index % group.stride != 0) continue;
            for (int melds = 0; melds <= 4; ++melds) {
                CRegularReference reference(counts, limit, melds);
                const int expected = std::min(reference.Distance(), kGroupDistanceFar);
                ASSERT_EQ(expected, GroupDistance(kGroupDistanceValues[id], melds, 1))
                    << "first kind " << group.firstKind << " index " << index << " melds "
                    << melds;
            }
        }
    }
}

// A suit of more than 14 tiles is out of the table and worked out on call.
TEST(ShantenTest, SuitsBeyondTheTableAreWorkedOut) {
    Counts counts{};
    for (int k = 0; k < 4; ++k) counts[static_cast<size_t>(k)] = 4;  // 1111222233334444m
    const int suitCounts[4] = {16, 0, 0, 0};
    // Four sequences 123m 123m 234m 234m and the pair 44m: complete.
    EXPECT_EQ(-1, RegularShanten(0, suitCounts, counts.data()));
}

TEST(ShantenTest, TenpaiDiscardIndexFindsTheTileThatLeavesAReadyHand) {
    // Discarding either single honour leaves a ready hand.
    const std::vector<int> tiles = ParseTiles("123m456p789s1112z4z");
    const int index = TenpaiDiscardIndex(tiles);
    std::vector<int> rest = tiles;
    rest.erase(rest.begin() + index);
    EXPECT_EQ(0, CalcShanten(rest));
    EXPECT_EQ(-1, TenpaiDiscardIndex({}));
}

}  // namespace

namespace {

// Draws and discards at random; the incremental form, told which group changed, must give
// the reference's regular shanten at every step, and so must the CPU's cached refresh.
TEST(ShantenTest, IncrementalAndRefreshedShantenFollowTheReferenceThroughDrawsAndDiscards) {
    Counts limit;
    limit.fill(4);
    for (int declaredMelds = 0; declaredMelds <= 3; declaredMelds += 3) {
        const std::uint32_t seed = 77u + static_cast<std::uint32_t>(declaredMelds);
        CDealer dealer(seed);
        dealer.Shuffle();
        std::vector<int> hand = dealer.Deal(13 - 3 * declaredMelds);
        RegularShantenCache cache;
        Counts counts = CountsOf(hand);
        int value = IncrementalRegularShanten(declaredMelds, counts.data(), 0, cache);
        for (int step = 0; step < 160; ++step) {
            unsigned changed = 0;
            if (step % 2 == 0) {
                const std::vector<int> drawn = dealer.Deal(1);
                if (drawn.empty()) break;
                hand.push_back(drawn[0]);
                changed = 1u << std::min((drawn[0] & 63) / 9, 3);
            } else {
                const std::size_t at = dealer.Random()() % hand.size();
                changed = 1u << std::min((hand[at] & 63) / 9, 3);
                hand.erase(hand.begin() + static_cast<std::ptrdiff_t>(at));
            }
            counts = CountsOf(hand);
            value = IncrementalRegularShanten(declaredMelds, counts.data(), changed, cache);
            CRegularReference reference(counts, limit, 4 - declaredMelds);
            const int expected = reference.Distance() - 1;
            ASSERT_EQ(expected, value) << "seed " << seed << " step " << step;
            int cached = kShantenNone;
            RefreshRegularShanten(hand, declaredMelds, cached);
            ASSERT_EQ(expected, cached) << "seed " << seed << " step " << step;
        }
    }
    RegularShantenCache cache;
    const Counts empty{};
    EXPECT_EQ(kShantenNone, IncrementalRegularShanten(5, empty.data(), kAllSuitsChanged, cache));
}

// Every way to cut a suit into triplets, sequences and pairs, with tiles left out: the
// (melds, pairs) counts some split reaches.
void ReachableSplits(std::array<int, 9>& c, int kind, int melds, int pairs,
                     std::vector<std::pair<int, int>>& out) {
    while (kind < 9 && c[kind] == 0) ++kind;
    if (kind == 9) {
        out.emplace_back(melds, pairs);
        return;
    }
    if (c[kind] >= 3) {
        c[kind] -= 3;
        ReachableSplits(c, kind, melds + 1, pairs, out);
        c[kind] += 3;
    }
    if (c[kind] >= 2) {
        c[kind] -= 2;
        ReachableSplits(c, kind, melds, pairs + 1, out);
        c[kind] += 2;
    }
    if (kind <= 6 && c[kind + 1] > 0 && c[kind + 2] > 0) {
        --c[kind], --c[kind + 1], --c[kind + 2];
        ReachableSplits(c, kind, melds + 1, pairs, out);
        ++c[kind], ++c[kind + 1], ++c[kind + 2];
    }
    --c[kind];
    ReachableSplits(c, kind, melds, pairs, out);
    ++c[kind];
}

TEST(ShantenTest, GreedySuitBlocksGiveTheSplitOfTheirSteps) {
    struct Row {
        const char* name;
        std::array<int, 9> counts;
        int melds;
        int partials;
    };
    // clang-format off
    const Row rows[] = {
        {"empty", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"runs from both ends", {1, 1, 1, 0, 0, 0, 1, 1, 1}, 2, 0},
        {"triplet and pairs", {3, 0, 2, 0, 0, 0, 0, 0, 2}, 1, 2},
        {"the retry finds the pair", {2, 1, 1, 1, 0, 0, 0, 0, 0}, 1, 1},  // 11234: 123 + 4 + 1
        {"the retry finds the triplet", {1, 1, 3, 1, 1, 0, 0, 0, 0}, 2, 0},  // 12333 45
        {"singles only", {1, 0, 1, 0, 1, 0, 1, 0, 1}, 0, 0},
        {"pure nine gates", {3, 1, 1, 1, 1, 1, 1, 1, 3}, 4, 0},
        {"one kind four times", {0, 0, 0, 0, 4, 0, 0, 0, 0}, 1, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        int melds = -1;
        int partials = -1;
        GreedySuitBlocks(row.counts.data(), melds, partials);
        EXPECT_EQ(row.melds, melds) << row.name;
        EXPECT_EQ(row.partials, partials) << row.name;
    }
}

TEST(ShantenTest, GreedySuitBlocksAlwaysDescribeARealSplit) {
    // Every 211th suit of at most 14 tiles.
    for (int index = 0; index < kSuitIndexCount; index += 211) {
        std::array<int, 9> c{};
        const int tiles = SuitOfIndex(index, c.data());
        if (tiles > 14) continue;
        const std::array<int, 9> before = c;
        int melds = 0;
        int partials = 0;
        GreedySuitBlocks(c.data(), melds, partials);
        ASSERT_EQ(before, c) << "suit index " << index;
        std::vector<std::pair<int, int>> reachable;
        ReachableSplits(c, 0, 0, 0, reachable);
        const bool real = std::find(reachable.begin(), reachable.end(),
                                    std::make_pair(melds, partials)) != reachable.end();
        ASSERT_TRUE(real) << "suit index " << index << ": " << melds << " melds " << partials
                          << " pairs";
    }
}

}  // namespace
