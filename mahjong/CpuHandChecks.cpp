/*
 * Decides, before a CPU seat wins, whether its hand can carry at least one yaku, using 34 tile
 * counts and the declared melds instead of full scoring. Build merges the melds into working
 * counts and flags once, and the two public tests run yaku shapes in turn, returning at the first
 * that fits. Shapes that must account for every tile take a pattern out of the counts. They then
 * need FindLastBlock to read the rest as one meld and a pair, and PatternAgrees to find each
 * declared meld in the pattern or as that last meld.
 */
#include "mahjong/CpuHandChecks.h"

#include <algorithm>
#include <array>

#include "mahjong/SuitChecks.h"
#include "mahjong/SuitDecomposition.h"

namespace {

// Read by every shape test. A kan adds three to its kind, like a triplet, so each meld adds three
// tiles whatever its type.
struct WorkingData {
    TileCounts counts{};  // concealed tiles plus every declared meld
    int quadCount = 0;
    int concealedQuadCount = 0;
    bool allOutside = true;
    bool noDeclaredSequence = true;
    bool allConcealedQuads = true;  // also true without declared melds
};

// Melds whose lowest kind is not dealt are skipped and change no flag. allConcealedQuads stays
// true only while every meld read is a kan with frm 0, and both tests treat that as a concealed
// hand.
WorkingData Build(const TileCounts& counts, std::span<const CMentsu> melds) {
    WorkingData data;
    data.counts = counts;
    for (const CMentsu& meld : melds) {
        if (!IsDealtKind(meld.min)) {
            continue;
        }
        if (meld.typ == SHUNTSU) {
            for (int i = 0; i < 3 && meld.min + i < kTileKindCount; ++i) {
                ++data.counts[meld.min + i];
            }
            data.noDeclaredSequence = false;
            // A declared sequence is outside only when it starts at number index 0 or at
            // kLastSequenceStart.
            data.allOutside = data.allOutside &&
                              (NumberOf(meld.min) == 0 || NumberOf(meld.min) == kLastSequenceStart);
        } else {
            data.counts[meld.min] += 3;
            data.allOutside = data.allOutside && IsTerminalOrHonour(meld.min);
        }
        if (meld.typ == KANTSU) {
            ++data.quadCount;
            data.concealedQuadCount += meld.frm == 0 ? 1 : 0;
        }
        data.allConcealedQuads = data.allConcealedQuads && meld.typ == KANTSU && meld.frm == 0;
    }
    return data;
}

std::array<int, kCountedSuitCount> SuitTotals(const TileCounts& counts) {
    std::array<int, kCountedSuitCount> totals{};
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        totals[SuitOf(kind)] += counts[kind];
    }
    return totals;
}

// A pattern of melds taken from the working counts, to be matched with the declared melds.
struct Pattern {
    int sequences[3];
    int sequenceCount = 0;
    int tripletNumber = -1;  // three colours of triplets: the number 0..8
};

// The rest after the pattern is one meld and a pair, and every declared meld is part of the
// pattern or is that last meld.
bool PatternAgrees(const TileCounts& rest, const Pattern& pattern, std::span<const CMentsu> melds) {
    CMentsu found;
    if (!FindLastBlock(found, rest.data())) {
        return false;
    }
    for (const CMentsu& meld : melds) {
        bool inPattern = false;
        if (meld.typ == SHUNTSU) {
            for (int i = 0; i < pattern.sequenceCount; ++i) {
                inPattern = inPattern || pattern.sequences[i] == meld.min;
            }
        } else if (pattern.tripletNumber >= 0) {
            // With three-colour triplets, a declared triplet or kan of that number in any number
            // suit belongs to the pattern.
            inPattern =
                SuitOf(meld.min) < SUIT_HONOURS && NumberOf(meld.min) == pattern.tripletNumber;
        }
        // Matched on type and lowest kind only.
        const bool isLast = meld.typ == found.typ && meld.min == found.min;
        if (!inPattern && !isLast) {
            return false;
        }
    }
    return true;
}

// Takes one sequence at each of the three starts from the working counts and tests pattern
// agreement; false when a kind runs out.
bool SequencesAgree(const WorkingData& data, const std::array<int, 3>& starts,
                    std::span<const CMentsu> melds) {
    // Works on a copy. For a straight, starts base, base+3 and base+6 take one tile from each of
    // the suit's nine kinds, leaving five tiles for FindLastBlock.
    TileCounts rest = data.counts;
    Pattern pattern;
    for (int start : starts) {
        for (int k = start; k < start + 3; ++k) {
            if (rest[k] < 1) {
                return false;
            }
            --rest[k];
        }
        pattern.sequences[pattern.sequenceCount++] = start;
    }
    return PatternAgrees(rest, pattern, melds);
}

