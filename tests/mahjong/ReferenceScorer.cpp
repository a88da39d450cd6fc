/*
 * An independent scorer that the tests compare EvaluateHand against. ReferenceBestScore gathers
 * tile counts, red fives and dora into Facts. It tries seven pairs, then every pair choice and
 * every split of the remaining concealed tiles, joins the declared melds, and scores each reading
 * of where the winning tile sits. CommonYaku scores once what no split changes, ScoreSplit adds
 * the split-dependent yaku and fu, and Finish adds dora and picks the class. The best reading by
 * Better is returned, and ScoresAsReference checks a CHandResult against it.
 */
#include "tests/mahjong/ReferenceScorer.h"

#include <algorithm>
#include <vector>

// Maps fu and han to a class by the non-dealer ron payment. 5 han gives 17, 6-7 give 18, 8-10 give
// 19, 11-12 give 20 and 13 or more give 21. Below that, the payment is 4 * fu * 2^(han+2) rounded
// up to 100 and looked up in payments, with class = index + 1. For example, 30 fu 1 han gives base
// 240, ron 960 -> 1000, class 1. A payment missing from the table, such as 700 for 20 fu 1 han,
// gives 0.
int ReferenceScoreClass(int fu, int han) {
    if (han >= 13) return 21;
    if (han >= 11) return 20;
    if (han >= 8) return 19;
    if (han >= 6) return 18;
    if (han == 5) return 17;
    if (han <= 0) return 0;
    int rounded = fu == 25 ? 25 : (fu + 9) / 10 * 10;
    int base = rounded * (1 << (han + 2));
    int childRon = (4 * base + 99) / 100 * 100;
    // Capped hands share class 17 with 5 han. 40 fu 4 han reaches base 2560, and 30 fu 4 han
    // rounds to 7680 -> 7700.
    if (base >= 2000 || childRon == 7700) return 17;
    const int payments[] = {1000, 1300, 1600, 2000, 2300, 2600, 2900, 3200,
                            3600, 3900, 4500, 5200, 5800, 6400, 7100, 7700};
    for (int i = 0; i < 16; ++i) {
        if (payments[i] == childRon) return i + 1;
    }
    return 0;
}

