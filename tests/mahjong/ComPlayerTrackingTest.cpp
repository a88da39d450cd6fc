// A CPU seat followed through random draws, discards, calls, kans and reaches on a real
// table; after each event its cached analysis is checked against counts and shanten numbers
// worked out from its concealed tiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"
#include "tests/mahjong/ChiReference.h"
#include "tests/mahjong/RandomHands.h"
#include "tests/mahjong/TableFixture.h"

namespace {

// Seeds both the hand dealer and the test's own generator, so every run replays the same hands;
// Where() prints it so a failure can be found again.
constexpr uint32_t kSeed = 20261214;
// The only seat whose state is tracked; other seats appear only as the source of discards.
constexpr int kSeat = 1;

// Per-kind totals used as the reference side of most comparisons; every copy of a kind folds into
// the same slot.
TileCounts CountsOf(const std::vector<Tile>& tiles) {
    TileCounts counts{};
    for (Tile t : tiles) ++counts[KindOf(t)];
    return counts;
}

// Kinds held fewer than four times that complete the hand.
KindSet ReferenceWaits(const std::vector<Tile>& hand) {
    // Adds each kind in turn as one extra tile and keeps those that give shanten -1; kinds already
    // held four times are skipped because no fifth copy exists, and only the kind of the added
    // tile is varied.
    KindSet waits;
    const TileCounts counts = CountsOf(hand);
    std::vector<Tile> probe(hand);
    probe.push_back(kNoTile);
    for (int k = 0; k < kTileKindCount; ++k) {
        if (counts[k] >= 4) continue;
        probe.back() = MakeTile(0, k);
        if (CalcShanten(probe) == -1) waits.set(k);
    }
    return waits;
}

// Drops up to copies tiles of the kind and keeps the rest in order; if fewer are held, all of them
// go without failing, e.g. asking for three of a kind held twice removes both.
std::vector<Tile> Without(const std::vector<Tile>& hand, int kind, int copies) {
    std::vector<Tile> rest;
    for (Tile t : hand) {
        if (KindOf(t) == kind && copies > 0) {
            --copies;
        } else {
            rest.push_back(t);
        }
    }
    return rest;
}

// The shape class worked out from scratch.
int ShapeClassFromCounts(const int suits[4], bool fourteen) {
    // d counts suits whose total is not a multiple of three, ones those leaving remainder 1. With
    // d below four the class is d, plus 5 on fourteen tiles: 13 tiles split 4,3,3,3 give class 1,
    // 14 tiles split 5,3,3,3 give class 6. With all four suits off, fourteen tiles give 9 if any
    // suit leaves 1, else 10; thirteen tiles give 5 only when all four leave 1, else 4.
    int d = 0;
    int ones = 0;
    for (int s = 0; s < 4; ++s) {
        d += suits[s] % 3 != 0 ? 1 : 0;
        ones += suits[s] % 3 == 1 ? 1 : 0;
    }
    if (d < 4) return (fourteen ? 5 : 0) + d;
    if (fourteen) return ones > 0 ? 9 : 10;
    return ones == 4 ? 5 : 4;
}

// Plays one seat of a fixture table through random hands while keeping its own pool of unseen
// tiles. After every event it compares the controller's cached counts, shanten, waits, furiten and
// call flags with values rebuilt from the concealed hand.
class CTracker {
public:
    CTracker() : m_dealer(kSeed), m_rng(kSeed) {}

