/*
 * Counts how many tiles a hand is from ready (0 ready, -1 complete) for three shapes: the regular
 * melds-and-pair shape, seven pairs and thirteen orphans. For the regular shape, each group (three
 * suits, honours) becomes a base-5 number of its counts. That number selects packed distances from
 * a build-time table, or the distances are computed when the table lacks them. The four groups are
 * then joined over every split of the melds still needed and every place for the pair.
 * IncrementalRegularShanten caches each group's distances so that only changed groups are
 * refreshed.
 */
#include "mahjong/Shanten.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "mahjong/GroupDistances.h"
#include "mahjong/ShantenTable.h"
#include "mahjong/SuitChecks.h"
#include "mahjong/SuitDecomposition.h"
#include "mahjong/Tile.h"

namespace {

// Bit k set for every kind k of OrphanKinds.
constexpr std::uint64_t kOrphanMask = [] {
    std::uint64_t mask = 0;
    // Used as a 64-bit mask, so every orphan kind must be below 64.
    for (int kind : OrphanKinds) {
        mask |= std::uint64_t{1} << kind;
    }
    return mask;
}();

// Weight of each kind in the base-5 index of its group (three suits, honours).
constexpr std::array<int, kTileKindCount> kKindWeight = [] {
    // Each tile of a kind adds that kind's weight, so a group's sum is the base-5 number of its
    // counts, matching GroupIndex. For example, 2 tiles at place 0 and 1 tile at place 1 give 2 +
    // 5 = 7.
    std::array<int, kTileKindCount> weight{};
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        const int place = NumberOf(kind);
        weight[kind] = 1;
        for (int i = 0; i < place; ++i) {
            weight[kind] *= 5;
        }
    }
    return weight;
}();

// One depth-first search over the ways of cutting one number suit into blocks.
class CSuitBlockSearch {
public:
    CSuitBlockSearch(const int* counts9, int tileCount)
        : m_cap((tileCount + 2) / 3), m_remainder(tileCount % 3) {
        std::copy(counts9, counts9 + kSuitKindCount, m_counts.begin());
    }

    void Run() { Walk(0, 0, 0, false, false); }

    int Melds() const { return m_bestMelds; }
    int Partials() const { return m_bestPartials; }
    bool Pair() const { return m_bestPair; }

private:
    enum Verdict { ABANDON, CONTINUE, STOP };

    bool PairRemainsFrom(int kind) const {
        for (int k = kind; k < kSuitKindCount; ++k) {
            if (m_counts[k] >= 2) {
                return true;
            }
        }
        return false;
    }

    // Scores a branch; CONTINUE when it became the best and may still grow.
    Verdict Score(int kind, int melds, int partials, bool pair) {
        // A leftover kind held twice still counts as the pair even though no block took it.
        const bool pairCounted = pair || PairRemainsFrom(kind);
        // Melds outweigh partials and partials outweigh the pair; only a strictly higher score
        // replaces the best.
        const int score = melds * 256 + partials * 16 + (pairCounted ? 1 : 0);
        if (score <= m_bestScore) {
            return ABANDON;
        }
        m_bestScore = score;
        m_bestMelds = melds;
        m_bestPartials = partials;
        m_bestPair = pairCounted;
        // With remainder 2, the perfect split is all melds plus the pair; otherwise it is all
        // melds. Such a split ends the whole search through m_stopped.
        const bool perfect = m_remainder == 2 ? (partials == 1 && pair) : partials == 0;
        if (perfect) {
            m_stopped = true;
            return STOP;
        }
        // A new best with exactly two partials keeps walking past the cap, where no further block
        // is scored until the suit runs out.
        return partials == 2 ? CONTINUE : ABANDON;
    }

    // Called after a block was taken at `kind`.
    void AfterBlock(int kind, int melds, int partials, bool pair, bool pastCap) {
        const int blocks = melds + partials;
        // The cap is reached at m_cap blocks, or one block earlier when the remainder is 1 and
        // only melds were taken: 7 tiles with 2 melds stop at 2 of 3.
        const bool atCap =
            blocks == m_cap || (m_remainder == 1 && partials == 0 && blocks == m_cap - 1);
        if (pastCap || !atCap) {
            Walk(kind, melds, partials, pair, pastCap);
            return;
        }
        if (Score(kind, melds, partials, pair) == CONTINUE) {
            Walk(kind, melds, partials, pair, true);
        }
    }

