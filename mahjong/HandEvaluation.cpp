/*
 * Scores a winning hand. EvaluateHand checks the input, and Evaluate counts the tiles and works
 * out the yaku that need only the counts and the situation through SituationYaku's rule tables. It
 * then tries every pair kind, splits the remaining tiles of each suit into sequences and triplets,
 * and lets JudgeDecomposition score each reading, keeping the best by IsBetter. Seven pairs and
 * thirteen orphans are scored through their own results. When a yakuman is found the dora counts
 * are zeroed, and a regular best gets its wait and tiles fixed.
 */
#include "mahjong/HandEvaluation.h"

#include <iterator>
#include <utility>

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
    // The red fives on the declared melds, added to the concealed ones for aka dora.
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

// hand counts the concealed tiles; all adds each declared meld as three tiles, its suit taken from
// the meld's lowest kind.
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
        // A sequence must lie in a number suit, start at number 6 or lower, with numbers counted
        // from 0, and end two kinds up.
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

// The checks run in a fixed order and report the first failure: concealed tiles, then the winning
// tile, melds, winds and indicators. kNoTile entries are allowed among the concealed tiles and
// indicators, and the winning tile must appear among the concealed ones.
int CheckInput(const HandInput& in) {
    bool present = false;
    for (Tile tile : in.concealedTiles) {
        if (tile != kNoTile && !IsValidTileValue(tile)) return EVAL_BAD_TILE;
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
            if (tile != kNoTile && !IsValidTileValue(tile)) return EVAL_BAD_INDICATOR;
        }
    }
    return EVAL_OK;
}

// Only quads taken from the seat's own tiles keep the hand concealed; a sequence, a called meld or
// even an own triplet opens it. concealedTriplets takes own triplets and quads, and quadKinds and
// quadCount take every quad.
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
        if (tile == kNoTile) continue;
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
            // A sequence adds one to each of its three kinds; a triplet or quad adds three to its
            // kind.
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
    // With two melds, for example, exactly eight concealed tiles are needed.
    return !overFour &&
           counts.concealedCount + 3 * static_cast<int>(in.melds.size()) == kWinningHandTiles;
}

int IndicatedCount(std::span<const Tile> indicators, const Counts& counts,
                   const DeclaredMelds& declared) {
    // Each indicator adds every tile of the kind it points to across the whole hand, plus one when
    // that kind is a declared quad; a repeated indicator counts again, so two indicators for a
    // kind held as a triplet give 6.
    int total = 0;
    for (Tile indicator : indicators) {
        if (indicator == kNoTile) continue;
        int dora = DoraOf(KindOf(indicator));
        total += counts.all[dora] + static_cast<int>(declared.quadKinds >> dora & 1);
    }
    return total;
}

// What the yaku that depend only on the counts and the situation look at, worked out once.
struct CountFacts {
    uint8_t flags;  // WinFlag bits
    int riichiKind;
    int roundWind;
    int seatWind;
    // A reference to the caller's counts, so the facts are valid only while those counts live.
    const TileCounts& all;
    bool concealed;
    int quadCount;
    int terminals;           // terminal tiles
    int honours;             // honour tiles
    int dragons;             // dragon tiles
    int winds;               // wind tiles
    int greens;              // tiles of the all-green kinds
    bool oneSuit;            // one number suit holds every tile
    bool oneSuitAndHonours;  // one number suit holds every number tile
    bool nineGatesShape;     // 1112345678999 of one suit and one more tile of it, concealed
    bool nineGatesOnPair;    // ... won on the tile held twice or four times
    bool orphansShape;       // every terminal and honour kind, and no other tile
    bool orphansOnPair;      // ... won on the kind held twice
};

// A rule of the count yaku: the yaku, and whether a hand has it.
struct CountYakuRule {
    int yaku;
    bool (*applies)(const CountFacts&);
};

