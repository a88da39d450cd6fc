/*
 * Builds random practice hands and keeps only those that score under the hand's own evaluation.
 * CSeededRandom gives a reproducible stream from one seed, so the same seed and sequence of calls
 * gives the same problems. GenerateProblem plans a hand of the chosen style (seven pairs, orphans,
 * or four melds and a pair from PlanRegular), deals its tiles from a CWall so no tile copy is used
 * twice, picks the situation, and writes the fixed-size record. It then loads and evaluates that
 * record, rejecting hands without a real yaku or outside the fu and han limits. ProblemDifficulty
 * grades an accepted candidate from the evaluated result, its quad count and the reading count
 * from CReadingCounter.
 */
#include "tools/qzsgen/ProblemGenerator.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "data/QuestionHand.h"
#include "mahjong/Scoring.h"
#include "mahjong/Tile.h"

CSeededRandom::CSeededRandom(std::uint64_t seed) {
    // splitmix64 spreads the seed over the state.
    for (std::uint64_t& word : m_state) {
        // The seed advances by the same constant before each word, so each state word comes from
        // the next output in the sequence rather than all from one.
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
}

// The output is taken from state word 1 before the update (times 5, rotate left 7, times 9), then
// the words are mixed by xors, a shift and a rotation, as in xoshiro256**. t must be read before
// m_state[1] changes.
std::uint64_t CSeededRandom::Next() {
    const std::uint64_t result = std::rotl(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = std::rotl(m_state[3], 45);
    return result;
}

// Keeps the top 31 bits and reduces them modulo limit, giving 0..limit-1; limit must be positive.
// For limit 3 a kept value of 10 gives 1.
int CSeededRandom::Below(int limit) {
    return static_cast<int>((Next() >> 33) % static_cast<std::uint64_t>(limit));
}

// Next() >> 11 keeps 53 bits; dividing by 2^53 and scaling by 100 gives a value in [0, 100), so
// percent is on a 0-100 scale: Chance(0) is never true, Chance(100) always is, and Chance(2.5)
// holds about one call in forty. Each call uses one draw whatever the answer.
bool CSeededRandom::Chance(double percent) {
    return static_cast<double>(Next() >> 11) * (100.0 / 9007199254740992.0) < percent;
}

namespace {

// SEQUENCE is three consecutive kinds starting at kind, TRIPLET three copies of kind, QUAD four; a
// TRIPLET may be turned into a QUAD in GenerateProblem before dealing.
enum Shape { SEQUENCE, TRIPLET, QUAD };

struct MeldPlan {
    Shape shape = SEQUENCE;
    int kind = 0;  // a sequence's first kind
    // Laid out apart from the concealed tiles; set for called melds and for every quad.
    bool declared = false;
    int source = 0;  // 0 own, 1..3 the discarder
    // Filled by DealRegular with the tiles actually taken, tileCount of them: 3, or 4 for a quad.
    std::array<int, 4> tiles{};
    int tileCount = 0;
};

// The 136 tiles; each kind keeps a bit per copy still in the wall.
class CWall {
public:
    // 0x0F sets all four copy bits of every kind.
    CWall() { m_copies.fill(0x0F); }

    // Removes and returns one random remaining copy of kind, or -1 when all four are gone. The
    // pick counts down over set bits: with mask 0b1011 and pick 1, copy 0 is passed, copy 1 is
    // taken and the mask becomes 0b1001.
    int Take(CSeededRandom& random, int kind) {
        const int mask = m_copies[kind];
        if (mask == 0) {
            return -1;
        }
        int pick = random.Below(std::popcount(static_cast<unsigned>(mask)));
        for (int copy = 0; copy < 4; ++copy) {
            if ((mask >> copy) & 1) {
                if (pick-- == 0) {
                    m_copies[kind] = static_cast<std::uint8_t>(mask & ~(1 << copy));
                    return MakeTile(copy, kind);
                }
            }
        }
        return -1;
    }

    // Chooses uniformly among all tiles left by drawing a position in the total count and finding
    // its kind; Take then makes a second draw for which copy of that kind.
    int TakeAny(CSeededRandom& random) {
        int left = 0;
        for (std::uint8_t mask : m_copies) {
            left += std::popcount(static_cast<unsigned>(mask));
        }
        int pick = random.Below(left);
        for (int kind = 0; kind < kTileKindCount; ++kind) {
            const int here = std::popcount(static_cast<unsigned>(m_copies[kind]));
            if (pick < here) {
                return Take(random, kind);
            }
            pick -= here;
        }
        return -1;
    }

    // Clears every copy of the kind, so later draws such as dora indicators cannot produce it.
    void RemoveKind(int kind) { m_copies[kind] = 0; }

private:
    std::array<std::uint8_t, kTileKindCount> m_copies{};
};

// Number kinds are laid out suit by suit, nine to a suit: suit 1, number 4 is kind 13.
int NumberKind(int suit, int number) {
    return suit * 9 + number;
}

// A number tile of a random suit, numbers first..first+span-1 (counted from 0). The draws are
// made in separate statements: the order in which arguments are worked out differs between
// compilers, and the file must not.
int RandomNumberKind(CSeededRandom& random, int first = 0, int span = 9) {
    const int suit = random.Below(3);
    const int number = first + random.Below(span);
    return NumberKind(suit, number);
}

int RandomHonour(CSeededRandom& random) {
    return KIND_EAST + random.Below(7);
}

int RandomTerminalOrHonour(CSeededRandom& random) {
    // Each of the 13 kinds in OrphanKinds is equally likely.
    return OrphanKinds[random.Below(13)];
}

// With simplesOnly the start number is 1..5, so the sequence spans numbers 1..7 and never touches
// 0 or 8; otherwise 0..6, the last start whose three numbers stay inside the suit.
int RandomSequenceStart(CSeededRandom& random, int suit, bool simplesOnly) {
    return NumberKind(suit, simplesOnly ? 1 + random.Below(5) : random.Below(7));
}

// Simples-only triplets use numbers 1..7; otherwise honourPercent is the chance of an honour, the
// rest a number kind of any suit and number.
int RandomTripletKind(CSeededRandom& random, bool simplesOnly, double honourPercent) {
    if (simplesOnly) {
        return RandomNumberKind(random, 1, 7);
    }
    if (random.Chance(honourPercent)) {
        return RandomHonour(random);
    }
    return RandomNumberKind(random);
}

MeldPlan Sequence(int start) {
    MeldPlan meld;
    meld.kind = start;
    return meld;
}

MeldPlan Triplet(int kind) {
    MeldPlan meld;
    meld.shape = TRIPLET;
    meld.kind = kind;
    return meld;
}

// A terminal, or a wind that is rarely a value wind (West, North): heavy fu without yaku.
int RandomPlainHeavyKind(CSeededRandom& random) {
    // Indices 0, 8, 9, 17, 18 and 26 are numbers 0 and 8 of each suit by NumberKind's layout.
    static constexpr int kKinds[8] = {0, 8, 9, 17, 18, 26, KIND_WEST, KIND_NORTH};
    return kKinds[random.Below(8)];
}

// 62% a sequence of any suit, otherwise a triplet that is an honour 40% of the time.
MeldPlan CommonMeld(CSeededRandom& random) {
    if (random.Chance(62)) {
        return Sequence(RandomSequenceStart(random, random.Below(3), false));
    }
    return Triplet(RandomTripletKind(random, false, 40));
}

int CommonPair(CSeededRandom& random) {
    return random.Chance(25) ? RandomHonour(random) : RandomNumberKind(random);
}

// Melds and pair of a regular hand of the style; also how likely it stays closed.
void PlanRegular(CSeededRandom& random, HandStyle style, std::vector<MeldPlan>& melds, int& pair,
                 double& closedPercent, double& quadPercent) {
    // These defaults hold for any case that does not override them. Every case pushes exactly four
    // melds, which the shuffle at the end and the melds[i] loop in GenerateProblem rely on.
    melds.clear();
    closedPercent = 50;
    quadPercent = 6;
    pair = CommonPair(random);
    switch (style) {
        case STYLE_ALL_SIMPLES:
            for (int i = 0; i < 4; ++i) {
                melds.push_back(random.Chance(72)
                                    ? Sequence(RandomSequenceStart(random, random.Below(3), true))
                                    : Triplet(RandomTripletKind(random, true, 0)));
            }
            pair = RandomNumberKind(random, 1, 7);
            closedPercent = 45;
            break;
        case STYLE_FLUSH: {
            const int suit = random.Below(3);
            const bool honours = random.Chance(55);
            for (int i = 0; i < 4; ++i) {
                if (random.Chance(60)) {
                    melds.push_back(Sequence(RandomSequenceStart(random, suit, false)));
                } else {
                    melds.push_back(Triplet(honours && random.Chance(40)
                                                ? RandomHonour(random)
                                                : NumberKind(suit, random.Below(9))));
                }
            }
            // The pair is an honour only when this flush allows honours, and then 30% of the time;
            // otherwise it is a kind of the flush suit.
            pair = honours && random.Chance(30) ? RandomHonour(random)
                                                : NumberKind(suit, random.Below(9));
            closedPercent = 35;
            break;
        }
        case STYLE_VALUE_TRIPLET:
            // 60% one of the three kinds from KIND_WHITE, else KIND_EAST or the kind after it.
            melds.push_back(Triplet(random.Chance(60) ? KIND_WHITE + random.Below(3)
                                                      : KIND_EAST + random.Below(2)));
            for (int i = 1; i < 4; ++i) {
                melds.push_back(CommonMeld(random));
            }
            closedPercent = 25;
            break;
        case STYLE_ALL_TRIPLETS:
            for (int i = 0; i < 4; ++i) {
                melds.push_back(Triplet(RandomTripletKind(random, false, 35)));
            }
            closedPercent = 20;
            quadPercent = 10;
            break;
        case STYLE_OUTSIDE:
            for (int i = 0; i < 4; ++i) {
                if (random.Chance(60)) {
                    const int suit = random.Below(3);
                    melds.push_back(Sequence(NumberKind(suit, random.Chance(50) ? 0 : 6)));
                } else {
                    melds.push_back(Triplet(RandomTerminalOrHonour(random)));
                }
            }
            pair = RandomTerminalOrHonour(random);
            closedPercent = 45;
            break;
        case STYLE_THREE_COLOURS: {
            const int number = random.Below(7);
            for (int suit = 0; suit < 3; ++suit) {
                melds.push_back(Sequence(NumberKind(suit, number)));
            }
            melds.push_back(CommonMeld(random));
            closedPercent = 50;
            break;
        }
        case STYLE_STRAIGHT: {
            const int suit = random.Below(3);
            for (int start : {0, 3, 6}) {
                melds.push_back(Sequence(NumberKind(suit, start)));
            }
            melds.push_back(CommonMeld(random));
            closedPercent = 50;
            break;
        }
        case STYLE_TWIN_SEQUENCES: {
            const int start = RandomSequenceStart(random, random.Below(3), false);
            melds.push_back(Sequence(start));
            melds.push_back(Sequence(start));
            // A quarter of the time the third meld is another sequence at the same start or the
            // next, otherwise an ordinary meld.
            melds.push_back(random.Chance(25) ? Sequence(start + (random.Chance(50) ? 1 : 0))
                                              : CommonMeld(random));
            melds.push_back(CommonMeld(random));
            // 100 makes the closed roll in GenerateProblem always succeed for this style.
            closedPercent = 100;
            break;
        }
        case STYLE_HIGH_FU: {
            // Heavy fu from terminal and plain-wind triplets and quads, with few han.
            const int heavy = 1 + random.Below(3);
            for (int i = 0; i < heavy; ++i) {
                melds.push_back(Triplet(random.Chance(80) ? RandomPlainHeavyKind(random)
                                                          : RandomTerminalOrHonour(random)));
            }
            // Fills up to four melds; with three heavy triplets only one more is added.
            while (melds.size() < 4) {
                melds.push_back(random.Chance(70)
                                    ? Sequence(RandomSequenceStart(random, random.Below(3), false))
                                    : Triplet(RandomTripletKind(random, false, 20)));
            }
            pair = random.Chance(50) ? KIND_WHITE + random.Below(3) : CommonPair(random);
            closedPercent = 60;
            quadPercent = 60;
            break;
        }
        case STYLE_HONOURS:
            for (int i = 0; i < 4; ++i) {
                // The bound 2 + Below(2) is drawn anew each pass: melds 0 and 1 are always honour
                // triplets, meld 2 half the time, meld 3 never.
                melds.push_back(i < 2 + random.Below(2) ? Triplet(RandomHonour(random))
                                                        : CommonMeld(random));
            }
            pair = random.Chance(60) ? RandomHonour(random) : CommonPair(random);
            closedPercent = 40;
            break;
        default:
            for (int i = 0; i < 4; ++i) {
                melds.push_back(CommonMeld(random));
            }
            closedPercent = 55;
            break;
    }
    // Real hands list their melds in no particular order.
    for (int i = 3; i > 0; --i) {
        // Fisher-Yates over the four melds: position i swaps with a random position 0..i.
        std::swap(melds[i], melds[random.Below(i + 1)]);
    }
}

// Ways to read the concealed tiles: for each split into a pair and melds, the number of
// distinct blocks that could hold the winning tile.
class CReadingCounter {
public:
    CReadingCounter(std::array<int, 34> counts, int winningKind)
        : m_counts(counts), m_win(winningKind) {}

    // Tries every kind with at least two tiles as the pair, lets Walk split the rest, then
    // restores the counts so the next pair starts from the same tiles.
    int Count() {
        int total = 0;
        for (int pair = 0; pair < kTileKindCount; ++pair) {
            if (m_counts[pair] >= 2) {
                m_counts[pair] -= 2;
                m_blockCount = 0;
                m_blocks[m_blockCount++] = pair + 100;
                total += Walk(0);
                m_counts[pair] += 2;
            }
        }
        return total;
    }

private:
    // Counts the distinct blocks of a finished split that contain the winning kind. Equal
    // sequences count once: a pair, sequence 3 and sequence 3 with winning kind 4 give only block
    // 3, so 1. m_blocks holds at most five blocks, the pair and four melds.
    int WinningBlocks() const {
        std::array<int, 5> distinct{};
        int count = 0;
        for (int i = 0; i < m_blockCount; ++i) {
            const int block = m_blocks[i];
            const bool holds = block >= 100  ? block - 100 == m_win
                               : block >= 50 ? block - 50 == m_win
                                             : (m_win >= block && m_win <= block + 2);
            if (holds && std::find(distinct.begin(), distinct.begin() + count, block) ==
                             distinct.begin() + count) {
                distinct[count++] = block;
            }
        }
        return count;
    }

    // Blocks: a sequence by its first kind, a triplet as kind + 50, the pair as kind + 100.
    int Walk(int kind) {
        // The lowest kind still held must start a triplet or a sequence, so each split is reached
        // once; when no tile is left the split is scored, and a dead end where the lowest kind
        // fits neither adds 0.
        while (kind < kTileKindCount && m_counts[kind] == 0) {
            ++kind;
        }
        if (kind == kTileKindCount) {
            return WinningBlocks();
        }
        int total = 0;
        if (m_counts[kind] >= 3) {
            m_counts[kind] -= 3;
            m_blocks[m_blockCount++] = kind + 50;
            total += Walk(kind);
            --m_blockCount;
            m_counts[kind] += 3;
        }
        // Sequences start only on numbers 0..6 of a suit and below kind 27, so they never cross
        // into another suit or the honours.
        if (kind < 27 && kind % 9 <= 6 && m_counts[kind + 1] > 0 && m_counts[kind + 2] > 0) {
            --m_counts[kind], --m_counts[kind + 1], --m_counts[kind + 2];
            m_blocks[m_blockCount++] = kind;
            total += Walk(kind);
            --m_blockCount;
            ++m_counts[kind], ++m_counts[kind + 1], ++m_counts[kind + 2];
        }
        return total;
    }

    // A private copy of the counts, changed and restored in place during the walk.
    std::array<int, 34> m_counts;
    int m_win;
    std::array<int, 5> m_blocks{};
    int m_blockCount = 0;
};

// Takes the tiles of every meld and the pair; false when the wall runs out of a kind.
bool DealRegular(CSeededRandom& random, CWall& wall, std::vector<MeldPlan>& melds, int pair,
                 std::vector<int>& concealed) {
    // Sequences take kind, kind+1 and kind+2; triplets and quads take kind three or four times.
    // Declared melds keep their tiles only in meld.tiles, the others join concealed.
    for (MeldPlan& meld : melds) {
        const int size = meld.shape == QUAD ? 4 : 3;
        for (int i = 0; i < size; ++i) {
            const int kind = meld.shape == SEQUENCE ? meld.kind + i : meld.kind;
            const int tile = wall.Take(random, kind);
            // Fails when the plan needs more than four copies of a kind, e.g. two triplets and a
            // pair of one kind need eight.
            if (tile < 0) {
                return false;
            }
            meld.tiles[meld.tileCount++] = tile;
        }
        if (!meld.declared) {
            concealed.insert(concealed.end(), meld.tiles.begin(),
                             meld.tiles.begin() + meld.tileCount);
        }
    }
    for (int i = 0; i < 2; ++i) {
        const int tile = wall.Take(random, pair);
        if (tile < 0) {
            return false;
        }
        concealed.push_back(tile);
    }
    return true;
}

}  // namespace

bool GenerateProblem(CSeededRandom& random, HandStyle style, ProblemCandidate& candidate) {
    CWall wall;
    std::vector<int> concealed;
    std::vector<MeldPlan> melds;
    concealed.reserve(14);
    melds.reserve(4);
    // Seven distinct kinds, two copies each, honours 20% of the time; a repeated kind is simply
    // drawn again.
    if (style == STYLE_SEVEN_PAIRS) {
        std::vector<int> kinds;
        while (kinds.size() < 7) {
            const int kind = random.Chance(20) ? RandomHonour(random) : RandomNumberKind(random);
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                kinds.push_back(kind);
            }
        }
        for (int kind : kinds) {
            concealed.push_back(wall.Take(random, kind));
            concealed.push_back(wall.Take(random, kind));
        }
    } else if (style == STYLE_ORPHANS) {
        for (int kind : OrphanKinds) {
            concealed.push_back(wall.Take(random, kind));
        }
        // The fourteenth tile repeats one of the 13 kinds and forms the pair.
        concealed.push_back(wall.Take(random, RandomTerminalOrHonour(random)));
    } else {
        int pair = 0;
        double closedPercent = 50;
        double quadPercent = 6;
        PlanRegular(random, style, melds, pair, closedPercent, quadPercent);
        const bool closed = random.Chance(closedPercent);
        int openCount = 0;
        if (!closed) {
            // 35% one called meld, 35% two, 20% three, 10% four; a closed hand keeps openCount 0.
            const int roll = random.Below(100);
            openCount = roll < 35 ? 1 : roll < 70 ? 2 : roll < 90 ? 3 : 4;
        }
        for (MeldPlan& meld : melds) {
            // Triplets become quads before dealing so the wall gives them a fourth tile.
            if (meld.shape == TRIPLET && random.Chance(quadPercent)) {
                meld.shape = QUAD;
            }
        }
        for (int i = 0; i < 4; ++i) {
            MeldPlan& meld = melds[i];
            // The first openCount melds in the shuffled order are called; a called sequence always
            // gets source 3, any other called meld 1..3.
            if (i < openCount) {
                meld.declared = true;
                meld.source = meld.shape == SEQUENCE ? 3 : 1 + random.Below(3);
            } else if (meld.shape == QUAD) {
                meld.declared =
                    true;  // a quad is always declared; an own one keeps the hand closed
                // In a closed hand the quad is always own (source 0) and so does not open the
                // hand; in an open hand it is own 40% of the time.
                meld.source = closed || random.Chance(40) ? 0 : 1 + random.Below(3);
            }
        }
        if (!DealRegular(random, wall, melds, pair, concealed)) {
            return false;
        }
    }
    // The seven-pairs and orphans paths push Take results directly, so they are checked here; -1
    // means the kind had run out.
    for (int tile : concealed) {
        if (tile < 0) {
            return false;
        }
    }
    int quads = 0;
    bool openHand = false;
    bool anyDeclared = false;
    for (const MeldPlan& meld : melds) {
        quads += meld.shape == QUAD ? 1 : 0;
        // Only a called meld opens the hand; an own quad is declared but keeps it closed, though
        // through anyDeclared it still blocks the first-turn flag.
        openHand = openHand || (meld.declared && meld.source != 0);
        anyDeclared = anyDeclared || meld.declared;
    }

    // The situation.
    const int winning = concealed[random.Below(static_cast<int>(concealed.size()))];
    const int winningKind = KindOf(winning);
    const bool dealer = random.Chance(25);
    const int roundRoll = random.Below(100);
    // Rolls 0-61 give East, 62-94 South, 95-99 West.
    const int roundWind = roundRoll < 62 ? KIND_EAST : roundRoll < 95 ? KIND_SOUTH : KIND_WEST;
    const int seatWind = dealer ? KIND_EAST : KIND_SOUTH + random.Below(3);
    int riichi = 0;
    if (!openHand) {
        // The second Chance runs only when the first fails, so one riichi comes about 0.975 × 55%
        // ≈ 53.6% of the time and none about 44%.
        riichi = random.Chance(2.5) ? 2 : random.Chance(55) ? 1 : 0;
    }
    const bool tsumo = random.Chance(36);
    std::uint8_t flags = tsumo ? PF_TSUMO : 0;
    // Counts every held copy of the winning kind, concealed and declared; a value of 1 means the
    // winning tile is the only one, which robbing a quad requires.
    int heldOfWinningKind = 0;
    for (int tile : concealed) {
        heldOfWinningKind += KindOf(tile) == winningKind ? 1 : 0;
    }
    for (const MeldPlan& meld : melds) {
        if (meld.declared) {
            for (int i = 0; i < meld.tileCount; ++i) {
                heldOfWinningKind += KindOf(meld.tiles[i]) == winningKind ? 1 : 0;
            }
        }
    }
    bool robbedKind = false;
    if (tsumo) {
        // Rinshan needs a quad in the hand; haitei is tried only when rinshan was not set.
        if (quads > 0 && random.Chance(22)) {
            flags |= PF_RINSHAN;
        } else if (random.Chance(3)) {
            flags |= PF_HAITEI;
        }
    } else if (random.Chance(3)) {
        flags |= PF_HOUTEI;
    } else if (heldOfWinningKind == 1 && random.Chance(2)) {
        // The other three tiles of the robbed kind sit in the quad that was being made.
        flags |= PF_CHANKAN;
        robbedKind = true;
    }
    // Ippatsu needs riichi and is never combined with rinshan.
    if (riichi != 0 && (flags & PF_RINSHAN) == 0 && random.Chance(17)) {
        flags |= PF_IPPATSU;
    }
    // First-turn needs no declared meld, no riichi and none of the four other special flags, then
    // 0.4% of the time.
    if (!anyDeclared && riichi == 0 &&
        (flags & (PF_RINSHAN | PF_HAITEI | PF_HOUTEI | PF_CHANKAN)) == 0 && random.Chance(0.4)) {
        flags |= PF_FIRST_TURN;
    }
    if (robbedKind) {
        wall.RemoveKind(winningKind);
    }
    // One indicator pair plus one per quad, at most five with four quads; unused slots stay
    // kNoTile. They are drawn after the hand is dealt, so they never repeat a held tile.
    const int indicators = 1 + quads;
    std::array<int, 5> dora;
    std::array<int, 5> ura;
    dora.fill(kNoTile);
    ura.fill(kNoTile);
    for (int i = 0; i < indicators; ++i) {
        dora[i] = wall.TakeAny(random);
        ura[i] = wall.TakeAny(random);
    }

    // The record.
    std::array<std::uint8_t, PROBLEM_RECORD_SIZE>& r = candidate.record;
    // 0xFF marks every slot not written below, such as concealed and meld positions past the
    // hand's size.
    r.fill(0xFF);
    r[PR_WINNING_TILE] = static_cast<std::uint8_t>(winning);
    r[PR_RIICHI] = static_cast<std::uint8_t>(riichi);
    // Shuffled after the winning tile is chosen, so the record lists the held tiles in random
    // order rather than meld by meld; which tiles are held does not change.
    for (int i = static_cast<int>(concealed.size()) - 1; i > 0; --i) {
        std::swap(concealed[i], concealed[random.Below(i + 1)]);
    }
    for (std::size_t i = 0; i < concealed.size(); ++i) {
        r[PR_CONCEALED + i] = static_cast<std::uint8_t>(concealed[i]);
    }
    int slot = 0;
    r[PR_MELD_SOURCES] = 0;
    for (const MeldPlan& meld : melds) {
        if (!meld.declared) {
            continue;
        }
        std::array<int, 4> tiles = meld.tiles;
        // For called melds one random tile moves to slot 0; own quads keep their dealt order.
        if (meld.source != 0) {
            std::swap(tiles[0], tiles[random.Below(meld.tileCount)]);  // the called tile first
        }
        for (int i = 0; i < meld.tileCount; ++i) {
            r[PR_MELDS + 4 * slot + i] = static_cast<std::uint8_t>(tiles[i]);
        }
        // Two bits per declared slot, slot 0 lowest: sources 3 then 1 give 3 | (1 << 2) = 7.
        // Sources 0..3 fit two bits, and four slots fill the byte.
        r[PR_MELD_SOURCES] |= static_cast<std::uint8_t>(meld.source << (2 * slot));
        ++slot;
    }
    r[PR_FLAGS] = flags;
    r[PR_ROUND_WIND] = static_cast<std::uint8_t>(roundWind);
    r[PR_SEAT_WIND] = static_cast<std::uint8_t>(seatWind);
    for (int i = 0; i < 5; ++i) {
        r[PR_DORA + i] = static_cast<std::uint8_t>(dora[i]);
        r[PR_URA_DORA + i] = static_cast<std::uint8_t>(ura[i]);
    }

    // Scored the way the drill scores it.
    if (candidate.hand.LoadProblemRecord(r.data()) != PROBLEM_OK ||
        candidate.hand.Evaluate(candidate.result) != 0) {
        return false;
    }
    const CHandResult& result = candidate.result;
    // Dora, red dora and ura dora are not counted as yaku here; a hand is kept only with another
    // yaku, positive han and scalias, and at most 110 fu.
    const std::uint64_t realYaku =
        result.yaku & ~(YakuBit(YAKU_DORA) | YakuBit(YAKU_AKA_DORA) | YakuBit(YAKU_URA_DORA));
    if (realYaku == 0 || result.han <= 0 || result.scalias <= 0 || result.fu > 110) {
        return false;
    }
    candidate.quads = quads;
    // Counts come from the concealed tiles only, winning tile included; only regular shapes are
    // split into readings, other shapes count as one.
    std::array<int, 34> counts{};
    for (int tile : concealed) {
        ++counts[KindOf(tile)];
    }
    candidate.readings =
        result.sp_type == SHAPE_REGULAR ? CReadingCounter(counts, winningKind).Count() : 1;
    return true;
}

int ProblemDifficulty(const ProblemCandidate& candidate) {
    const CHandResult& result = candidate.result;
    int parts = 0;
    // Only regular shapes add parts: one per meld with fu, one for machi 0, 3 or 4, i_mzr and
    // i_fnh as given, and one for tsumo without pinfu. Example: 5 parts, one quad, 3 readings and
    // 7 han give 5 + 2 + 2 + 1 = 10.
    if (result.sp_type == SHAPE_REGULAR) {
        for (int i = 0; i < 4; ++i) {
            parts += result.mentsu[i].fu > 0 ? 1 : 0;
        }
        parts += result.machi == 0 || result.machi == 3 || result.machi == 4 ? 1 : 0;
        parts += result.i_mzr + result.i_fnh;
        parts += result.i_tsm && (result.yaku & YakuBit(YAKU_PINFU)) == 0 ? 1 : 0;
    }
    int difficulty = parts + 2 * candidate.quads + std::min(candidate.readings - 1, 3);
    difficulty += result.han >= 6 ? 1 : 0;
    difficulty += result.han >= 8 ? 1 : 0;
    return difficulty;
}