    void Walk(int kind, int melds, int partials, bool pair, bool pastCap) {
        // Skips kinds with no tiles; past the last kind, the branch is scored as it stands.
        while (kind < kSuitKindCount && m_counts[kind] == 0) {
            ++kind;
        }
        if (kind == kSuitKindCount) {
            Score(kind, melds, partials, pair);
            return;
        }
        int* c = m_counts.data();
        // Branches are tried in this order: triplet, pair, sequence, gapped partial (k, k+2),
        // adjacent partial (k, k+1), then leaving the rest of the kind unused. Each branch
        // restores the counts it took before the next starts, and m_stopped unwinds every level at
        // once.
        if (c[kind] >= 3) {
            c[kind] -= 3;
            AfterBlock(kind, melds + 1, partials, pair, pastCap);
            c[kind] += 3;
            if (m_stopped) return;
        }
        if (c[kind] >= 2) {
            c[kind] -= 2;
            AfterBlock(kind, melds, partials + 1, true, pastCap);
            c[kind] += 2;
            if (m_stopped) return;
        }
        if (kind <= kLastSequenceStart && c[kind + 1] > 0 && c[kind + 2] > 0) {
            --c[kind], --c[kind + 1], --c[kind + 2];
            AfterBlock(kind, melds + 1, partials, pair, pastCap);
            ++c[kind], ++c[kind + 1], ++c[kind + 2];
            if (m_stopped) return;
        }
        if (kind <= kLastSequenceStart && c[kind + 2] > 0) {
            --c[kind], --c[kind + 2];
            AfterBlock(kind, melds, partials + 1, pair, pastCap);
            ++c[kind], ++c[kind + 2];
            if (m_stopped) return;
        }
        if (kind < kSuitKindCount - 1 && c[kind + 1] > 0) {
            --c[kind], --c[kind + 1];
            AfterBlock(kind, melds, partials + 1, pair, pastCap);
            ++c[kind], ++c[kind + 1];
            if (m_stopped) return;
        }
        // Leave what is left of this kind unused.
        const int kept = c[kind];
        c[kind] = 0;
        Walk(kind + 1, melds, partials, pair, pastCap);
        c[kind] = kept;
    }

    std::array<int, kSuitKindCount> m_counts{};
    int m_cap;
    int m_remainder;
    int m_bestScore = -1;
    int m_bestMelds = 0;
    int m_bestPartials = 0;
    bool m_bestPair = false;
    bool m_stopped = false;
};

void SearchSuit(const int* counts9, int tileCount, int& melds, int& partials, bool& pair) {
    CSuitBlockSearch search(counts9, tileCount);
    search.Run();
    melds = search.Melds();
    partials = search.Partials();
    pair = search.Pair();
}

// The group's counts written in base 5, the first kind lowest; -1 when a count is not 0..4.
int GroupIndex(const int* counts, int kinds) {
    int index = 0;
    for (int k = kinds - 1; k >= 0; --k) {
        // A count outside 0..4 has no table entry, so -1 sends the group to the slow path. Counts
        // 1, 0, 2 give 2 * 25 + 0 * 5 + 1 = 51.
        if (counts[k] < 0 || counts[k] > 4) {
            return -1;
        }
        index = index * 5 + counts[k];
    }
    return index;
}

// Read and written with relaxed order: it only switches the table lookup on or off and guards no
// other data.
std::atomic<bool> g_tableEnabled{true};

// From the build-time table when it holds the group, else walked now.
std::uint64_t GroupDistances(const int* counts, int kinds, bool sequences, int index) {
    if (index >= 0 && g_tableEnabled.load(std::memory_order_relaxed)) {
        const unsigned char id = sequences ? kSuitDistanceIds[index] : kHonourDistanceIds[index];
        // Id 0 marks a group shape missing from the table.
        if (id != 0) {
            return kGroupDistanceValues[id];
        }
    }
    return ComputeGroupDistances(counts, kinds, sequences);
}

// Distances as a small table: [melds][pair].
struct Distances {
    // value[m][p] holds the tiles missing for m melds from the group; p = 1 also places the pair
    // there.
    int value[5][2];
};