// Whether of the given flags exactly `flag` is set.
bool OnlyFlag(const CountFacts& f, uint8_t flag, uint8_t among) {
    return (f.flags & among) == flag;
}
bool IsTsumo(const CountFacts& f) {
    return (f.flags & WIN_TSUMO) != 0;
}
bool IsRiichi(const CountFacts& f) {
    return f.riichiKind == RIICHI_SINGLE;
}
bool IsDoubleRiichi(const CountFacts& f) {
    // Any riichi kind other than none and single counts as double.
    return f.riichiKind != RIICHI_NONE && f.riichiKind != RIICHI_SINGLE;
}
bool IsIppatsu(const CountFacts& f) {
    return f.riichiKind != RIICHI_NONE && (f.flags & WIN_IPPATSU) != 0;
}
bool IsMenzenTsumo(const CountFacts& f) {
    return IsTsumo(f) && f.concealed;
}
// The quad, last-tile and first-turn wins exclude each other, the first listed first.
constexpr uint8_t kQuadWins = WIN_CHANKAN | WIN_RINSHAN;
constexpr uint8_t kLastTileWins = kQuadWins | WIN_HOUTEI | WIN_HAITEI;
bool IsChankan(const CountFacts& f) {
    return (f.flags & WIN_CHANKAN) != 0;
}
bool IsRinshan(const CountFacts& f) {
    // With both WIN_RINSHAN and WIN_CHANKAN set, the masked flags hold both bits, so only chankan
    // applies.
    return OnlyFlag(f, WIN_RINSHAN, kQuadWins);
}
bool IsHoutei(const CountFacts& f) {
    return OnlyFlag(f, WIN_HOUTEI, kQuadWins | WIN_HOUTEI);
}
bool IsHaitei(const CountFacts& f) {
    return OnlyFlag(f, WIN_HAITEI, kLastTileWins);
}
bool IsFirstTurnWin(const CountFacts& f) {
    return OnlyFlag(f, WIN_FIRST_TURN, kLastTileWins | WIN_FIRST_TURN);
}
// The first-turn yaku of the win, -1 when it has none.
int FirstTurnYakuOf(const CountFacts& f) {
    return IsFirstTurnWin(f) ? FirstTurnYaku({f.riichiKind, f.flags, f.roundWind, f.seatWind}) : -1;
}
bool IsRenhou(const CountFacts& f) {
    return FirstTurnYakuOf(f) == YAKU_RENHOU;
}
bool IsTenhou(const CountFacts& f) {
    return FirstTurnYakuOf(f) == YAKU_TENHOU;
}
bool IsChiihou(const CountFacts& f) {
    return FirstTurnYakuOf(f) == YAKU_CHIIHOU;
}

// A triplet of the wind as the round or the seat wind, and as both.
template <int Wind>
bool IsWindTriplet(const CountFacts& f) {
    // Needing different winds keeps this and the double-wind rule apart; a declared quad counts
    // three in all, so it qualifies like a triplet.
    return f.roundWind != f.seatWind && (f.roundWind == Wind || f.seatWind == Wind) &&
           f.all[Wind] == 3;
}
template <int Wind>
bool IsDoubleWindTriplet(const CountFacts& f) {
    return f.roundWind == Wind && f.seatWind == Wind && f.all[Wind] == 3;
}
template <int Dragon>
bool IsDragonTriplet(const CountFacts& f) {
    return f.all[Dragon] == 3;
}
// A triplet of every dragon (or wind), or of all but one and a pair of that one.
bool IsDaisangen(const CountFacts& f) {
    // dragons counts the dragon tiles of the whole hand, with a quad standing as three.
    return f.dragons == 9;
}
bool IsShousangen(const CountFacts& f) {
    return f.dragons == 8;
}
bool IsDaisuushii(const CountFacts& f) {
    return f.winds == 12;
}
bool IsShousuushii(const CountFacts& f) {
    return f.winds == 11;
}