namespace {

enum class Shape { SEQUENCE, TRIPLET, QUAD };

// One block of a split. kind is the lowest kind of a sequence.
struct Block {
    Shape shape;
    int kind;   // first kind
    bool open;  // called, or a hand triplet completed by a discard
    bool concealedQuad = false;
};

// Kinds 0..26 are three suits of nine, 27..30 the winds and 31..33 the dragons. A simple is a
// number tile other than the first or last of its suit.
bool Simple(int kind) {
    return kind < 27 && kind % 9 != 0 && kind % 9 != 8;
}
bool Honour(int kind) {
    return kind >= 27;
}
bool Dragon(int kind) {
    return kind >= 31;
}
int Suit(int kind) {
    return kind < 27 ? kind / 9 : 3;
}
int Number(int kind) {
    return kind < 27 ? kind % 9 : -1;
}

// Gives the kind after an indicator, wrapping inside its group: 8 gives 0, 30 gives 27, 33 gives
// 31.
int NextDora(int kind) {
    if (kind < 27) return kind / 9 * 9 + (kind % 9 + 1) % 9;
    if (kind < 31) return 27 + (kind - 27 + 1) % 4;
    return 31 + (kind - 31 + 1) % 3;
}

bool ValueKind(int kind, const Situation& s) {
    return Dragon(kind) || kind == s.win.roundWind || kind == s.win.seatWind;
}

struct Facts {
    int counts[34] = {};  // every tile, a quad counting four
    int hand[34] = {};    // concealed tiles
    bool concealedHand = true;
    int dora = 0;
    int red = 0;
    int winKind = 0;
};

// Yakuman classes are 20 plus one per 13 han, capped at 28. So 13 gives 21 and 26 gives 22.
int ClassOf(int fu, int han, bool yakuman) {
    if (yakuman) return std::min(20 + han / 13, 28);
    return ReferenceScoreClass(fu, han);
}

// Orders by class, then han, then fu.
bool Better(const ReferenceScore& a, const ReferenceScore& b) {
    if (a.scoreId != b.scoreId) return a.scoreId > b.scoreId;
    if (a.han != b.han) return a.han > b.han;
    return a.fu > b.fu;
}

// Yaku that do not depend on the split: situation, colours, dora.
struct Common {
    int han = 0;
    int yakumanHan = 0;
};

Common CommonYaku(const Facts& f, const Situation& s, bool sevenPairs) {
    Common c;
    bool closed = f.concealedHand;
    // riichiKind 1 is single riichi. Any other non-zero kind counts as double.
    if (s.win.riichiKind != 0) c.han += s.win.riichiKind == 1 ? 1 : 2;
    if (s.win.riichiKind != 0 && s.win.Has(WIN_IPPATSU)) c.han += 1;
    if (s.win.Has(WIN_TSUMO) && closed) c.han += 1;
    // Last-tile, replacement and robbing wins together add at most one han.
    if (s.win.Has(WIN_HAITEI) || s.win.Has(WIN_HOUTEI) || s.win.Has(WIN_RINSHAN) ||
        s.win.Has(WIN_CHANKAN))
        c.han += 1;
    int terminals = 0, honours = 0, simples = 0;
    int suitTiles[4] = {};
    for (int k = 0; k < 34; ++k) {
        if (Honour(k))
            honours += f.counts[k];
        else if (Simple(k))
            simples += f.counts[k];
        else
            terminals += f.counts[k];
        suitTiles[Suit(k)] += f.counts[k];
    }
    // No terminal or honour means all simples.
    if (terminals + honours == 0) c.han += 1;
    if (simples == 0) {
        if (honours == 0)
            c.yakumanHan += 13;  // all terminals
        else if (terminals == 0)
            c.yakumanHan += 13;  // all honours
        else
            c.han += 2;  // terminals and honours
    }
    int suits = (suitTiles[0] > 0) + (suitTiles[1] > 0) + (suitTiles[2] > 0);
    // A single number suit scores 6 han closed or 5 open without honours, and 3 or 2 with them.
    if (suits == 1) c.han += honours == 0 ? (closed ? 6 : 5) : (closed ? 3 : 2);
    const int green[] = {19, 20, 21, 23, 25, 32};
    int greens = 0;
    // min caps each kind at four. A hand made wholly of the green kinds gets 13 yakuman han.
    for (int k : green) greens += std::min(f.counts[k], 4);
    int total = 0;
    for (int k = 0; k < 34; ++k) total += f.counts[k];
    if (greens == total) c.yakumanHan += 13;
    // Seven pairs skip nine gates.
    if (sevenPairs) return c;
    // Nine gates: a closed hand of one suit holding 1112345678999 and one more.
    if (closed && suits == 1 && honours == 0) {
        int base = suitTiles[0] ? 0 : suitTiles[1] ? 9 : 18;
        const int* h = &f.hand[base];
        bool gates = h[0] >= 3 && h[8] >= 3;
        for (int i = 1; i < 8; ++i) gates = gates && h[i] >= 1;
        if (gates && f.winKind >= base && f.winKind < base + 9) {
            int need = (f.winKind - base == 0 || f.winKind - base == 8) ? 3 : 1;
            // In the pure form, the thirteen tiles before the win were exactly 1112345678999, so
            // the winning kind holds one more than it needs. For example, winning on a 5 leaves
            // two 5s and scores 26 instead of 13.
            c.yakumanHan += h[f.winKind - base] == need + 1 ? 26 : 13;
        }
    }
    return c;
}

// Yakuman ignores dora. A hand with no han gets no dora and stays class 0. Otherwise dora and red
// fives are added up to 13 han, unless the counted han already reach 13.
ReferenceScore Finish(int han, int yakumanHan, int fu, const Facts& f) {
    ReferenceScore score;
    if (yakumanHan > 0) {
        score.yakuman = true;
        score.han = yakumanHan;
        score.fu = fu;
        score.scoreId = ClassOf(fu, yakumanHan, true);
        return score;
    }
    if (han == 0) {
        score.fu = fu;
        return score;
    }
    score.han = han >= 13 ? han : std::min(han + f.dora + f.red, 13);
    score.fu = fu;
    score.scoreId = ClassOf(fu, score.han, false);
    return score;
}

enum class Wait { TANKI, SHANPON, RYANMEN, PENCHAN, KANCHAN };

// blocks is a copy, so marking the ron-completed triplet open stays local. A shanpon ron therefore
// gives that triplet open fu and does not count it as concealed.
ReferenceScore ScoreSplit(std::vector<Block> blocks, int pair, Wait wait, int waitBlock,
                          const Facts& f, const Situation& s, const Common& common) {
    bool closed = f.concealedHand;
    if (wait == Wait::SHANPON && !s.win.Has(WIN_TSUMO)) blocks[waitBlock].open = true;
    int han = common.han;
    int yakumanHan = common.yakumanHan;

    int sequences = 0, triplets = 0, concealedTriplets = 0, quads = 0;
    for (const Block& b : blocks) {
        if (b.shape == Shape::SEQUENCE) {
            ++sequences;
        } else {
            ++triplets;
            if (!b.open) ++concealedTriplets;
            if (b.shape == Shape::QUAD) ++quads;
        }
    }
    // Value triplets.
    for (const Block& b : blocks) {
        if (b.shape == Shape::SEQUENCE) continue;
        if (Dragon(b.kind)) han += 1;
        // A wind that is both the round and the seat wind adds two.
        if (b.kind == s.win.roundWind) han += 1;
        if (b.kind == s.win.seatWind) han += 1;
    }
    int dragonTriplets = 0, windTriplets = 0;
    for (const Block& b : blocks) {
        if (b.shape != Shape::SEQUENCE && Dragon(b.kind)) ++dragonTriplets;
        if (b.shape != Shape::SEQUENCE && b.kind >= 27 && b.kind <= 30) ++windTriplets;
    }
    if (dragonTriplets == 3) yakumanHan += 13;
    // Two dragon triplets with a dragon pair add two more han on top of the triplets' own value
    // han.
    if (dragonTriplets == 2 && Dragon(pair)) han += 2;
    if (windTriplets == 4) yakumanHan += 26;
    if (windTriplets == 3 && pair >= 27 && pair <= 30) yakumanHan += 13;

    // Pinfu needs a closed hand, four sequences, a pair that is not a value kind, and a two-sided
    // wait.
    bool pinfu = closed && sequences == 4 && !ValueKind(pair, s) && wait == Wait::RYANMEN;
    if (pinfu) han += 1;
    if (closed) {
        std::vector<int> starts;
        for (const Block& b : blocks) {
            if (b.shape == Shape::SEQUENCE) starts.push_back(b.kind);
        }
        std::sort(starts.begin(), starts.end());
        int twins = 0;
        // Equal starts pair up once, with a skip past each match, so three equal sequences count
        // as one twin. Two twins score 3 han and one twin scores 1.
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            if (starts[i] == starts[i + 1]) {
                ++twins;
                ++i;
            }
        }
        if (twins == 2) han += 3;
        if (twins == 1) han += 1;
    }
    auto hasSequence = [&](int kind) {
        for (const Block& b : blocks) {
            if (b.shape == Shape::SEQUENCE && b.kind == kind) return true;
        }
        return false;
    };
    auto hasTriplet = [&](int kind) {
        for (const Block& b : blocks) {
            if (b.shape != Shape::SEQUENCE && b.kind == kind) return true;
        }
        return false;
    };
    bool colours = false, straight = false, colourTriplets = false;
    for (int n = 0; n < 9; ++n) {
        // n < 7 keeps each sequence start inside its suit.
        if (n < 7 && hasSequence(n) && hasSequence(n + 9) && hasSequence(n + 18)) colours = true;
        if (hasTriplet(n) && hasTriplet(n + 9) && hasTriplet(n + 18)) colourTriplets = true;
    }
    for (int suit = 0; suit < 3; ++suit) {
        if (hasSequence(9 * suit) && hasSequence(9 * suit + 3) && hasSequence(9 * suit + 6)) {
            straight = true;
        }
    }
    if (colours) han += closed ? 2 : 1;
    if (straight) han += closed ? 2 : 1;
    if (colourTriplets) han += 2;
    // Quads count as triplets here as well.
    if (triplets == 4) han += 2;
    if (concealedTriplets == 4) {
        // Four concealed triplets score double on a single wait.
        yakumanHan += wait == Wait::TANKI ? 26 : 13;
    } else if (concealedTriplets == 3) {
        han += 2;
    }
    if (quads == 4) yakumanHan += 13;
    if (quads == 3) han += 2;
    // Outside hands: every block and the pair hold a terminal or an honour, with a sequence.
    bool outside = !Simple(pair);
    bool anyHonour = Honour(pair);
    for (const Block& b : blocks) {
        if (b.shape == Shape::SEQUENCE) {
            outside = outside && (Number(b.kind) == 0 || Number(b.kind) == 6);
        } else {
            outside = outside && !Simple(b.kind);
            anyHonour = anyHonour || Honour(b.kind);
        }
    }
    // A sequence is required, so all-triplet hands are left to the counts above. With an honour
    // anywhere the hand scores 2 han closed or 1 open; with only terminals it scores 3 or 2.
    if (outside && sequences > 0) han += anyHonour ? (closed ? 2 : 1) : (closed ? 3 : 2);