inline __attribute__((always_inline)) Distances Unpack(std::uint64_t packed) {
    Distances d;
    for (int melds = 0; melds <= 4; ++melds) {
        d.value[melds][0] = GroupDistance(packed, melds, 0);
        d.value[melds][1] = GroupDistance(packed, melds, 1);
    }
    return d;
}

// The distances of two groups taken together: the melds split between them in every way,
// the pair in either.
inline __attribute__((always_inline)) Distances Combine(const Distances& x, const Distances& y) {
    Distances c;
    for (int melds = 0; melds <= 4; ++melds) {
        // 99 starts each minimum as none yet.
        int none = 99;
        int pair = 99;
        for (int a = 0; a <= melds; ++a) {
            const int b = melds - a;
            none = std::min(none, x.value[a][0] + y.value[b][0]);
            // The pair lies in exactly one of the two groups.
            pair = std::min(pair,
                            std::min(x.value[a][1] + y.value[b][0], x.value[a][0] + y.value[b][1]));
        }
        c.value[melds][0] = none;
        c.value[melds][1] = pair;
    }
    return c;
}

// The distance of the four groups' packed distances taken together.
inline __attribute__((always_inline)) int DistanceOfGroups(std::uint64_t characters,
                                                           std::uint64_t circles,
                                                           std::uint64_t bamboos,
                                                           std::uint64_t honours, int needMelds) {
    const Distances low = Combine(Unpack(characters), Unpack(circles));
    const Distances high = Combine(Unpack(bamboos), Unpack(honours));
    int best = 99;
    for (int a = 0; a <= needMelds; ++a) {
        const int b = needMelds - a;
        // The whole hand must hold the pair, so only the pair column is taken from the final join.
        best = std::min(
            best, std::min(low.value[a][1] + high.value[b][0], low.value[a][0] + high.value[b][1]));
    }
    return best;
}

// Fewest tiles missing to make `needMelds` melds and the pair from the whole hand.
// `indexes`: the GroupIndex of the three suits and the honours.
int RegularDistance(const int* counts, int needMelds, const int* indexes) {
    // The four entries are independent: start all four loads before using any.
    for (int group = 0; group < kCountedSuitCount; ++group) {
        if (indexes[group] >= 0) {
            __builtin_prefetch(group < kNumberSuitCount ? &kSuitDistanceIds[indexes[group]]
                                                        : &kHonourDistanceIds[indexes[group]]);
        }
    }
    return DistanceOfGroups(
        GroupDistances(counts + SuitBase(SUIT_CHARACTERS), kSuitKindCount, true, indexes[0]),
        GroupDistances(counts + SuitBase(SUIT_CIRCLES), kSuitKindCount, true, indexes[1]),
        GroupDistances(counts + SuitBase(SUIT_BAMBOOS), kSuitKindCount, true, indexes[2]),
        GroupDistances(counts + SuitBase(SUIT_HONOURS), kHonourKindCount, false, indexes[3]),
        needMelds);
}

// Seven different kinds each held twice; a kind held more than twice is one pair only.
int SevenPairsValue(int pairs, int kinds) {
    // Counts the missing pairs, with pairs capped at 7, plus one for each kind short of 7 distinct
    // kinds: 5 pairs among 6 kinds give 6 - 5 + 1 = 2.
    return 6 - std::min(pairs, 7) + std::max(0, 7 - kinds);
}

// All thirteen terminal and honour kinds, one of them twice.
int OrphansValue(int kinds, bool pair) {
    // 12 of the 13 kinds without a pair give 1; all 13 kinds with a pair give -1.
    return 13 - kinds - (pair ? 1 : 0);
}

}  // namespace

void SuitBlocks(const int* counts9, int& melds, int& partials, bool& pairFlag, int suitTileCount) {
    const int t = suitTileCount;
    // No tiles or a single tile hold no block, so only the pair flag is checked. Otherwise the
    // found melds and partials are added to the caller's totals, so the caller sets their start
    // values.
    if (t == 0 || (t % 3 == 1 && (t + 2) / 3 <= 1)) {
        for (int k = 0; k < kSuitKindCount; ++k) {
            if (counts9[k] >= 2) {
                pairFlag = true;
            }
        }
        return;
    }
    int m = 0;
    int p = 0;
    bool pair = false;
    SearchSuit(counts9, t, m, p, pair);
    melds += m;
    partials += p;
    if (pair) {
        pairFlag = true;
    }
}