bool IsTanyao(const CountFacts& f) {
    return f.terminals + f.honours == 0;
}
bool IsChinroutou(const CountFacts& f) {
    return f.terminals == kWinningHandTiles;
}
bool IsTsuuiisou(const CountFacts& f) {
    return f.honours == kWinningHandTiles;
}
bool IsHonroutou(const CountFacts& f) {
    // Requiring both kinds leaves all-terminal and all-honour hands to their own yaku.
    return f.terminals + f.honours == kWinningHandTiles && f.terminals != 0 && f.honours != 0;
}
bool IsRyuuiisou(const CountFacts& f) {
    return f.greens == kWinningHandTiles;
}
bool IsChinitsu(const CountFacts& f) {
    // Chinitsu and honitsu both yield to ryuuiisou.
    return f.oneSuit && !IsRyuuiisou(f);
}
bool IsHonitsu(const CountFacts& f) {
    return f.oneSuitAndHonours && !f.oneSuit && !IsRyuuiisou(f);
}
bool IsSuukantsu(const CountFacts& f) {
    return f.quadCount == 4;
}
bool IsSankantsu(const CountFacts& f) {
    return f.quadCount == 3;
}
// Pure when won on the tile the gates hold once more, which a dealer's first draw never is.
bool IsPureNineGates(const CountFacts& f) {
    return f.nineGatesShape && f.nineGatesOnPair && !IsTenhou(f);
}
bool IsNineGates(const CountFacts& f) {
    return f.nineGatesShape && !IsPureNineGates(f);
}
// Thirteen-sided when won on the doubled kind, except on a dealer's first draw.
bool IsThirteenSidedWin(const CountFacts& f) {
    const bool dealerFirst = (f.flags & WIN_FIRST_TURN) != 0 && f.seatWind == KIND_EAST;
    return f.orphansOnPair && !dealerFirst;
}
bool IsThirteenOrphans(const CountFacts& f) {
    return f.orphansShape && !IsThirteenSidedWin(f);
}
bool IsThirteenOrphans13Sided(const CountFacts& f) {
    return f.orphansShape && IsThirteenSidedWin(f);
}

// The yaku read from the counts and the situation alone, one rule each, in tables by what
// they look at: the situation, the honour triplets, terminals and honours, one suit, and the
// limit shapes (quads, nine gates, thirteen orphans).
// clang-format off
constexpr CountYakuRule kSituationRules[] = {
    {YAKU_RIICHI,           IsRiichi},                      {YAKU_DOUBLE_RIICHI,             IsDoubleRiichi},
    {YAKU_IPPATSU,          IsIppatsu},                     {YAKU_MENZEN_TSUMO,              IsMenzenTsumo},
    {YAKU_CHANKAN,          IsChankan},                     {YAKU_RINSHAN,                   IsRinshan},
    {YAKU_HOUTEI,           IsHoutei},                      {YAKU_HAITEI,                    IsHaitei},
    {YAKU_RENHOU,           IsRenhou},                      {YAKU_TENHOU,                    IsTenhou},
    {YAKU_CHIIHOU,          IsChiihou},
};
constexpr CountYakuRule kHonourRules[] = {
    {YAKU_EAST,             IsWindTriplet<KIND_EAST>},      {YAKU_DOUBLE_EAST,               IsDoubleWindTriplet<KIND_EAST>},
    {YAKU_SOUTH,            IsWindTriplet<KIND_SOUTH>},     {YAKU_DOUBLE_SOUTH,              IsDoubleWindTriplet<KIND_SOUTH>},
    {YAKU_WEST,             IsWindTriplet<KIND_WEST>},      {YAKU_DOUBLE_WEST,               IsDoubleWindTriplet<KIND_WEST>},
    {YAKU_NORTH,            IsWindTriplet<KIND_NORTH>},     {YAKU_DOUBLE_NORTH,              IsDoubleWindTriplet<KIND_NORTH>},
    {YAKU_WHITE,            IsDragonTriplet<KIND_WHITE>},   {YAKU_GREEN,                     IsDragonTriplet<KIND_GREEN>},
    {YAKU_RED,              IsDragonTriplet<KIND_RED>},
    {YAKU_DAISANGEN,        IsDaisangen},                   {YAKU_SHOUSANGEN,                IsShousangen},
    {YAKU_DAISUUSHII,       IsDaisuushii},                  {YAKU_SHOUSUUSHII,               IsShousuushii},
};
constexpr CountYakuRule kTerminalRules[] = {
    {YAKU_TANYAO,           IsTanyao},                      {YAKU_CHINROUTOU,                IsChinroutou},
    {YAKU_TSUUIISOU,        IsTsuuiisou},                   {YAKU_HONROUTOU,                 IsHonroutou},
};
constexpr CountYakuRule kOneSuitRules[] = {
    {YAKU_RYUUIISOU,        IsRyuuiisou},                   {YAKU_CHINITSU,                  IsChinitsu},
    {YAKU_HONITSU,          IsHonitsu},
};
constexpr CountYakuRule kLimitShapeRules[] = {
    {YAKU_SUUKANTSU,        IsSuukantsu},                   {YAKU_SANKANTSU,                 IsSankantsu},
    {YAKU_PURE_NINE_GATES,  IsPureNineGates},               {YAKU_NINE_GATES,                IsNineGates},
    {YAKU_THIRTEEN_ORPHANS, IsThirteenOrphans},             {YAKU_THIRTEEN_ORPHANS_13_SIDED, IsThirteenOrphans13Sided},
};
// clang-format on

