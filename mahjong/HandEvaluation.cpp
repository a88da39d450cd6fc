#include "mahjong/HandEvaluation.h"

#include "mahjong/Scoring.h"
#include "mahjong/Wait.h"

namespace {

constexpr uint64_t Bit(int yaku) {
    return YakuBit(yaku);
}

// The declared melds sorted into the lists every reading extends.
struct DeclaredMelds {
    KindList sequences;          // declared sequences
    KindList triplets;           // declared triplets and quads
    KindList concealedTriplets;  // declared triplets and quads with frm 0
    uint64_t quadKinds = 0;      // bit k: a declared quad of kind k
    int quadCount = 0;
    bool concealed = true;  // no melds, or concealed quads only
    int red = 0;
};

// The tiles of one win with its situation.
struct HandInput {
    Tile winTile;
    int winKind;
    std::span<const Tile> concealedTiles;
    std::span<const CMentsu> melds;
    const WinSituation& situation;
    std::span<const Tile> doraIndicators, uraIndicators;
};

struct Counts {
    TileCounts hand{};
    int handSuits[kCountedSuitCount] = {};
    TileCounts all{};
    int allSuits[kCountedSuitCount] = {};
    int concealedRed = 0;
    int concealedCount = 0;
};

bool IsValidTileValue(Tile tile) {
    return tile >= 0 && tile <= 255 && IsDealtKind(KindOf(tile));
}

bool IsValidMeld(const CMentsu& meld) {
    if (!IsDealtKind(meld.min) || meld.red < 0 || meld.red > 4) {
        return false;
    }
    switch (meld.typ) {
        case SHUNTSU:
            return SuitOf(meld.min) < SUIT_HONOURS && NumberOf(meld.min) <= 6 &&
                   meld.max == meld.min + 2;
        case KOUTSU:
        case KANTSU:
            return meld.max == meld.min;
        default:
            return false;
    }
}

int CheckInput(const HandInput& in) {
    bool present = false;
    for (Tile tile : in.concealedTiles) {
        if (tile != NO_TILE && !IsValidTileValue(tile)) return EVAL_BAD_TILE;
        present = present || tile == in.winTile;
    }
    if (!IsValidTileValue(in.winTile) || !present) return EVAL_BAD_WINNING_TILE;
    if (in.melds.size() > 4) return EVAL_BAD_MELD;
    for (const CMentsu& meld : in.melds) {
        if (!IsValidMeld(meld)) return EVAL_BAD_MELD;
    }
    const WinSituation& situation = in.situation;
    if (situation.roundWind < KIND_EAST || situation.roundWind > KIND_NORTH ||
        situation.seatWind < KIND_EAST || situation.seatWind > KIND_NORTH) {
        return EVAL_BAD_WIND;
    }
    for (std::span<const Tile> list : {in.doraIndicators, in.uraIndicators}) {
        for (Tile tile : list) {
            if (tile != NO_TILE && !IsValidTileValue(tile)) return EVAL_BAD_INDICATOR;
        }
    }
    return EVAL_OK;
}

void SortDeclared(std::span<const CMentsu> melds, DeclaredMelds& declared) {
    for (const CMentsu& meld : melds) {
        declared.red += meld.red;
        if (meld.typ == SHUNTSU) {
            declared.sequences.Push(meld.min);
            declared.concealed = false;
            continue;
        }
        declared.triplets.Push(meld.min);
        if (meld.frm == MELD_FROM_OWN) {
            declared.concealedTriplets.Push(meld.min);
        }
        if (meld.typ == KANTSU) {
            declared.quadKinds |= uint64_t{1} << meld.min;
            ++declared.quadCount;
        }
        if (meld.typ != KANTSU || meld.frm != MELD_FROM_OWN) {
            declared.concealed = false;
        }
    }
}

// Counts of the concealed tiles and of the whole hand; false when the hand is not fourteen
// tiles (a quad counting three) or holds a kind more than four times.
bool BuildCounts(const HandInput& in, uint64_t quadKinds, Counts& counts) {
    bool overFour = false;
    for (Tile tile : in.concealedTiles) {
        if (tile == NO_TILE) continue;
        int kind = KindOf(tile);
        overFour = overFour || ++counts.hand[kind] > 4;
        ++counts.handSuits[TileSuitTable[kind]];
        ++counts.concealedCount;
        counts.concealedRed += IsRedFive(tile);
    }
    counts.all = counts.hand;
    for (int s = 0; s < kCountedSuitCount; ++s) counts.allSuits[s] = counts.handSuits[s];
    for (const CMentsu& meld : in.melds) {
        if (meld.typ == SHUNTSU) {
            for (int i = 0; i < 3; ++i) ++counts.all[meld.min + i];
        } else {
            counts.all[meld.min] += 3;
        }
        counts.allSuits[TileSuitTable[meld.min]] += 3;
    }
    // A quad stands in the counts as three tiles; the fourth is still a tile of its kind.
    for (const CMentsu& meld : in.melds) {
        for (int i = 0; i < (meld.typ == SHUNTSU ? 3 : 1); ++i) {
            int kind = meld.min + i;
            overFour = overFour || counts.all[kind] + static_cast<int>(quadKinds >> kind & 1) > 4;
        }
    }
    return !overFour &&
           counts.concealedCount + 3 * static_cast<int>(in.melds.size()) == kWinningHandTiles;
}

int IndicatedCount(std::span<const Tile> indicators, const Counts& counts,
                   const DeclaredMelds& declared) {
    int total = 0;
    for (Tile indicator : indicators) {
        if (indicator == NO_TILE) continue;
        int dora = DoraOf(KindOf(indicator));
        total += counts.all[dora] + static_cast<int>(declared.quadKinds >> dora & 1);
    }
    return total;
}

// The yaku of a triplet of a value wind; doubled when it is both round and seat wind.
int WindYaku(int wind, bool doubled) {
    switch (wind) {
        case KIND_EAST:
            return doubled ? YAKU_DOUBLE_EAST : YAKU_EAST;
        case KIND_SOUTH:
            return doubled ? YAKU_DOUBLE_SOUTH : YAKU_SOUTH;
        case KIND_WEST:
            return doubled ? YAKU_DOUBLE_WEST : YAKU_WEST;
        default:
            return doubled ? YAKU_DOUBLE_NORTH : YAKU_NORTH;
    }
}

// The yaku of a dragon triplet.
int DragonYaku(int dragon) {
    switch (dragon) {
        case KIND_WHITE:
            return YAKU_WHITE;
        case KIND_GREEN:
            return YAKU_GREEN;
        default:
            return YAKU_RED;
    }
}

// The yaku that depend only on the counts and the situation, with the dora counts.
uint64_t SituationYaku(const HandInput& in, const Counts& counts, const DeclaredMelds& declared,
                       int& dora, int& ura, int& aka) {
    const TileCounts& all = counts.all;
    const WinSituation& situation = in.situation;
    uint64_t yaku = 0;
    ura = 0;
    if (situation.riichiKind != RIICHI_NONE) {
        yaku |= Bit(situation.riichiKind == RIICHI_SINGLE ? YAKU_RIICHI : YAKU_DOUBLE_RIICHI);
        if (situation.Has(WIN_IPPATSU)) yaku |= Bit(YAKU_IPPATSU);
        ura = IndicatedCount(in.uraIndicators, counts, declared);
        if (ura > 0) yaku |= Bit(YAKU_URA_DORA);
    }
    dora = IndicatedCount(in.doraIndicators, counts, declared);
    if (dora > 0) yaku |= Bit(YAKU_DORA);
    aka = 0;
    if (CountOfKinds(all, kRedFiveKinds) != 0) {
        aka = counts.concealedRed + declared.red;
        if (aka > 0) yaku |= Bit(YAKU_AKA_DORA);
    }
    const bool tsumo = situation.Has(WIN_TSUMO);
    if (tsumo && declared.concealed) yaku |= Bit(YAKU_MENZEN_TSUMO);
    if (situation.Has(WIN_CHANKAN)) {
        yaku |= Bit(YAKU_CHANKAN);
    } else if (situation.Has(WIN_RINSHAN)) {
        yaku |= Bit(YAKU_RINSHAN);
    } else if (situation.Has(WIN_HOUTEI)) {
        yaku |= Bit(YAKU_HOUTEI);
    } else if (situation.Has(WIN_HAITEI)) {
        yaku |= Bit(YAKU_HAITEI);
    } else if (situation.Has(WIN_FIRST_TURN)) {
        if (!tsumo) {
            yaku |= Bit(YAKU_RENHOU);
        } else {
            yaku |= Bit(situation.seatWind == KIND_EAST ? YAKU_TENHOU : YAKU_CHIIHOU);
        }
    }
    const int roundWind = situation.roundWind;
    const int seatWind = situation.seatWind;
    if (roundWind == seatWind) {
        if (all[roundWind] == 3) yaku |= Bit(WindYaku(roundWind, true));
    } else {
        if (all[roundWind] == 3) yaku |= Bit(WindYaku(roundWind, false));
        if (all[seatWind] == 3) yaku |= Bit(WindYaku(seatWind, false));
    }
    for (int kind : kDragonKinds) {
        if (all[kind] == 3) yaku |= Bit(DragonYaku(kind));
    }
    // A triplet of every dragon (or wind), or of all but one and a pair of that one.
    int dragons = CountOfKinds(all, kDragonKinds);
    if (dragons == 9) yaku |= Bit(YAKU_DAISANGEN);
    if (dragons == 8) yaku |= Bit(YAKU_SHOUSANGEN);
    int winds = CountOfKinds(all, kWindKinds);
    if (winds == 12) yaku |= Bit(YAKU_DAISUUSHII);
    if (winds == 11) yaku |= Bit(YAKU_SHOUSUUSHII);

    int terminals = CountOfKinds(all, kTerminalKinds);
    int honours = counts.allSuits[SUIT_HONOURS];
    int numberTiles = kWinningHandTiles - honours;
    if (terminals + honours == 0) {
        yaku |= Bit(YAKU_TANYAO);
    } else if (terminals == numberTiles) {
        if (terminals == kWinningHandTiles) {
            yaku |= Bit(YAKU_CHINROUTOU);
        } else if (honours == kWinningHandTiles) {
            yaku |= Bit(YAKU_TSUUIISOU);
        } else {
            yaku |= Bit(YAKU_HONROUTOU);
        }
    }
    if (CountOfKinds(all, kGreenKinds) == kWinningHandTiles) {
        yaku |= Bit(YAKU_RYUUIISOU);
    } else {
        bool flush = false;
        for (int s = 0; s < kNumberSuitCount; ++s) {
            if (counts.allSuits[s] == kWinningHandTiles) {
                yaku |= Bit(YAKU_CHINITSU);
                flush = true;
                break;
            }
        }
        for (int s = 0; s < kNumberSuitCount && !flush; ++s) {
            if (counts.allSuits[s] == numberTiles) {
                yaku |= Bit(YAKU_HONITSU);
                break;
            }
        }
    }
    if (declared.quadCount == 4) yaku |= Bit(YAKU_SUUKANTSU);
    if (declared.quadCount == 3) yaku |= Bit(YAKU_SANKANTSU);

    // Nine gates: 1112345678999 of one suit and one more tile of it, all concealed.
    for (int s = 0; s < kNumberSuitCount; ++s) {
        if (counts.handSuits[s] < kWinningHandTiles - 1) continue;
        const int* c = &counts.hand[SuitBase(s)];
        bool gates = c[0] >= 3 && c[kSuitKindCount - 1] >= 3;
        for (int i = 1; i < kSuitKindCount - 1 && gates; ++i) gates = c[i] >= 1;
        if (gates) {
            bool pure = !(yaku & Bit(YAKU_TENHOU)) && counts.hand[in.winKind] % 2 == 0;
            yaku |= Bit(pure ? YAKU_PURE_NINE_GATES : YAKU_NINE_GATES);
        }
    }

    // Thirteen orphans: every terminal and honour kind, and no other tile.
    bool orphans = terminals + honours == kWinningHandTiles;
    int orphanTiles = 0;
    for (int kind : OrphanKinds) {
        if (!orphans) break;
        orphans = all[kind] != 0;
        orphanTiles += all[kind];
    }
    if (orphans && orphanTiles == kWinningHandTiles) {
        bool dealerFirst = situation.Has(WIN_FIRST_TURN) && seatWind == KIND_EAST;
        yaku |= Bit(dealerFirst || all[in.winKind] != 2 ? YAKU_THIRTEEN_ORPHANS
                                                        : YAKU_THIRTEEN_ORPHANS_13_SIDED);
    }
    ClearNonYakumanIfYakuman(yaku);
    return yaku;
}

// Whether candidate scores better than best: class, then han, then fu; ties keep best.
bool IsBetter(const CHandResult& candidate, const CHandResult& best) {
    if (candidate.scalias != best.scalias) return candidate.scalias > best.scalias;
    if (candidate.han != best.han) return candidate.han > best.han;
    return candidate.fu > best.fu;
}

// Whether kindSet (bit k for kind k) holds a character kind and the kinds of the same
// number in circles and bamboos.
bool InAllNumberSuits(uint64_t kindSet, int kind) {
    return kind < SuitBase(SUIT_CIRCLES) && (kindSet >> (kind + SuitBase(SUIT_CIRCLES)) & 1) &&
           (kindSet >> (kind + SuitBase(SUIT_BAMBOOS)) & 1);
}

bool IsValuePair(int kind, int roundWind, int seatWind) {
    return IsDragon(kind) || kind == roundWind || kind == seatWind;
}

void Append(KindList& target, const KindList& source) {
    for (int i = 0; i < source.count; ++i) target.Push(source.kinds[i]);
}

struct Reading {
    KindList handSequences;
    KindList handTriplets;
    KindList allSequences;
    KindList allTriplets;
    KindList concealedTriplets;