    void Run(int hands) {
        // Stops once any fatal assertion has fired, so later hands do not build on a state already
        // found wrong.
        for (m_hand = 0; m_hand < hands && !::testing::Test::HasFatalFailure(); ++m_hand) {
            StartHand();
            // A hand lasts at most 24 turns and only while the pool holds more than 8 tiles, which
            // leaves room for the several tiles one turn can take.
            for (m_turn = 0; m_turn < 24 && m_pool.size() > 8; ++m_turn) {
                // About one turn in four another seat discards first. If that returns true, the
                // loop goes to the next turn; if it returns false, the seat plays its own turn as
                // usual.
                if (Below(4) == 0 && OtherDiscard()) continue;
                // False from OwnTurn ends the hand, e.g. when fewer than four tiles remain or no
                // tile may be discarded.
                if (!OwnTurn()) break;
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }

    // Counters read by the test to show the run covered enough ready states, reaches, calls and
    // kans; emptyRegularCandidates counts regular-form reaches where an empty candidate set was
    // let through.
    int reaches = 0;
    int readyStates = 0;
    int calls = 0;
    int kans = 0;
    int reachKans = 0;
    int emptyRegularCandidates = 0;

private:
    CComController& Me() { return m_fixture.Controller(kSeat); }
    CSeatMeldLog& Log() { return m_fixture.table.melds[kSeat]; }
    // Returns a value in [0, n); n must be positive.
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
    std::string Where() const {
        return "seed " + std::to_string(kSeed) + " hand " + std::to_string(m_hand) + " turn " +
               std::to_string(m_turn);
    }

    // Removes and returns the first pooled tile of the kind, or kNoTile once every copy has left
    // the pool, which callers must handle.
    Tile TakeKind(int kind) {
        for (size_t i = 0; i < m_pool.size(); ++i) {
            if (KindOf(m_pool[i]) == kind) {
                const Tile t = m_pool[i];
                m_pool.erase(m_pool.begin() + static_cast<std::ptrdiff_t>(i));
                return t;
            }
        }
        return kNoTile;
    }
    Tile TakeAny() {
        // The pool must not be empty, since Below(0) would take a remainder by zero.
        const size_t i = static_cast<size_t>(Below(static_cast<int>(m_pool.size())));
        const Tile t = m_pool[i];
        m_pool.erase(m_pool.begin() + static_cast<std::ptrdiff_t>(i));
        return t;
    }
    // A random unseen tile, now and then one that wins.
    Tile NextTile() {
        // About one draw in four while the seat has waits, kinds are scanned cyclically from a
        // random start and the first wait still pooled is drawn, so tsumo checks happen far more
        // often than random draws would give; otherwise, or when every wait is gone, any tile is
        // drawn.
        const KindSet& wins = Me().player.winningTiles;
        if (wins.any() && Below(4) == 0) {
            for (int k = Below(kTileKindCount), n = 0; n < kTileKindCount; ++n, k = (k + 1) % 34) {
                if (!wins.test(k)) continue;
                const Tile t = TakeKind(k);
                if (t != kNoTile) return t;
            }
        }
        return TakeAny();
    }

    void StartHand() {
        m_pool.clear();
        for (int copy = 0; copy < 4; ++copy) {
            for (int kind = 0; kind < kTileKindCount; ++kind)
                m_pool.push_back(MakeTile(copy, kind));
        }
        std::vector<Tile> tiles;
        std::vector<CMentsu> melds;
        // Below(10) picks the hand type: 0 to 5 a dealt hand with declared melds, 6 thirteen
        // orphans, 7 to 9 thirteen random tiles.
        const int kindOfHand = Below(10);
        if (kindOfHand < 6) {
            // A complete hand less one tile: ready, with its declared melds.
            const RandomHand dealt = m_dealer.Deal();
            // Meld tiles leave the pool so they can never be drawn; kNoTile slots in a meld's ctt
            // are skipped.
            melds = dealt.hand.melds;
            for (const CMentsu& meld : melds) {
                for (Tile t : meld.ctt) {
                    if (t != kNoTile) TakeKind(KindOf(t));
                }
            }
            for (Tile t : dealt.hand.concealed) tiles.push_back(TakeKind(KindOf(t)));
            // Putting one random concealed tile back leaves the hand one short of complete, and
            // that tile stays drawable.
            const size_t drop = static_cast<size_t>(Below(static_cast<int>(tiles.size())));
            m_pool.push_back(tiles[drop]);
            tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(drop));
        } else if (kindOfHand < 7) {
            // Thirteen orphans, ready one way or the other.
            for (int kind : OrphanKinds) tiles.push_back(TakeKind(kind));
            // Half the time one orphan goes back to the pool and a copy of a random orphan kind
            // replaces it, which usually leaves a pair and a single wait on the returned kind; the
            // next line covers a kind with no copy left.
            if (Below(2) == 0) {
                m_pool.push_back(tiles[static_cast<size_t>(Below(13))]);
                // Finds the returned tile by identity, so only that one copy is erased.
                tiles.erase(std::find(tiles.begin(), tiles.end(), m_pool.back()));
                tiles.push_back(TakeKind(OrphanKinds[Below(13)]));
                if (tiles.back() == kNoTile) tiles.back() = TakeKind(OrphanKinds[0]);
            }
        } else {
            for (int i = 0; i < 13; ++i) tiles.push_back(TakeAny());
        }
        // Removes any kNoTile left by kinds that ran out.
        tiles.erase(std::remove(tiles.begin(), tiles.end(), kNoTile), tiles.end());
        while (tiles.size() + 3 * melds.size() < 13) tiles.push_back(TakeAny());
        m_fixture.table.BroadcastRoundStart();
        // The meld log is written between the round-start and deal broadcasts, so the melds are in
        // place when the deal is checked.
        Log().meldList.assign(melds.begin(), melds.end());
        Log().noCall = melds.empty();
        m_fixture.table.BroadcastDeal(kSeat, tiles);
        m_fixture.table.referee.firstTurn = false;
        m_fixture.table.observer.liveTiles = 60;
        CheckThirteen("deal");
    }

    // Another seat discards; the seat may call it.
    bool OtherDiscard() {
        // The discarding seat is the one stored as previousSeat in the tracked seat's stats.
        const int discarder = m_fixture.table.stats[kSeat].previousSeat;
        const Tile tile = TakeAny();
        m_fixture.table.BroadcastDiscard(discarder, 0, tile);
        CheckOffers(tile);
        // Half of the discards are passed without a call, as is any discard after a fatal failure.
        if (::testing::Test::HasFatalFailure() || Below(2) != 0) return true;
        const int c = KindOf(tile);
        const int actions = Me().actions;
        std::vector<Tile>& hand = Me().hand;
        // Dereferences without a check, so it is used only on kinds already known to be held.
        auto pick = [&](int kind) {
            return *std::find_if(hand.begin(), hand.end(),
                                 [kind](Tile t) { return KindOf(t) == kind; });
        };
        // When offered, a kan is tried first, on a coin toss; it is followed by the seat's own
        // turn, which starts with a replacement draw.
        if ((actions & ACTION_KAN) && Below(2) == 0) {
            std::vector<Tile> three;
            for (Tile t : hand) {
                if (KindOf(t) == c) three.push_back(t);
            }
            m_fixture.table.BroadcastOpenKan(kSeat, tile, 0, three.data());
            ++kans;
            CheckThirteen("open kan");
            return OwnTurn();
        }
        // After a pon only the called kind is barred; the seat discards at once with no draw, so
        // CheckFourteen gets kNoTile and skips the tsumo checks.
        if (actions & ACTION_PON) {
            std::vector<Tile> two;
            for (Tile t : hand) {
                if (KindOf(t) == c && two.size() < 2) two.push_back(t);
            }
            m_fixture.table.BroadcastPon(kSeat, tile, 0, two.data());
            ++calls;
            KindSet expected;
            expected.set(c);
            EXPECT_EQ(Me().noDiscardKinds, expected) << Where();
            CheckFourteen("pon", kNoTile);
            return Discard(kNoTile);
        }
        if (actions & ACTION_CHI) {
            const TileCounts counts = CountsOf(hand);
            // Tries runs with c at the low, middle and high place in that order and calls the
            // first whose other two kinds are held; low must be a numbered kind in c's suit with
            // NumberOf at most 6, so the run stays inside the suit.
            for (int low = c - 2; low <= c; ++low) {
                if (low < 0 || low >= 27 || SuitOf(low) != SuitOf(c) || NumberOf(low) > 6) continue;
                bool held = true;
                for (int k = low; k < low + 3; ++k) held = held && (k == c || counts[k] > 0);
                if (!held) continue;
                std::vector<Tile> two;
                for (int k = low; k < low + 3; ++k) {
                    if (k != c) two.push_back(pick(k));
                }
                m_fixture.table.BroadcastChi(kSeat, tile, 0, two.data());
                ++calls;
                KindSet expected;
                expected.set(c);
                // The barred kinds are c plus the kind across the run from it: calling 4m onto
                // 5m6m also bars 7m, calling 6m onto 4m5m also bars 3m, and a middle call bars
                // only c.
                if (low == c && NumberOf(c) < 6) expected.set(c + 3);
                if (low + 2 == c && NumberOf(c) > 2) expected.set(c - 3);
                EXPECT_EQ(Me().noDiscardKinds, expected) << Where();
                CheckFourteen("chi", kNoTile);
                return Discard(kNoTile);
            }
        }
        // True with no call sends the loop to its next turn without the seat drawing.
        return true;
    }

    // The offers after another seat's discard, against the hand's own counts.
    void CheckOffers(Tile tile) {
        const int c = KindOf(tile);
        const int actions = Me().actions;
        const TileCounts counts = CountsOf(Me().hand);
        // Reference for ron: the kind completes the hand and the seat is not furiten.
        const bool winning = ReferenceWaits(Me().hand).test(c) && !Me().Furiten();
        // In reach only a ron may be offered, and exactly when winning; bits in ACTION_ON_DISCARD
        // are left out of the comparison.
        if (Log().reach != 0) {
            EXPECT_EQ(actions & ~ACTION_ON_DISCARD, winning ? ACTION_RON : 0) << Where();
            return;
        }
        // Pon must be offered exactly on two or three held copies, kan exactly on three.
        EXPECT_EQ((actions & ACTION_PON) != 0, counts[c] == 2 || counts[c] == 3) << Where();
        EXPECT_EQ((actions & ACTION_KAN) != 0, counts[c] == 3) << Where();
        // Checked one way only: an offered ron must win, but a winning tile need not be offered.
        if (actions & ACTION_RON) {
            EXPECT_TRUE(winning) << Where();
        }
        // A chi is offered when some run can be made and leaves a tile that may go out.
        const bool chi = NaiveChiOpen(counts, c);
        EXPECT_EQ((actions & ACTION_CHI) != 0, chi)
            << Where() << " called kind " << c << " concealed " << Me().hand.size();
    }

    // Draws, kans, perhaps a reach, then a discard. False ends the hand.
    bool OwnTurn() {
        // Fewer than four pooled tiles end the hand before any draw.
        if (m_pool.size() < 4) return false;
        Tile drawn = NextTile();
        m_fixture.table.BroadcastDraw(kSeat, drawn);
        CheckFourteen("draw", drawn);
        // Kans while the hand allows them.
        for (int n = 0; n < 2 && m_pool.size() > 4; ++n) {
            const TileCounts counts = CountsOf(Me().hand);
            int quad = -1;
            for (int k = 0; k < kTileKindCount; ++k) {
                // quad ends as the highest kind held four times.
                if (counts[k] == 4) quad = k;
            }
            const bool inReach = Log().reach != 0;
            // In reach a closed kan is kept only on the drawn kind, and only when reachKanKinds
            // marks it.
            if (inReach && !(KindOf(drawn) == quad && Me().player.reachKanKinds.test(quad)))
                quad = -1;
            int added = -1;
            if (!inReach) {
                for (const CMentsu& meld : Log().meldList) {
                    // Added-kan candidate: a declared triplet whose fourth copy is in hand; never
                    // during reach.
                    if (meld.typ == KOUTSU && counts[meld.min] == 1) added = meld.min;
                }
            }
            // Stops when no kan is possible, and outside reach also half the time even when one
            // is.
            if ((quad < 0 && added < 0) || (!inReach && Below(2) == 0)) break;
            // Waits before the kan; a kan in reach must leave them unchanged.
            const KindSet before = Me().player.winningTiles;
            // A closed kan takes priority over an added one.
            if (quad >= 0) {
                std::vector<Tile> four;
                for (Tile t : Me().hand) {
                    if (KindOf(t) == quad) four.push_back(t);
                }
                m_fixture.table.BroadcastClosedKan(kSeat, 0, four.data());
                if (inReach) {
                    ++reachKans;
                    EXPECT_EQ(Me().player.winningTiles, before) << Where() << " kan in reach";
                }
            } else {
                const Tile t = *std::find_if(Me().hand.begin(), Me().hand.end(),
                                             [added](Tile h) { return KindOf(h) == added; });
                m_fixture.table.BroadcastAddedKan(kSeat, 0, t);
            }
            ++kans;
            CheckThirteen("kan");
            // Replacement draw through NextTile, so it too may be a winning tile.
            drawn = NextTile();
            m_fixture.table.BroadcastDraw(kSeat, drawn);
            CheckFourteen("replacement draw", drawn);
        }
        // Reach is declared only from a closed hand, not already in reach, whose fourteen tiles
        // are at most ready, and only half the time.
        if (Log().reach == 0 && Log().noCall && CalcShanten(Me().hand) <= 0 && Below(2) == 0) {
            m_fixture.table.BroadcastReach(kSeat);
            ++reaches;
            const Tile out = CheckReachCandidates();
            if (::testing::Test::HasFatalFailure()) return false;
            // Reach kans are checked after the discard because they describe the thirteen-tile
            // hand.
            const bool more = Discard(out);
            CheckReachKans();
            return more;
        }
        // In reach the drawn tile is thrown; otherwise Discard chooses.
        return Discard(Log().reach != 0 ? drawn : kNoTile);
    }

    // Throws the given tile, or one chosen now: the drawn one, the one that keeps the hand
    // nearest ready, or any, never a kind barred after a call.
    bool Discard(Tile chosen) {
        std::vector<Tile>& hand = Me().hand;
        Tile out = chosen;
        if (out == kNoTile) {
            std::vector<Tile> allowed;
            for (Tile t : hand) {
                if (!Me().noDiscardKinds.test(KindOf(t))) allowed.push_back(t);
            }
            if (allowed.empty()) {
                // When every held kind is barred, this is reported as a failure and the hand ends.
                ADD_FAILURE() << Where() << " no tile may be discarded";
                return false;
            }
            // A random allowed tile is the default; two turns in three it is replaced by the tile
            // whose removal gives the lowest shanten. A tie switches to the later tile with chance
            // 1/3, e.g. shanten 1, 0, 0 picks the first 0 unless the coin moves it to the second.
            out = allowed[static_cast<size_t>(Below(static_cast<int>(allowed.size())))];
            if (Below(3) != 0) {
                int best = 1000;
                for (Tile t : allowed) {
                    const int s = CalcShanten(Without(hand, KindOf(t), 1));
                    if (s < best || (s == best && Below(3) == 0)) {
                        best = s;
                        out = t;
                    }
                }
            }
        }
        m_fixture.table.BroadcastDiscard(kSeat, 0, out);
        CheckThirteen("discard");
        return true;
    }

    // After the reach: every marked kind keeps the hand ready. Returns the tile to throw.
    Tile CheckReachCandidates() {
        const CComController& c = Me();
        const std::vector<Tile>& hand = c.hand;
        // The last tile whose removal keeps the hand ready, used when no candidate is marked; if
        // it stays kNoTile, Discard picks the tile itself.
        Tile ready = kNoTile;
        for (Tile t : hand) {
            if (CalcShanten(Without(hand, KindOf(t), 1)) <= 0) ready = t;
        }
        for (int k = 0; k < kTileKindCount; ++k) {
            // Each marked kind must be held and must keep the hand ready when one copy leaves.
            if (!c.reachDiscards.test(k)) continue;
            EXPECT_LE(CalcShanten(Without(hand, k, 1)), 0) << Where() << " candidate " << k;
            EXPECT_GT(CountsOf(hand)[k], 0) << Where();
        }
        const bool pairsOrOrphans = c.sevenPairsShanten <= 0 || c.orphansShanten <= 0;
        if (pairsOrOrphans) {
            EXPECT_TRUE(c.reachDiscards.any()) << Where() << " seven pairs or orphans";
        } else if (c.regularShanten <= 0) {
            // Two groups of one tile over sets, or a complete hand, always find their discard.
            if (c.player.shapeClass == LARGE_DI || c.player.shapeClass == LARGE_TRI ||
                CalcShanten(hand) == -1) {
                EXPECT_TRUE(c.reachDiscards.any()) << Where() << " class " << c.player.shapeClass;
            } else if (c.reachDiscards.none()) {
                ++emptyRegularCandidates;
            }
        }
        // Throws the first hand tile of a marked kind.
        for (Tile t : hand) {
            if (c.reachDiscards.test(KindOf(t))) return t;
        }
        return ready;
    }

    // The kinds a reach may kan keep the waits as they are.
    void CheckReachKans() {
        const CComPlayer& p = Me().player;
        // Runs after the reach discard, on thirteen tiles.
        const TileCounts counts = CountsOf(Me().hand);
        for (int k = 0; k < kTileKindCount; ++k) {
            if (!p.reachKanKinds.test(k)) continue;
            // Each reach-kan kind must be held exactly three times and not be a wait, and the
            // waits of the hand without those three tiles, with that kind cleared, must equal the
            // current waits.
            EXPECT_EQ(counts[k], 3) << Where();
            EXPECT_FALSE(p.winningTiles.test(k)) << Where();
            KindSet after = ReferenceWaits(Without(Me().hand, k, 3));
            after.reset(k);
            EXPECT_EQ(after, p.winningTiles) << Where() << " reach kan kind " << k;
        }
    }

    void CheckCounts(const char* event, bool fourteen) {
        const CComPlayer& p = Me().player;
        TileCounts counts{};
        int suits[4] = {};
        // Counts and suit totals rebuilt by CountTiles; these are ASSERTs, so a mismatch stops the
        // run.
        CountTiles(Me().hand.data(), static_cast<int>(Me().hand.size()), counts, suits);
        ASSERT_EQ(p.kindCounts, counts) << Where() << " " << event;
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(p.suitCounts[s], suits[s]) << Where() << " " << event;
            ASSERT_EQ(p.suitRemainders[s], suits[s] % 3) << Where() << " " << event;
        }
        // tileCount must be 2 with fourteen tiles and 1 with thirteen.
        ASSERT_EQ(p.tileCount, fourteen ? 2 : 1) << Where() << " " << event;
        ASSERT_EQ(p.shapeClass, ShapeClassFromCounts(suits, fourteen)) << Where() << " " << event;
    }