void HonourBlocks(const int* counts7, int& melds, int& partials, bool& pairFlag) {
    for (int k = 0; k < kHonourKindCount; ++k) {
        // Honours form no sequences. A pair counts as a partial and sets the pair flag, three or
        // four tiles make one meld, and a single counts nothing.
        if (counts7[k] == 2) {
            ++partials;
            pairFlag = true;
        } else if (counts7[k] >= 3) {
            ++melds;
        }
    }
}

void UseShantenTable(bool enabled) {
    g_tableEnabled.store(enabled, std::memory_order_relaxed);
}

int RegularShanten(int declaredMelds, const int* /*suitCounts*/, const int* counts) {
    if (declaredMelds < 0 || declaredMelds > 4) {
        return kShantenNone;
    }
    const int indexes[kCountedSuitCount] = {
        GroupIndex(counts + SuitBase(SUIT_CHARACTERS), kSuitKindCount),
        GroupIndex(counts + SuitBase(SUIT_CIRCLES), kSuitKindCount),
        GroupIndex(counts + SuitBase(SUIT_BAMBOOS), kSuitKindCount),
        GroupIndex(counts + SuitBase(SUIT_HONOURS), kHonourKindCount)};
    // 4 - declaredMelds melds are still needed. Subtracting 1 turns tiles missing into shanten, so
    // a complete hand is -1 and a ready one is 0.
    return RegularDistance(counts, 4 - declaredMelds, indexes) - 1;
}

int SevenPairsShanten(int declaredMelds, const int* /*suitCounts*/, const int* counts) {
    // Seven pairs and thirteen orphans need a hand with no declared melds.
    if (declaredMelds > 0) {
        return kShantenNone;
    }
    int pairs = 0;
    int kinds = 0;
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        kinds += counts[kind] > 0 ? 1 : 0;
        pairs += counts[kind] >= 2 ? 1 : 0;
    }
    return SevenPairsValue(pairs, kinds);
}

int ThirteenOrphansShanten(int declaredMelds, const int* /*suitCounts*/, const int* counts) {
    if (declaredMelds > 0) {
        return kShantenNone;
    }
    int kinds = 0;
    bool pair = false;
    for (int kind : OrphanKinds) {
        kinds += counts[kind] > 0 ? 1 : 0;
        pair = pair || counts[kind] >= 2;
    }
    return OrphansValue(kinds, pair);
}

int CalcShanten(const int* tiles, int count) {
    int counts[kTileKindCount] = {};
    int indexes[kCountedSuitCount] = {};
    int kinds = 0;
    int pairs = 0;
    int orphanKinds = 0;
    int orphanPairs = 0;
    int overfull = 0;
    for (int i = 0; i < count; ++i) {
        const int kind = KindOf(tiles[i]);
        // Kinds past the table are ignored.
        if (kind >= kTileKindCount) {
            continue;
        }
        const int held = ++counts[kind];
        const int orphan = static_cast<int>((kOrphanMask >> kind) & 1);
        kinds += held == 1;
        pairs += held == 2;
        orphanKinds += orphan & (held == 1);
        orphanPairs += orphan & (held == 2);
        // A kind held more than four times has no table entry; overfull later sends every group to
        // the slow path.
        overfull |= held > 4;
        indexes[TileSuitTable[kind]] += kKindWeight[kind];
    }
    // The meld count is inferred from the tile count: 13 or 14 tiles give 0 and 10 or 11 give 1.
    // 15 or more give -1, and the regular shape is then skipped.
    const int declaredMelds = 4 - count / 3;
    int best = kShantenNone;
    if (declaredMelds >= 0 && declaredMelds <= 4) {
        if (overfull) {
            for (int group = 0; group < kCountedSuitCount; ++group) {
                indexes[group] = -1;
            }
        }
        best = RegularDistance(counts, 4 - declaredMelds, indexes) - 1;
    }
    // The special shapes count only when no melds are inferred, that is for 12 to 14 tiles.
    if (declaredMelds == 0) {
        best = std::min(
            {best, SevenPairsValue(pairs, kinds), OrphansValue(orphanKinds, orphanPairs > 0)});
    }
    return std::min(best, kShantenNone);
}