    void Build(const DeclaredMelds& declared) {
        allSequences = handSequences;
        Append(allSequences, declared.sequences);
        allTriplets = handTriplets;
        Append(allTriplets, declared.triplets);
        concealedTriplets = handTriplets;
        Append(concealedTriplets, declared.concealedTriplets);
    }
};

void ResetResult(CHandResult& result) {
    std::vector<int> keep = std::move(result.c_pai);
    keep.clear();
    result = CHandResult();
    result.c_pai = std::move(keep);
}

}  // namespace

const char* EvaluateStatusText(int status) {
    switch (status) {
        case EVAL_OK:
            return "ok";
        case EVAL_BAD_TILE:
            return "a concealed tile is outside kinds 0..33";
        case EVAL_BAD_WINNING_TILE:
            return "the winning tile is invalid or not among the concealed tiles";
        case EVAL_BAD_MELD:
            return "more than four melds, or a meld that is no sequence, triplet or quad";
        case EVAL_BAD_WIND:
            return "a wind is outside 27..30";
        case EVAL_BAD_INDICATOR:
            return "a dora indicator is outside kinds 0..33";
        case EVAL_BAD_TILE_COUNT:
            return "the hand is not fourteen tiles or holds a kind more than four times";
        default:
            return "unknown status";
    }
}