// Three or more of either value wind or of any dragon is enough; IsDealtKind drops a wind argument
// that is no dealt kind.
bool ValueTriplet(const WorkingData& data, int valueWind1, int valueWind2) {
    for (int kind : {valueWind1, valueWind2, static_cast<int>(KIND_WHITE),
                     static_cast<int>(KIND_GREEN), static_cast<int>(KIND_RED)}) {
        if (IsDealtKind(kind) && data.counts[kind] >= 3) {
            return true;
        }
    }
    return false;
}

// No split is tested: any terminal or honour in the working counts, or as the candidate, fails.
bool AllSimples(const WorkingData& data, int candidateKind) {
    for (int kind : OrphanKinds) {
        if (data.counts[kind] > 0) {
            return false;
        }
    }
    return !IsTerminalOrHonour(candidateKind);
}

bool Straight(const WorkingData& data, std::span<const CMentsu> melds) {
    for (int suit = 0; suit < kNumberSuitCount; ++suit) {
        const int base = SuitBase(suit);
        if (SuitTileCount(&data.counts[base]) >= 9 &&
            SequencesAgree(data, {base, base + 3, base + 6}, melds)) {
            return true;
        }
    }
    return false;
}

// Every kind held must count 2, 3 or 4, and at most one may count 2: 3,3,3,3,2 passes, while a
// single tile or two pairs fail.
bool AllTriplets(const WorkingData& data) {
    if (!data.noDeclaredSequence) {
        return false;
    }
    int pairs = 0;
    for (int count : data.counts) {
        if (count == 2) {
            ++pairs;
        } else if (count == 1) {
            return false;
        }
    }
    return pairs <= 1;
}

// At least two empty number suits means all numbered tiles share one suit, with or without
// honours.
bool OneSuit(const WorkingData& data) {
    int empty = 0;
    for (int suit = 0; suit < kNumberSuitCount; ++suit) {
        empty += SuitTileCount(&data.counts[SuitBase(suit)]) == 0 ? 1 : 0;
    }
    return empty >= 2;
}

// Kinds 0..8 are the first suit, paired here with the circle and bamboo bases. For each number,
// triplets count only at exactly 3 in all three suits; they are cleared from a copy before
// PatternAgrees. Where a run can start, the same run in each suit is tried too.
bool ThreeColours(const WorkingData& data, std::span<const CMentsu> melds) {
    constexpr int kCircles = SuitBase(SUIT_CIRCLES);
    constexpr int kBamboos = SuitBase(SUIT_BAMBOOS);
    for (int n = 0; n < kSuitKindCount; ++n) {
        if (data.counts[n] == 3 && data.counts[kCircles + n] == 3 &&
            data.counts[kBamboos + n] == 3) {
            TileCounts rest = data.counts;
            rest[n] = rest[kCircles + n] = rest[kBamboos + n] = 0;
            Pattern pattern;
            pattern.tripletNumber = n;
            if (PatternAgrees(rest, pattern, melds)) {
                return true;
            }
        }
        if (n <= kLastSequenceStart &&
            SequencesAgree(data, {n, kCircles + n, kBamboos + n}, melds)) {
            return true;
        }
    }
    return false;
}

// Honours are left out. No tile may sit at number index 3..5, and equal counts at 1 and 2, and at
// 6 and 7, with at least as many at 0 and 8, match what runs from 0 and from 6 leave. Example:
// runs 1-2-3, 1-2-3, 7-8-9 give [0]=[1]=[2]=2 and [6]=[7]=[8]=1, which passes.
bool OutsideHand(const WorkingData& data) {
    if (!data.allOutside) {
        return false;
    }
    int byNumber[kSuitKindCount] = {};
    for (int suit = 0; suit < kNumberSuitCount; ++suit) {
        for (int k = 0; k < kSuitKindCount; ++k) {
            byNumber[k] += data.counts[SuitBase(suit) + k];
        }
    }
    if (byNumber[3] || byNumber[4] || byNumber[5]) {
        return false;
    }
    return byNumber[0] >= byNumber[1] && byNumber[1] == byNumber[2] && byNumber[6] == byNumber[7] &&
           byNumber[8] >= byNumber[7];
}