// The bits of every rule of a table that applies. Unrolled at compile time, so each test is
// inlined where a loop would call it through its pointer.
template <const auto& Rules, std::size_t... Rule>
uint64_t YakuOf(const CountFacts& facts, std::index_sequence<Rule...>) {
    // Each rule's result, 0 or 1, is shifted to its yaku bit, and the fold ORs them together.
    return ((uint64_t{Rules[Rule].applies(facts)} << Rules[Rule].yaku) | ...);
}
template <const auto& Rules>
uint64_t YakuOf(const CountFacts& facts) {
    return YakuOf<Rules>(facts, std::make_index_sequence<std::size(Rules)>());
}

// Whether the concealed tiles hold the nine gates in some suit.
bool HasNineGates(const Counts& counts) {
    for (int s = 0; s < kNumberSuitCount; ++s) {
        // The suit needs at least thirteen concealed tiles, three or more of its first and last
        // kinds and one or more of each kind between them; counts 3,1,1,1,2,1,1,1,3 pass.
        if (counts.handSuits[s] < kWinningHandTiles - 1) continue;
        const int* c = &counts.hand[SuitBase(s)];
        bool gates = c[0] >= 3 && c[kSuitKindCount - 1] >= 3;
        for (int i = 1; i < kSuitKindCount - 1 && gates; ++i) gates = c[i] >= 1;
        if (gates) return true;
    }
    return false;
}

// Whether the hand is every terminal and honour kind and nothing else (given that the
// terminal and honour tiles number fourteen).
bool HasAllOrphanKinds(const TileCounts& all) {
    for (int kind : OrphanKinds) {
        if (all[kind] == 0) return false;
    }
    return true;
}