void JudgeDecomposition(CHandResult& result, uint64_t situationYaku, int dora, int ura, int aka,
                        const KindList& allTriplets, const KindList& allSequences,
                        const KindList& concealedTriplets, const KindList& handSequences,
                        std::span<const CMentsu> melds, bool concealed, bool tsumo,
                        bool pairNonValue, int pairKind, Tile winTile) {
    result.dora = dora;
    result.ura = ura;
    result.aka = aka;
    result.i_fnh = !pairNonValue;
    result.i_chi = result.i_kui = result.i_tsm = result.i_mzr = 0;
    if (tsumo) {
        result.i_tsm = 1;
    } else if (concealed) {
        result.i_mzr = 1;
    }
    result.head = pairKind;
    result.machi = WAIT_UNDEFINED;
    uint64_t yaku = situationYaku;

    bool outside = IsTerminalOrHonour(pairKind);
    bool withHonour = IsHonour(pairKind);
    for (int i = 0; i < allTriplets.count; ++i) {
        int kind = allTriplets.kinds[i];
        withHonour = withHonour || IsHonour(kind);
        outside = outside && IsTerminalOrHonour(kind);
    }
    uint64_t sequenceSet = 0;
    for (int i = 0; i < allSequences.count; ++i) {
        int number = NumberOf(allSequences.kinds[i]);
        outside = outside && (number == 0 || number == 6);
        sequenceSet |= uint64_t{1} << allSequences.kinds[i];
    }
    uint64_t tripletSet = 0;
    for (int i = 0; i < allTriplets.count; ++i) tripletSet |= uint64_t{1} << allTriplets.kinds[i];

    for (int i = 0; i < allTriplets.count; ++i) {
        if (InAllNumberSuits(tripletSet, allTriplets.kinds[i])) yaku |= Bit(YAKU_SANSHOKU_DOUKOU);
    }

    // Repeated sequences: three alike make one repeat, four alike two.
    int repeat[3] = {-1, -1, -1};
    uint64_t handStarts = 0;
    for (int i = 0; i < handSequences.count; ++i) {
        int kind = handSequences.kinds[i];
        if (handStarts >> kind & 1) {
            for (int& slot : repeat) {
                if (slot < 0) {
                    slot = kind;
                    break;
                }
            }
        }
        handStarts |= uint64_t{1} << kind;
    }
    if (repeat[1] >= 0 && repeat[1] == repeat[0]) repeat[1] = repeat[2];

    for (int i = 0; i < allSequences.count; ++i) {
        int start = allSequences.kinds[i];
        if (InAllNumberSuits(sequenceSet, start)) yaku |= Bit(YAKU_SANSHOKU);
        // 1-2-3, 4-5-6 and 7-8-9 of one suit.
        if (NumberOf(start) == 0 && (sequenceSet >> (start + 3) & 1) &&
            (sequenceSet >> (start + 6) & 1)) {
            yaku |= Bit(YAKU_ITTSU);
        }
    }
    if (concealed) {
        if (repeat[1] >= 0) {
            yaku |= Bit(YAKU_RYANPEIKOU);
        } else if (repeat[0] >= 0) {
            yaku |= Bit(YAKU_IIPEIKOU);
        }
    }
    if (outside && !(yaku & Bit(YAKU_HONROUTOU))) {
        yaku |= Bit(withHonour ? YAKU_CHANTA : YAKU_JUNCHAN);
    }

    int winKind = KindOf(winTile);
    int winNumber = NumberOf(winKind);
    int allCount = allTriplets.count;
    int concealedCount = concealedTriplets.count;
    if (allCount == 4 && concealedCount == 4) {
        if (pairKind == winKind) {
            yaku |= Bit(YAKU_SUUANKOU_TANKI);
        } else if (tsumo) {
            yaku |= Bit(YAKU_SUUANKOU);
        } else {
            yaku |= Bit(YAKU_SANANKOU) | Bit(YAKU_TOITOI);
        }
    } else if (allCount == 4) {
        if ((tsumo || pairKind == winKind) && concealedCount == 3) yaku |= Bit(YAKU_SANANKOU);
        yaku |= Bit(YAKU_TOITOI);
    } else if (concealedCount == 3) {
        if (tsumo || pairKind == winKind) {
            yaku |= Bit(YAKU_SANANKOU);
        } else {
            // On a ron the three triplets stay concealed only when the winning tile
            // completed a concealed sequence.
            if (winNumber >= 1 && (handStarts >> (winKind - 1) & 1)) {
                result.machi = WAIT_KANCHAN;
            } else if (winNumber >= 2 && (handStarts >> (winKind - 2) & 1)) {
                result.machi = winNumber == 2 ? WAIT_PENCHAN : WAIT_RYANMEN;
            } else if (handStarts >> winKind & 1) {
                result.machi = winNumber == 6 ? WAIT_PENCHAN : WAIT_RYANMEN;
            }
            if (result.machi != WAIT_UNDEFINED) yaku |= Bit(YAKU_SANANKOU);
        }
    }

    bool pinfuShape = concealed && pairNonValue && handSequences.count == 4 &&
                      (result.machi == WAIT_UNDEFINED || result.machi == WAIT_RYANMEN);
    if (pinfuShape && ((winNumber >= 3 && (handStarts >> (winKind - 2) & 1)) ||
                       (winNumber <= 5 && IsNumberKind(winKind) && (handStarts >> winKind & 1)))) {
        result.machi = WAIT_RYANMEN;
        yaku |= Bit(YAKU_PINFU);
    } else if (result.machi == WAIT_UNDEFINED) {
        result.machi = WaitKindOf(pairKind, winKind, handStarts);
    }
    result.yaku = yaku;

    int slot = 0;
    for (int i = 0; i < concealedTriplets.count && slot < 4; ++i) {
        int x = concealedTriplets.kinds[i];
        bool declaredHere = false;
        for (const CMentsu& meld : melds) {
            declaredHere =
                declaredHere || (meld.typ != SHUNTSU && meld.frm == MELD_FROM_OWN && meld.min == x);
        }
        if (!declaredHere) result.mentsu[slot++].Set(x, x, x, NO_TILE, MELD_FROM_OWN);
    }
    for (int i = 0; i < handSequences.count && slot < 4; ++i) {
        int x = handSequences.kinds[i];
        result.mentsu[slot++].Set(x, x + 1, x + 2, NO_TILE, MELD_FROM_OWN);
    }
    for (const CMentsu& meld : melds) {
        if (slot < 4) result.mentsu[slot++] = meld;
    }
    while (slot < 4) result.mentsu[slot++] = CMentsu();
    result.mentsu[4].Set(pairKind, pairKind, NO_TILE, NO_TILE, MELD_FROM_OWN);
    result.mentsu[4].fu = pairNonValue ? 0 : 2;

    OpenShanponRonTriplet(result, winKind);
    result.i_mzn = concealed;
    result.ComputeScore();
    result.sp_type = SHAPE_REGULAR;
}