// At most one meld may be other than a concealed kan. Concealed kans plus concealed kinds held
// three or more times, candidate included, must reach three. Four, or the candidate held four
// times, passes outright. Otherwise three tiles come off every triplet: three triplets, 2-3-4 and
// a pair leave five tiles, read as a sequence and a pair.
bool ConcealedTriplets(const WorkingData& data, int candidateKind, const TileCounts& counts,
                       std::span<const CMentsu> melds) {
    int open = 0;
    for (const CMentsu& meld : melds) {
        open += meld.typ == KANTSU && meld.frm == 0 ? 0 : 1;
    }
    if (open > 1) {
        return false;
    }
    int triplets = data.concealedQuadCount;
    for (int count : counts) {
        triplets += count >= 3 ? 1 : 0;
    }
    if (triplets < 3) {
        return false;
    }
    if (counts[candidateKind] == 4 || triplets == 4) {
        return true;
    }
    TileCounts rest = counts;
    for (int& count : rest) {
        if (count >= 3) {
            count -= 3;
        }
    }
    CMentsu found;
    return FindLastBlock(found, rest.data());
}

// Steps shared by both tests after the one-suit check.
bool LaterShapes(const WorkingData& data, int candidateKind, const TileCounts& counts,
                 std::span<const CMentsu> melds) {
    return ThreeColours(data, melds) || OutsideHand(data) ||
           ConcealedTriplets(data, candidateKind, counts, melds) || data.quadCount >= 3;
}

}  // namespace

// Only a total of 2 or 5 can be a pair, or a pair and a meld. Each kind held twice is tried as the
// pair in ascending order. With three tiles left, the lowest remaining kind must begin the meld:
// exactly three of it make a triplet, and one of it with one each of the next two number kinds
// make a sequence. Anything else ends that pair's attempt.
bool FindLastBlock(CMentsu& block, const int* counts34) {
    int total = 0;
    for (int k = 0; k < kTileKindCount; ++k) {
        total += counts34[k];
    }
    if (total != 2 && total != 5) {
        return false;
    }
    TileCounts rest;
    std::copy(counts34, counts34 + kTileKindCount, rest.begin());
    for (int pair = 0; pair < kTileKindCount; ++pair) {
        if (rest[pair] < 2) {
            continue;
        }
        rest[pair] -= 2;
        if (total == 2) {
            block = CMentsu();
            block.typ = UNKNOWN;
            return true;
        }
        for (int kind = 0; kind < kTileKindCount; ++kind) {
            if (rest[kind] == 3) {
                block = CMentsu();
                block.typ = KOUTSU;
                block.min = block.max = kind;
                block.ivt = 1;
                return true;
            }
            if (rest[kind] == 1 && IsNumberKind(kind) && NumberOf(kind) <= kLastSequenceStart &&
                rest[kind + 1] == 1 && rest[kind + 2] == 1) {
                block = CMentsu();
                block.typ = SHUNTSU;
                block.min = kind;
                block.max = kind + 2;
                block.ivt = 1;
                return true;
            }
            if (rest[kind] != 0) {
                break;  // the lowest tile left starts no meld
            }
        }
        // Restores the pair so the next kind is tried on the full counts.
        rest[pair] += 2;
    }
    return false;
}

// Suit checks run on the scratch copy. In CanWinWithYakuOnDiscard, eight tiles remain once the six
// of two identical runs are removed, so the walk can stop when it has seen them.
bool SuitsFitCounts(const int* suitCounts, const int* counts34, int* work) {
    std::copy(counts34, counts34 + kTileKindCount, work);
    int seen = 0;
    for (int suit = 0; suit < kNumberSuitCount && seen < 8; ++suit) {
        const int tiles = suitCounts[suit];
        if (tiles == 2 || tiles == 5 || tiles == 8) {
            if (!IsSuitCompleteWithPair(work + SuitBase(suit), tiles)) {
                return false;
            }
        } else if (tiles == 3 || tiles == 6) {
            if (!IsSuitComplete(work + SuitBase(suit))) {
                return false;
            }
        }
        seen += tiles;
    }
    return true;
}

// Two honour tiles must be the pair. Each number suit then goes to IsSuitCompleteOrPair with the
// pair flag set as used, and the first wind holding tiles must hold exactly two and be neither
// value wind; two dragons fail. Any honour count other than 0 or 2 fails. With no honours, each
// kind held twice in a suit whose count is 2 modulo 3 is tried as the pair, then put back.
bool PinfuRestFits(const int* suitCounts, const int* counts34, int* work, int valueWind1,
                   int valueWind2) {
    std::copy(counts34, counts34 + kTileKindCount, work);
    if (suitCounts[SUIT_HONOURS] == 2) {
        bool pairUsed = true;
        for (int suit = 0; suit < kNumberSuitCount; ++suit) {
            if (!IsSuitCompleteOrPair(work + SuitBase(suit), pairUsed)) {
                return false;
            }
        }
        for (int wind : kWindKinds) {
            if (work[wind] != 0) {
                return work[wind] == 2 && wind != valueWind1 && wind != valueWind2;
            }
        }
        return false;
    }
    if (suitCounts[SUIT_HONOURS] != 0) {
        return false;
    }
    for (int kind = 0; IsNumberKind(kind); ++kind) {
        const int suitTiles = suitCounts[SuitOf(kind)];
        if (work[kind] < 2 || suitTiles % 3 != 2) {
            continue;
        }
        work[kind] -= 2;
        bool pairUsed = true;
        bool fits = true;
        for (int suit = 0; suit < kNumberSuitCount && fits; ++suit) {
            fits = IsSuitCompleteOrPair(work + SuitBase(suit), pairUsed);
        }
        work[kind] += 2;
        if (fits) {
            return true;
        }
    }
    return false;
}