// The yaku that depend only on the counts and the situation, with the dora counts.
uint64_t SituationYaku(const HandInput& in, const Counts& counts, const DeclaredMelds& declared,
                       int& dora, int& ura, int& aka) {
    const TileCounts& all = counts.all;
    const WinSituation& situation = in.situation;
    uint64_t yaku = 0;
    ura = 0;
    // Ura dora are counted only in riichi.
    if (situation.riichiKind != RIICHI_NONE) {
        ura = IndicatedCount(in.uraIndicators, counts, declared);
        if (ura > 0) yaku |= Bit(YAKU_URA_DORA);
    }
    dora = IndicatedCount(in.doraIndicators, counts, declared);
    if (dora > 0) yaku |= Bit(YAKU_DORA);
    aka = 0;
    // Aka dora are counted only when the hand holds a tile of a kind in kRedFiveKinds.
    if (CountOfKinds(all, kRedFiveKinds) != 0) {
        aka = counts.concealedRed + declared.red;
        if (aka > 0) yaku |= Bit(YAKU_AKA_DORA);
    }

    const int terminals = CountOfKinds(all, kTerminalKinds);
    const int honours = counts.allSuits[SUIT_HONOURS];
    // numberTiles is the count of non-honour tiles; a suit holding all of them, e.g. eleven
    // characters with three honours, sets oneSuitAndHonours.
    const int numberTiles = kWinningHandTiles - honours;
    bool oneSuit = false;
    bool oneSuitAndHonours = false;
    for (int s = 0; s < kNumberSuitCount; ++s) {
        oneSuit = oneSuit || counts.allSuits[s] == kWinningHandTiles;
        oneSuitAndHonours = oneSuitAndHonours || counts.allSuits[s] == numberTiles;
    }
    const bool nineGates = HasNineGates(counts);
    const bool orphans = terminals + honours == kWinningHandTiles && HasAllOrphanKinds(all);
    const CountFacts facts{situation.flags,
                           situation.riichiKind,
                           situation.roundWind,
                           situation.seatWind,
                           all,
                           declared.concealed,
                           declared.quadCount,
                           terminals,
                           honours,
                           CountOfKinds(all, kDragonKinds),
                           CountOfKinds(all, kWindKinds),
                           CountOfKinds(all, kGreenKinds),
                           oneSuit,
                           oneSuitAndHonours,
                           nineGates,
                           nineGates && counts.hand[in.winKind] % 2 == 0,
                           orphans,
                           orphans && all[in.winKind] == 2};
    // A table none of whose rules can apply is skipped: most hands have no situation yaku, no
    // honour triplet, tiles of more than one suit and no limit shape.
    if (situation.flags != 0 || situation.riichiKind != RIICHI_NONE) {
        yaku |= YakuOf<kSituationRules>(facts);
    }
    // Honour rules run only with three or more honour tiles, the fewest any of them needs.
    if (facts.winds + facts.dragons >= 3) yaku |= YakuOf<kHonourRules>(facts);
    yaku |= YakuOf<kTerminalRules>(facts);
    if (oneSuitAndHonours) yaku |= YakuOf<kOneSuitRules>(facts);
    // Limit shapes are tested only with three or more quads, the gates shape or every orphan kind.
    if (declared.quadCount >= 3 || nineGates || orphans) yaku |= YakuOf<kLimitShapeRules>(facts);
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
    // Only a character kind can start a match, so each three-suit set is found once, from its
    // character member.
    return kind < SuitBase(SUIT_CIRCLES) && (kindSet >> (kind + SuitBase(SUIT_CIRCLES)) & 1) &&
           (kindSet >> (kind + SuitBase(SUIT_BAMBOOS)) & 1);
}

bool IsValuePair(int kind, int roundWind, int seatWind) {
    // A double-wind pair is treated here the same as any other value pair.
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

    // Must run again after the hand lists change; it rebuilds the three combined lists from the
    // hand lists and the declared melds.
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
    // c_pai is moved out, cleared and moved back, so the reset keeps its buffer.
    std::vector<int> keep = std::move(result.c_pai);
    keep.clear();
    result = CHandResult();
    result.c_pai = std::move(keep);
}

}  // namespace