    int fu;
    // Besides the base 20 fu, a closed ron adds 10, tsumo 2, a single, edge or closed wait 2 and a
    // value pair 2. Triplets add 2 open or 4 concealed, doubled for terminals and honours and
    // multiplied by four for quads. For example, a closed ron on a closed wait with a concealed
    // triplet of kind 0 gives 20 + 10 + 2 + 8 = 40.
    if (pinfu && s.win.Has(WIN_TSUMO)) {
        fu = 20;
    } else {
        fu = 20;
        if (closed && !s.win.Has(WIN_TSUMO)) fu += 10;
        if (s.win.Has(WIN_TSUMO)) fu += 2;
        if (wait == Wait::TANKI || wait == Wait::PENCHAN || wait == Wait::KANCHAN) fu += 2;
        if (ValueKind(pair, s)) fu += 2;
        for (const Block& b : blocks) {
            if (b.shape == Shape::SEQUENCE) continue;
            int meldFu = b.open ? 2 : 4;
            if (!Simple(b.kind)) meldFu *= 2;
            if (b.shape == Shape::QUAD) meldFu *= 4;
            fu += meldFu;
        }
        // A reading that adds nothing to 20 without pinfu is raised to 30.
        if (fu == 20 && !pinfu) fu = 30;
    }
    // Rounds up to ten, so 32 becomes 40.
    fu = (fu + 9) / 10 * 10;
    return Finish(han, yakumanHan, fu, f);
}