namespace {

int Evaluate(CHandResult& best, const HandInput& in) {
    DeclaredMelds declared;
    SortDeclared(in.melds, declared);
    Counts counts;
    if (!BuildCounts(in, declared.quadKinds, counts)) {
        return EVAL_BAD_TILE_COUNT;
    }

    CHandResult candidate;
    const WinSituation& situation = in.situation;
    if (situation.riichiKind != RIICHI_NONE) {
        best.i_rch = candidate.i_rch = 1;
    }
    int dora = 0, ura = 0, aka = 0;
    uint64_t situationYaku = SituationYaku(in, counts, declared, dora, ura, aka);
    bool found = false;

    if (situationYaku & (Bit(YAKU_THIRTEEN_ORPHANS) | Bit(YAKU_THIRTEEN_ORPHANS_13_SIDED))) {
        ThirteenOrphansResult(best, situationYaku);
        found = true;
    } else {
        TileCounts& hand = counts.hand;
        int* suits = counts.handSuits;
        // A suit that does not hold the pair reads the same for every pair kind.
        // The suit of 2, 5, 8, ... tiles holds the pair and is read per pair kind instead.
        KindList suitSequences[kCountedSuitCount], suitTriplets[kCountedSuitCount];
        bool suitRead[kCountedSuitCount] = {};
        auto readSuit = [&](int s) {
            if (!suitRead[s]) {
                DecomposeSuit(&hand[SuitBase(s)], SuitBase(s), suitSequences[s], suitTriplets[s]);
                suitRead[s] = true;
            }
        };
        for (int s = 0; s < kCountedSuitCount; ++s) {
            if (suits[s] != 0 && suits[s] % 3 != 2) readSuit(s);
        }
        for (int k = 0; k < TILE_KIND_COUNT; ++k) {
            int suit = TileSuitTable[k];
            // Only a suit of 2, 5, 8, ... tiles can give up the pair and still come apart.
            if (suits[suit] % 3 != 2) {
                k = suit == SUIT_HONOURS ? TILE_KIND_COUNT : SuitBase(suit) + kSuitKindCount - 1;
                continue;
            }
            if (hand[k] < 2) continue;
            hand[k] -= 2;
            suits[suit] -= 2;
            KindList pairSequences, pairTriplets;
            bool complete =
                DecomposeSuit(&hand[SuitBase(suit)], SuitBase(suit), pairSequences, pairTriplets);
            if (suits[suit] != 0 && !(suits[suit] % 3 == 0 && complete)) {
                hand[k] += 2;
                suits[suit] += 2;
                continue;
            }
            bool pairNonValue = !IsValuePair(k, situation.roundWind, situation.seatWind);
            Reading plain;
            for (int s = 0; s < kCountedSuitCount; ++s) {
                if (s != suit && suits[s] != 0) readSuit(s);
                Append(plain.handSequences, s == suit ? pairSequences : suitSequences[s]);
                Append(plain.handTriplets, s == suit ? pairTriplets : suitTriplets[s]);
            }
            plain.Build(declared);
            if (plain.allTriplets.count + plain.allSequences.count < 4) {
                break;
            }
            auto judge = [&](const Reading& reading) {
                JudgeDecomposition(candidate, situationYaku, dora, ura, aka, reading.allTriplets,
                                   reading.allSequences, reading.concealedTriplets,
                                   reading.handSequences, in.melds, declared.concealed,
                                   situation.Has(WIN_TSUMO), pairNonValue, k, in.winTile);
                if (IsBetter(candidate, best)) {
                    best = candidate;
                    found = true;
                }
            };
            judge(plain);

            // Three triplets of consecutive kinds also read as three identical sequences.
            int starts[2] = {-1, -1};
            if (plain.handTriplets.count >= 3) {
                for (int i = 0; i < plain.handTriplets.count; ++i) {
                    int x = plain.handTriplets.kinds[i];
                    if (IsNumberKind(x) && NumberOf(x) <= kLastSequenceStart &&
                        plain.handTriplets.Contains(x + 1) && plain.handTriplets.Contains(x + 2)) {
                        starts[starts[0] < 0 ? 0 : 1] = x;
                    }
                }
            }
            for (int x : starts) {
                if (x < 0) continue;
                Reading reread = plain;
                reread.handTriplets.RemoveOne(x);
                reread.handTriplets.RemoveOne(x + 1);
                reread.handTriplets.RemoveOne(x + 2);
                for (int i = 0; i < 3; ++i) reread.handSequences.Push(x);
                reread.Build(declared);
                judge(reread);
            }
            hand[k] += 2;
            suits[suit] += 2;
        }

        bool pairsOnly = declared.concealed && in.melds.empty();
        for (int k = 0; k < TILE_KIND_COUNT && pairsOnly; ++k) {
            pairsOnly = counts.all[k] == 0 || counts.all[k] == 2;
        }
        if (pairsOnly) {
            SevenPairsResult(candidate, situationYaku, dora, ura, aka);
            if (IsBetter(candidate, best)) {
                best = candidate;
                found = true;
            }
        }
    }

    if (situation.Has(WIN_FIRST_TURN) && situation.Has(WIN_TSUMO) &&
        (best.yaku & Bit(YAKU_SUUANKOU_TANKI))) {
        best.yaku = (best.yaku & ~Bit(YAKU_SUUANKOU_TANKI)) | Bit(YAKU_SUUANKOU);
        best.ComputeScore();
    }
    if (ClearNonYakumanIfYakuman(best.yaku)) {
        best.dora = best.ura = best.aka = 0;
        if (best.sp_type == SHAPE_SEVEN_PAIRS) {
            // The cleared seven-pairs han must leave the total too.
            ComputeHan(best);
            best.scalias = ScoreClass(kSevenPairsFu, best.han, true);
        }
    }
    bool special = (best.yaku & (Bit(YAKU_CHIITOITSU) | Bit(YAKU_THIRTEEN_ORPHANS) |
                                 Bit(YAKU_THIRTEEN_ORPHANS_13_SIDED))) != 0 ||
                   best.sp_type != SHAPE_REGULAR;
    if (found && !special) {
        FixWaitAndTiles(best, in.concealedTiles, in.melds, in.winTile,
                        !IsValuePair(best.head, situation.roundWind, situation.seatWind));
    }
    return EVAL_OK;
}

}  // namespace