// Renhou on a ron, tenhou on a tsumo by the East seat, chiihou on a tsumo by any other seat.
int FirstTurnYaku(const WinSituation& situation) {
    if (!situation.Has(WIN_TSUMO)) return YAKU_RENHOU;
    return situation.seatWind == KIND_EAST ? YAKU_TENHOU : YAKU_CHIIHOU;
}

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
    // i_fnh marks a value pair; i_tsm is set on a tsumo and i_mzr only on a concealed ron.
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

    // outside holds when the pair and every triplet are terminal or honour kinds and every
    // sequence starts at number 0 or 6; withHonour then chooses chanta over junchan.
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
        // Every triplet is tested, but only a character triplet can match, and setting the bit
        // again changes nothing.
        if (InAllNumberSuits(tripletSet, allTriplets.kinds[i])) yaku |= Bit(YAKU_SANSHOKU_DOUKOU);
    }

    // Repeated sequences: three alike make one repeat, four alike two.
    int repeat[3] = {-1, -1, -1};
    uint64_t handStarts = 0;
    // Each concealed sequence start that is met again takes the next repeat slot; a start seen
    // four times fills all three.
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
    // Three alike give {k, k, -1}, cut to one repeat; four alike give {k, k, k}, kept as two;
    // starts 5, 5, 8, 8 give {5, 8, -1}, two repeats.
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
    // Peikou needs a concealed hand and counts only concealed sequences.
    if (concealed) {
        if (repeat[1] >= 0) {
            yaku |= Bit(YAKU_RYANPEIKOU);
        } else if (repeat[0] >= 0) {
            yaku |= Bit(YAKU_IIPEIKOU);
        }
    }
    // A honroutou hand does not also get chanta or junchan.
    if (outside && !(yaku & Bit(YAKU_HONROUTOU))) {
        yaku |= Bit(withHonour ? YAKU_CHANTA : YAKU_JUNCHAN);
    }

    int winKind = KindOf(winTile);
    int winNumber = NumberOf(winKind);
    int allCount = allTriplets.count;
    int concealedCount = concealedTriplets.count;
    // All four triplets concealed: a win on the pair gives suuankou tanki and a tsumo gives
    // suuankou; any other ron completes a triplet in the open, leaving sanankou and toitoi.
    if (allCount == 4 && concealedCount == 4) {
        if (pairKind == winKind) {
            yaku |= Bit(YAKU_SUUANKOU_TANKI);
        } else if (tsumo) {
            yaku |= Bit(YAKU_SUUANKOU);
        } else {
            yaku |= Bit(YAKU_SANANKOU) | Bit(YAKU_TOITOI);
        }
    } else if (allCount == 4) {
        // Three of four triplets concealed stay three only when the win opened none of them: a
        // tsumo, or a win on the pair.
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

    // Pinfu also needs a concealed hand, a non-value pair, four concealed sequences, and no wait
    // already found other than ryanmen.
    bool pinfuShape = concealed && pairNonValue && handSequences.count == 4 &&
                      (result.machi == WAIT_UNDEFINED || result.machi == WAIT_RYANMEN);
    // The winning tile must close a two-sided wait: the top of a run starting two below, at number
    // 3 or higher, or the bottom of a run starting at it, at number 5 or lower; winning on number
    // 4 with a run at 2 qualifies.
    if (pinfuShape && ((winNumber >= 3 && (handStarts >> (winKind - 2) & 1)) ||
                       (winNumber <= 5 && IsNumberKind(winKind) && (handStarts >> winKind & 1)))) {
        result.machi = WAIT_RYANMEN;
        yaku |= Bit(YAKU_PINFU);
    } else if (result.machi == WAIT_UNDEFINED) {
        // Every other case takes its wait from WaitKindOf.
        result.machi = WaitKindOf(pairKind, winKind, handStarts);
    }
    result.yaku = yaku;

    int slot = 0;
    // Slots take concealed triplets, then concealed sequences, then declared melds, four in all;
    // slot 4 is the pair, worth 2 fu when it is a value pair.
    for (int i = 0; i < concealedTriplets.count && slot < 4; ++i) {
        int x = concealedTriplets.kinds[i];
        bool declaredHere = false;
        // Own declared triplets and quads are in concealedTriplets too; they are skipped here and
        // placed by the meld loop, so none is entered twice.
        for (const CMentsu& meld : melds) {
            declaredHere =
                declaredHere || (meld.typ != SHUNTSU && meld.frm == MELD_FROM_OWN && meld.min == x);
        }
        if (!declaredHere) result.mentsu[slot++].Set(x, x, x, kNoTile, MELD_FROM_OWN);
    }
    for (int i = 0; i < handSequences.count && slot < 4; ++i) {
        int x = handSequences.kinds[i];
        result.mentsu[slot++].Set(x, x + 1, x + 2, kNoTile, MELD_FROM_OWN);
    }
    for (const CMentsu& meld : melds) {
        if (slot < 4) result.mentsu[slot++] = meld;
    }
    while (slot < 4) result.mentsu[slot++] = CMentsu();
    result.mentsu[4].Set(pairKind, pairKind, kNoTile, kNoTile, MELD_FROM_OWN);
    result.mentsu[4].fu = pairNonValue ? 0 : 2;

    // OpenShanponRonTriplet and i_mzn are set before ComputeScore so the score sees them; sp_type
    // is set after it.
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
        // i_rch goes on both, so every candidate later copied into best keeps it.
        best.i_rch = candidate.i_rch = 1;
    }
    int dora = 0, ura = 0, aka = 0;
    uint64_t situationYaku = SituationYaku(in, counts, declared, dora, ura, aka);
    bool found = false;

    // Thirteen orphans is scored directly, and the split search is skipped.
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
        // readSuit splits a suit at most once and keeps its sequences and triplets for every later
        // pair kind.
        auto readSuit = [&](int s) {
            if (!suitRead[s]) {
                DecomposeSuit(&hand[SuitBase(s)], SuitBase(s), suitSequences[s], suitTriplets[s]);
                suitRead[s] = true;
            }
        };
        for (int s = 0; s < kCountedSuitCount; ++s) {
            // A suit whose count is not 2 more than a multiple of three cannot hold the pair, so
            // it is split once up front.
            if (suits[s] != 0 && suits[s] % 3 != 2) readSuit(s);
        }
        for (int k = 0; k < kTileKindCount; ++k) {
            int suit = TileSuitTable[k];
            // Only a suit of 2, 5, 8, ... tiles can give up the pair and still come apart.
            if (suits[suit] % 3 != 2) {
                // k jumps to the suit's last kind, or past the honours, so the loop's increment
                // lands on the next suit.
                k = suit == SUIT_HONOURS ? kTileKindCount : SuitBase(suit) + kSuitKindCount - 1;
                continue;
            }
            if (hand[k] < 2) continue;
            hand[k] -= 2;
            suits[suit] -= 2;
            KindList pairSequences, pairTriplets;
            bool complete =
                DecomposeSuit(&hand[SuitBase(suit)], SuitBase(suit), pairSequences, pairTriplets);
            // Once the pair is taken, the rest of the suit must be empty or a multiple of three
            // that splits completely; otherwise the pair goes back and the next kind is tried.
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
            // candidate replaces best only when it is strictly better, so among equal scores the
            // first reading stays.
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
            // Triplets of 3, 4 and 5 of one suit give start 3; a fourth consecutive triplet also
            // gives start 4, and any further match overwrites the second slot.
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
                // Each reread replaces the three triplets with three identical sequences and
                // rebuilds the combined lists.
                Reading reread = plain;
                reread.handTriplets.RemoveOne(x);
                reread.handTriplets.RemoveOne(x + 1);
                reread.handTriplets.RemoveOne(x + 2);
                for (int i = 0; i < 3; ++i) reread.handSequences.Push(x);
                reread.Build(declared);
                judge(reread);
            }
            // The pair's tiles go back before the next kind is tried.
            hand[k] += 2;
            suits[suit] += 2;
        }

        bool pairsOnly = declared.concealed && in.melds.empty();
        for (int k = 0; k < kTileKindCount && pairsOnly; ++k) {
            // Every kind must be held zero or two times, so four of a kind never makes two pairs.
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

    // On a first-turn tsumo, suuankou tanki is scored as plain suuankou.
    if (situation.Has(WIN_FIRST_TURN) && situation.Has(WIN_TSUMO) &&
        (best.yaku & Bit(YAKU_SUUANKOU_TANKI))) {
        best.yaku = (best.yaku & ~Bit(YAKU_SUUANKOU_TANKI)) | Bit(YAKU_SUUANKOU);
        best.ComputeScore();
    }
    // With a yakuman, the dora counts are cleared as well.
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
    // The wait and tiles are fixed only for a regular reading that was found.
    if (found && !special) {
        FixWaitAndTiles(best, in.concealedTiles, in.melds, in.winTile,
                        !IsValuePair(best.head, situation.roundWind, situation.seatWind));
    }
    // EVAL_OK is returned even when no reading was found.
    return EVAL_OK;
}

}  // namespace

int EvaluateHand(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                 std::span<const CMentsu> melds, const WinSituation& situation,
                 std::span<const Tile> doraIndicators, std::span<const Tile> uraIndicators) {
    const HandInput in{winTile,   KindOf(winTile), concealedTiles, melds,
                       situation, doraIndicators,  uraIndicators};
    // result is reset first and again after any failing status, so a failure leaves it empty apart
    // from the c_pai buffer; on success the dealer flag and the concealed tiles are added last.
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
    // Builds the WinSituation from separate flags and calls the first overload.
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
    // Forwards every argument unchanged.
    return EvaluateHand(result, winTile, concealedTiles, melds, riichiKind, ippatsu, tsumo, chankan,
                        rinshan, houtei, haitei, firstTurn, roundWind, seatWind, doraIndicators,
                        uraIndicators);
}