// Every split of the concealed counts into blocks, lowest kind first.
void Splits(int* counts, std::vector<Block>& blocks, std::vector<std::vector<Block>>& out) {
    // The lowest remaining kind has to start a triplet or a sequence, because nothing below it can
    // cover it; this way each split appears once. Counts are restored after each branch. A kind
    // that fits neither ends the branch without output.
    int low = 0;
    while (low < 34 && counts[low] == 0) ++low;
    if (low == 34) {
        out.push_back(blocks);
        return;
    }
    if (counts[low] >= 3) {
        counts[low] -= 3;
        blocks.push_back({Shape::TRIPLET, low, false});
        Splits(counts, blocks, out);
        blocks.pop_back();
        counts[low] += 3;
    }
    // Sequences start only at number index 0..6 of a suit.
    if (low < 27 && low % 9 <= 6 && counts[low + 1] > 0 && counts[low + 2] > 0) {
        --counts[low], --counts[low + 1], --counts[low + 2];
        blocks.push_back({Shape::SEQUENCE, low, false});
        Splits(counts, blocks, out);
        blocks.pop_back();
        ++counts[low], ++counts[low + 1], ++counts[low + 2];
    }
}

}  // namespace

ReferenceScore ReferenceBestScore(const TestHand& hand, const Situation& s) {
    Facts f;
    for (Tile tile : hand.concealed) {
        ++f.hand[tile & 63];
        ++f.counts[tile & 63];
        // A red five is copy 0 of a five: a tile below 64 whose kind has index 4 in a number suit.
        if ((tile & 63) % 9 == 4 && (tile & 63) < 27 && tile < 64) ++f.red;
    }
    std::vector<Block> declared;
    for (const CMentsu& meld : hand.melds) {
        for (Tile tile : meld.ctt) {
            if (tile == kNoTile) continue;
            ++f.counts[tile & 63];
            if ((tile & 63) % 9 == 4 && (tile & 63) < 27 && tile < 64) ++f.red;
        }
        // Only a concealed quad keeps the hand closed. Every other meld enters as an open block at
        // its lowest kind.
        bool concealedQuad = meld.typ == KANTSU && meld.frm == 0;
        if (!concealedQuad) f.concealedHand = false;
        Shape shape = meld.typ == SHUNTSU  ? Shape::SEQUENCE
                      : meld.typ == KANTSU ? Shape::QUAD
                                           : Shape::TRIPLET;
        declared.push_back({shape, meld.min, !concealedQuad, concealedQuad});
    }
    f.winKind = hand.win & 63;
    auto countIndicated = [&](const std::vector<Tile>& indicators) {
        int total = 0;
        for (Tile tile : indicators) total += f.counts[NextDora(tile & 63)];
        return total;
    };
    // Dora count every tile of the indicated kind, melds included. Ura indicators count only under
    // riichi.
    f.dora = countIndicated(s.dora) + (s.win.riichiKind != 0 ? countIndicated(s.ura) : 0);

    ReferenceScore best;
    bool any = false;
    auto keep = [&](const ReferenceScore& score) {
        // The first reading is kept whatever it scores; later readings replace it only if Better.
        if (!any || Better(score, best)) best = score;
        any = true;
    };

    // Seven pairs.
    if (hand.melds.empty()) {
        int pairs = 0;
        // Needs exactly seven kinds with two tiles each; four of a kind does not count as two
        // pairs.
        for (int k = 0; k < 34; ++k) pairs += f.hand[k] == 2;
        if (pairs == 7) {
            Common c = CommonYaku(f, s, true);
            // Seven pairs score two han at a fixed 25 fu.
            keep(Finish(c.han + 2, c.yakumanHan, 25, f));
        }
    }
    Common common = CommonYaku(f, s, false);
    for (int pair = 0; pair < 34; ++pair) {
        if (f.hand[pair] < 2) continue;
        int counts[34];
        std::copy(f.hand, f.hand + 34, counts);
        counts[pair] -= 2;
        std::vector<Block> blocks;
        std::vector<std::vector<Block>> splits;
        Splits(counts, blocks, splits);
        for (std::vector<Block>& split : splits) {
            size_t handBlocks = split.size();
            split.insert(split.end(), declared.begin(), declared.end());
            // Splits that do not make exactly four blocks with the declared melds are dropped.
            if (split.size() != 4) continue;
            int w = f.winKind;
            if (pair == w) keep(ScoreSplit(split, pair, Wait::TANKI, -1, f, s, common));
            for (size_t i = 0; i < handBlocks; ++i) {
                const Block& b = split[i];
                if (b.shape == Shape::TRIPLET && b.kind == w) {
                    keep(ScoreSplit(split, pair, Wait::SHANPON, static_cast<int>(i), f, s, common));
                }
                // Only hand blocks (i < handBlocks) can hold the winning tile.
                if (b.shape != Shape::SEQUENCE || w < b.kind || w > b.kind + 2) continue;
                Wait wait;
                // A middle tile makes a closed wait. The low tile of 7-8-9 or the high tile of
                // 1-2-3 makes an edge wait. Any other end makes a two-sided wait. Number counts
                // from 0, so 6 is the seven.
                if (w == b.kind + 1)
                    wait = Wait::KANCHAN;
                else if (w == b.kind)
                    wait = Number(b.kind) == 6 ? Wait::PENCHAN : Wait::RYANMEN;
                else
                    wait = Number(b.kind) == 0 ? Wait::PENCHAN : Wait::RYANMEN;
                keep(ScoreSplit(split, pair, wait, static_cast<int>(i), f, s, common));
            }
        }
    }
    // With no reading at all, the default ReferenceScore is returned.
    return best;
}

namespace {

// Readings whose fu round alike pay alike; seven pairs keep 25.
int RoundedFu(int fu) {
    return fu == 25 ? 25 : (fu + 9) / 10 * 10;
}

}  // namespace

// Class and han must match. Fu is compared only below class 21, where it still changes the
// payment.
bool ScoresAsReference(const CHandResult& result, const ReferenceScore& expected) {
    return result.scalias == expected.scoreId && result.han == expected.han &&
           (expected.scoreId >= 21 || RoundedFu(result.fu) == expected.fu);
}