int EvaluateHand(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                 std::span<const CMentsu> melds, const WinSituation& situation,
                 std::span<const Tile> doraIndicators, std::span<const Tile> uraIndicators) {
    const HandInput in{winTile,   KindOf(winTile), concealedTiles, melds,
                       situation, doraIndicators,  uraIndicators};
    ResetResult(result);
    int status = CheckInput(in);
    if (status == EVAL_OK) {
        status = Evaluate(result, in);
    }
    if (status != EVAL_OK) {
        ResetResult(result);
        return status;
    }
    result.i_oya = situation.seatWind == KIND_EAST;
    result.c_pai.assign(concealedTiles.begin(), concealedTiles.end());
    return EVAL_OK;
}

int EvaluateHand(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                 std::span<const CMentsu> melds, int riichiKind, bool ippatsu, bool tsumo,
                 bool chankan, bool rinshan, bool houtei, bool haitei, bool firstTurn,
                 int roundWind, int seatWind, std::span<const Tile> doraIndicators,
                 std::span<const Tile> uraIndicators) {
    WinSituation situation;
    situation.riichiKind = riichiKind;
    situation.Set(WIN_IPPATSU, ippatsu);
    situation.Set(WIN_TSUMO, tsumo);
    situation.Set(WIN_CHANKAN, chankan);
    situation.Set(WIN_RINSHAN, rinshan);
    situation.Set(WIN_HOUTEI, houtei);
    situation.Set(WIN_HAITEI, haitei);
    situation.Set(WIN_FIRST_TURN, firstTurn);
    situation.roundWind = roundWind;
    situation.seatWind = seatWind;
    return EvaluateHand(result, winTile, concealedTiles, melds, situation, doraIndicators,
                        uraIndicators);
}

int EvaluateHandWrapper(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                        std::span<const CMentsu> melds, int riichiKind, bool ippatsu, bool tsumo,
                        bool chankan, bool rinshan, bool houtei, bool haitei, bool firstTurn,
                        int roundWind, int seatWind, std::span<const Tile> doraIndicators,
                        std::span<const Tile> uraIndicators) {
    return EvaluateHand(result, winTile, concealedTiles, melds, riichiKind, ippatsu, tsumo, chankan,
                        rinshan, houtei, haitei, firstTurn, roundWind, seatWind, doraIndicators,
                        uraIndicators);
}