// No declared melds, or only concealed kans, passes at once.
bool CanWinWithYakuOnDraw(int candidateKind, const TileCounts& counts,
                          std::span<const CMentsu> melds, int valueWind1, int valueWind2) {
    if (melds.empty()) {
        return true;
    }
    const WorkingData data = Build(counts, melds);
    if (data.allConcealedQuads) {
        return true;
    }
    return ValueTriplet(data, valueWind1, valueWind2) || AllSimples(data, candidateKind) ||
           Straight(data, melds) || AllTriplets(data) || OneSuit(data) ||
           LaterShapes(data, candidateKind, counts, melds);
}

// Seven pairs is tried only without melds, and two identical runs and the two-sided wait only when
// every meld is a concealed kan.
bool CanWinWithYakuOnDiscard(int candidateKind, const TileCounts& counts,
                             std::span<const CMentsu> melds, int valueWind1, int valueWind2) {
    const WorkingData data = Build(counts, melds);
    if (ValueTriplet(data, valueWind1, valueWind2) || AllSimples(data, candidateKind) ||
        Straight(data, melds) || AllTriplets(data)) {
        return true;
    }
    if (melds.empty()) {
        // Seven pairs: every count 0 or 2; a kind held four times is not two pairs.
        int bits = 0;
        for (int count : data.counts) {
            bits |= count;
        }
        if ((bits & 5) == 0) {
            return true;
        }
    }
    if (OneSuit(data)) {
        return true;
    }
    if (data.allConcealedQuads && IsDealtKind(candidateKind)) {
        std::array<int, kCountedSuitCount> suits = SuitTotals(data.counts);
        int work[kTileKindCount];
        // Two identical sequences.
        for (int suit = 0; suit < kNumberSuitCount; ++suit) {
            if (suits[suit] < 6) {
                continue;
            }
            // A start with two of each of three consecutive kinds loses all six, and the suit's
            // total drops by six before SuitsFitCounts tests the rest.
            for (int k = SuitBase(suit); k <= SuitBase(suit) + kLastSequenceStart; ++k) {
                if (data.counts[k] >= 2 && data.counts[k + 1] >= 2 && data.counts[k + 2] >= 2) {
                    TileCounts rest = data.counts;
                    rest[k] -= 2, rest[k + 1] -= 2, rest[k + 2] -= 2;
                    std::array<int, kCountedSuitCount> restSuits = suits;
                    restSuits[suit] -= 6;
                    if (SuitsFitCounts(restSuits.data(), rest.data(), work)) {
                        return true;
                    }
                }
            }
        }
        // A two-sided wait on the candidate.
        if (SuitOf(candidateKind) < SUIT_HONOURS) {
            const int number = NumberOf(candidateKind);
            const int suit = SuitOf(candidateKind);
            // The candidate closes a run from the top (low is candidate-2) or from the bottom (low
            // is candidate). With 0-based numbers, a 5 (index 4) passes both ways, but a 3 closing
            // 1-2-3 or a 7 opening 7-8-9 is an edge wait and is skipped.
            for (int low : {candidateKind - 2, candidateKind}) {
                const bool shape = low == candidateKind ? number <= 5 : number >= 3;
                if (!shape || data.counts[low] < 1 || data.counts[low + 1] < 1 ||
                    data.counts[low + 2] < 1) {
                    continue;
                }
                TileCounts rest = data.counts;
                --rest[low], --rest[low + 1], --rest[low + 2];
                std::array<int, kCountedSuitCount> restSuits = suits;
                restSuits[suit] -= 3;
                if (PinfuRestFits(restSuits.data(), rest.data(), work, valueWind1, valueWind2)) {
                    return true;
                }
            }
        }
    }
    // ConcealedTriplets reads the concealed counts, without the melds; the other later shapes read
    // the working data.
    return LaterShapes(data, candidateKind, counts, melds);
}