int CalcShanten(const std::vector<int>& tiles) {
    return CalcShanten(tiles.data(), static_cast<int>(tiles.size()));
}

int TenpaiDiscardIndex(const std::vector<int>& tiles) {
    const int count = static_cast<int>(tiles.size());
    bool tried[64] = {};
    std::vector<int> rest;
    rest.reserve(tiles.size());
    // Tries one tile of each kind, starting from the end, and returns the first index whose
    // removal leaves a ready hand. If none does, it returns the last index, which is -1 for an
    // empty hand.
    for (int i = count - 1; i >= 0; --i) {
        const int kind = KindOf(tiles[i]);
        if (tried[kind]) {
            continue;
        }
        tried[kind] = true;
        rest.assign(tiles.begin(), tiles.end());
        rest.erase(rest.begin() + i);
        if (CalcShanten(rest) == 0) {
            return i;
        }
    }
    return count - 1;
}

void RefreshRegularShanten(const std::vector<int>& concealed, int declaredMelds,
                           int& cachedShanten) {
    TileCounts counts{};
    int suitCounts[4] = {};
    CountTiles(concealed.data(), static_cast<int>(concealed.size()), counts, suitCounts);
    cachedShanten = RegularShanten(declaredMelds, suitCounts, counts.data());
}

int IncrementalRegularShanten(int declaredMelds, const int* counts, unsigned changedSuits,
                              RegularShantenCache& cache) {
    if (declaredMelds < 0 || declaredMelds > 4) {
        return kShantenNone;
    }
    for (int group = 0; group < kCountedSuitCount; ++group) {
        // Bit g of changedSuits marks group g; an invalid cache recomputes all four groups.
        if (cache.valid && ((changedSuits >> group) & 1) == 0) {
            continue;
        }
        const int* first = counts + SuitBase(group);
        const bool numbers = group < kNumberSuitCount;
        const int kinds = numbers ? kSuitKindCount : kHonourKindCount;
        cache.distances[group] = GroupDistances(first, kinds, numbers, GroupIndex(first, kinds));
    }
    cache.valid = true;
    return DistanceOfGroups(cache.distances[0], cache.distances[1], cache.distances[2],
                            cache.distances[3], 4 - declaredMelds) -
           1;
}

namespace {

struct BlockSplit {
    int melds = 0;
    int partials = 0;

    bool Beats(const BlockSplit& other) const {
        // More melds win outright and partials only break a tie; an equal split never replaces the
        // earlier one.
        return melds != other.melds ? melds > other.melds : partials > other.partials;
    }
};

// One greedy pass; uses up the counts it is given.
BlockSplit GreedyPass(int* c) {
    BlockSplit split;
    int low = 0;
    int high = kSuitKindCount - 1;
    // Each round takes a triplet or sequence from either end of the range, else a pair, else drops
    // one tile at low.
    while (TrimSuitRange(c, low, high)) {
        if (TakeTriplet(c, low) || TakeTriplet(c, high) || TakeSequence(c, low) ||
            (high >= 2 && TakeSequence(c, high - 2))) {
            ++split.melds;
        } else if (TakePair(c, low) || TakePair(c, high)) {
            ++split.partials;
        } else {
            --c[low];
        }
    }
    return split;
}

}  // namespace

void GreedySuitBlocks(const int* counts9, int& melds, int& partials) {
    int work[kSuitKindCount];
    std::copy(counts9, counts9 + kSuitKindCount, work);
    BlockSplit best = GreedyPass(work);
    // Besides the plain greedy pass, tries every kind with a pair or a triplet taken out first and
    // the rest split greedily; a kind held three times is tried both ways.
    for (int kind = 0; kind < kSuitKindCount; ++kind) {
        for (int size = 2; size <= 3 && counts9[kind] >= size; ++size) {
            std::copy(counts9, counts9 + kSuitKindCount, work);
            work[kind] -= size;
            BlockSplit split = GreedyPass(work);
            ++(size == 3 ? split.melds : split.partials);
            if (split.Beats(best)) {
                best = split;
            }
        }
    }
    melds = best.melds;
    partials = best.partials;
}

int OrphanKindsHeld(const int* counts) {
    int held = 0;
    // Counts distinct terminal and honour kinds held, not tiles.
    for (int kind : OrphanKinds) held += counts[kind] > 0 ? 1 : 0;
    return held;
}