    void CheckFourteen(const char* event, Tile drawn) {
        CheckCounts(event, true);
        if (drawn == kNoTile) return;
        // Tsumo on a real draw: an offered tsumo needs a complete hand, and a complete closed hand
        // must be offered one.
        const bool complete = CalcShanten(Me().hand) == -1;
        const bool tsumo = (Me().actions & ACTION_TSUMO) != 0;
        if (tsumo) {
            EXPECT_TRUE(complete) << Where() << " " << event;
        }
        if (complete && Log().noCall) {
            EXPECT_TRUE(tsumo) << Where() << " " << event;
        }
    }

    // A 13-tile state (after a discard or a kan): the numbers, the waits and the furiten.
    void CheckThirteen(const char* event) {
        CheckCounts(event, false);
        if (::testing::Test::HasFatalFailure()) return;
        const CComController& c = Me();
        const CComPlayer& p = c.player;
        const std::vector<Tile>& hand = c.hand;
        const int declared = static_cast<int>(Log().meldList.size());
        const TileCounts& counts = p.kindCounts;
        // Reference shanten for each form, from the cached counts and the number of declared
        // melds.
        const int regular = RegularShanten(declared, p.suitCounts, counts.data());
        const int pairs = SevenPairsShanten(declared, p.suitCounts, counts.data());
        const int orphans = ThirteenOrphansShanten(declared, p.suitCounts, counts.data());
        // Cached values may sit below the reference but never above, and must match exactly when
        // regular is at most 1 and when pairs or orphans are at most 0.
        EXPECT_LE(c.regularShanten, regular) << Where() << " " << event;
        if (regular <= 1) {
            EXPECT_EQ(c.regularShanten, regular) << Where() << " " << event;
        }
        EXPECT_LE(c.sevenPairsShanten, pairs) << Where() << " " << event;
        if (pairs <= 0) {
            EXPECT_EQ(c.sevenPairsShanten, pairs) << Where() << " " << event;
        }
        EXPECT_LE(c.orphansShanten, orphans) << Where() << " " << event;
        if (orphans <= 0) {
            EXPECT_EQ(c.orphansShanten, orphans) << Where() << " " << event;
        }

        // Waits are expected only at shanten 0; e.g. a one-shanten hand must have none.
        const KindSet expected = CalcShanten(hand) == 0 ? ReferenceWaits(hand) : KindSet();
        readyStates += expected.any() ? 1 : 0;
        ASSERT_EQ(p.winningTiles, expected) << Where() << " " << event;
        // reachFuriten must be true exactly when some wait is among the seat's own discarded
        // kinds.
        EXPECT_EQ(c.reachFuriten, (p.winningTiles & Log().ownDiscardKinds).any())
            << Where() << " " << event;
        if (std::string(event) == "discard") {
            EXPECT_FALSE(c.tempFuriten) << Where();
        }
        // reachDiscards must be empty in every thirteen-tile state.
        EXPECT_TRUE(c.reachDiscards.none()) << Where();

        std::array<uint8_t, kTileKindCount> flags{};
        ComputeCallFlags(counts, flags);
        // Melds are only ever declared after the deal; this run deals hands with melds.
        if (!Log().noCall && std::string(event) != "deal") {
            for (const CMentsu& meld : Log().meldList) {
                if (meld.typ == KOUTSU) flags[meld.min] |= CALL_PON_DECLARED;
            }
        }
        EXPECT_EQ(p.kindFlags, flags) << Where() << " " << event;
    }

    CTableFixture m_fixture{0};
    CRandomHandDealer m_dealer;
    std::mt19937 m_rng;
    std::vector<Tile> m_pool;
    int m_hand = 0;
    int m_turn = 0;
};

TEST(ComPlayerTracking, CachedAnalysisFollowsTheHand) {
    CTracker tracker;
    // 400 hands, with the seed fixed, give the same counters on every run.
    tracker.Run(400);
    // The run must reach the states it is meant to check.
    EXPECT_GT(tracker.readyStates, 500);
    EXPECT_GT(tracker.reaches, 50);
    EXPECT_GT(tracker.calls, 50);
    EXPECT_GT(tracker.kans, 5);
    // Printed for inspection only; reachKans and emptyRegularCandidates have no lower bound.
    std::printf(
        "ready states %d, reaches %d, calls %d, kans %d (in reach %d), regular reach "
        "hands without a candidate %d\n",
        tracker.readyStates, tracker.reaches, tracker.calls, tracker.kans, tracker.reachKans,
        tracker.emptyRegularCandidates);
}

}  // namespace
