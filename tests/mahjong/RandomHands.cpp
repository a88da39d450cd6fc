/*
 * Deals random complete hands for the scoring tests. Deal retries DealSevenPairs (8%) or
 * DealRegular until one succeeds. DealRegular first plans four melds and a pair as kind counts,
 * then decides which melds are called or become quads, then draws real tiles from a CCopyDeck;
 * DealSituation adds win flags, winds and indicators. Every random draw goes through Below and
 * Chance on m_rng in a fixed order, so a seed repeats its hands. The counts keep each kind at four
 * or fewer, which the deck's four copies per kind require.
 */
#include "tests/mahjong/RandomHands.h"

#include <vector>

namespace {

struct PlannedMeld {
    MeldKind typ;
    int kind;
    int from;  // 0 concealed (in hand, or a concealed quad), 1..3 called
};

}  // namespace

// Copies are handed out per kind in a random order, so red fives come and go.
class CCopyDeck {
public:
    // Runs a Fisher-Yates shuffle of copies 0..3 for each kind. Copy 0 of a five is the red one,
    // so the shuffle decides whether a hand gets it.
    explicit CCopyDeck(std::mt19937& rng) {
        for (int kind = 0; kind < kTileKindCount; ++kind) {
            int order[4] = {0, 1, 2, 3};
            for (int i = 3; i > 0; --i) {
                int j = static_cast<int>(rng() % static_cast<uint32_t>(i + 1));
                std::swap(order[i], order[j]);
            }
            for (int i = 0; i < 4; ++i) m_copies[kind][i] = order[i];
        }
    }
    // Hands out a kind's copies in shuffled order. m_used has no bound here, so callers ask for at
    // most four tiles of a kind.
    Tile Next(int kind) { return MakeTile(m_copies[kind][m_used[kind]++], kind); }

private:
    int m_copies[kTileKindCount][4];
    int m_used[kTileKindCount] = {};
};

RandomHand CRandomHandDealer::Deal() {
    RandomHand out;
    for (;;) {
        out = RandomHand();
        bool dealt = Chance(8) ? DealSevenPairs(out) : DealRegular(out);
        if (dealt) return out;
    }
}

bool CRandomHandDealer::DealRegular(RandomHand& out) {
    // Some hands keep to one number suit (and the honours) to reach the flush yaku.
    int onlySuit = Chance(30) ? Below(3) : -1;
    bool honoursHeavy = Chance(15);
    int counts[kTileKindCount] = {};
    PlannedMeld melds[4];
    for (int m = 0; m < 4; ++m) {
        for (int attempt = 0;; ++attempt) {
            // After 51 rejected tries the whole deal is given up, so a crowded suit cannot loop
            // forever; Deal then starts over.
            if (attempt > 50) return false;
            int suit = onlySuit >= 0 ? onlySuit : Below(3);
            bool sequence = !honoursHeavy && Chance(60);
            PlannedMeld meld;
            if (sequence) {
                // Starts run from 0 to 6 within the suit, so a sequence never crosses into the
                // next suit.
                meld = {SHUNTSU, 9 * suit + Below(7), 0};
                // A kind already at 4 rejects the sequence. A kind at 3 accepts it, so a sequence
                // may share a triplet's kind.
                if (counts[meld.kind] > 3 || counts[meld.kind + 1] > 3 ||
                    counts[meld.kind + 2] > 3) {
                    continue;
                }
                for (int i = 0; i < 3; ++i) ++counts[meld.kind + i];
            } else {
                bool honour = honoursHeavy ? Chance(70) : Chance(30);
                int kind = honour ? 27 + Below(7) : 9 * suit + Below(9);
                // A triplet only goes on an unused kind. A later sequence adds at most one tile to
                // it, so the kind stays at four or fewer.
                if (counts[kind] != 0) continue;
                meld = {KOUTSU, kind, 0};
                counts[kind] = 3;
            }
            melds[m] = meld;
            break;
        }
    }
    int pair;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 50) return false;
        bool honour = Chance(25);
        int suit = onlySuit >= 0 ? onlySuit : Below(3);
        pair = honour ? 27 + Below(7) : 9 * suit + Below(9);
        // The pair needs two free copies, which also keeps it off every triplet kind.
        if (counts[pair] <= 2) break;
    }
    counts[pair] += 2;

    // Decide which melds are called or declared as quads.
    bool open = Chance(35);
    bool hasQuad = false;
    for (PlannedMeld& meld : melds) {
        if (meld.typ == SHUNTSU) {
            // Sequences are only ever called from seat 3.
            if (open && Chance(50)) meld.from = 3;
            continue;
        }
        // A triplet that a sequence also touches already holds 4. Only untouched triplets can
        // therefore become quads.
        if (counts[meld.kind] == 3 && Chance(12)) {
            meld.typ = KANTSU;
            meld.from = Chance(50) ? 0 : 1 + Below(3);
            counts[meld.kind] = 4;
            hasQuad = true;
        } else if (open && Chance(50)) {
            meld.from = 1 + Below(3);
        }
    }

    CCopyDeck deck(m_rng);
    bool concealed = true;
    for (const PlannedMeld& meld : melds) {
        // Concealed quads also go to the melds, with from 0.
        bool declared = meld.from != 0 || meld.typ == KANTSU;
        std::vector<Tile> tiles;
        int size = meld.typ == KANTSU ? 4 : 3;
        for (int i = 0; i < size; ++i) {
            tiles.push_back(deck.Next(meld.typ == SHUNTSU ? meld.kind + i : meld.kind));
        }
        if (!declared) {
            out.hand.concealed.insert(out.hand.concealed.end(), tiles.begin(), tiles.end());
            continue;
        }
        // Only called melds open the hand. Concealed quads keep it closed, so riichi stays
        // possible.
        if (meld.from != 0) concealed = false;
        if (meld.typ == SHUNTSU && Chance(50)) std::swap(tiles[0], tiles[1]);  // called middle tile
        CMentsu declaredMeld;
        declaredMeld.Set(tiles[0], tiles[1], tiles[2], size == 4 ? tiles[3] : kNoTile, meld.from);
        out.hand.melds.push_back(declaredMeld);
    }
    out.hand.concealed.push_back(deck.Next(pair));
    out.hand.concealed.push_back(deck.Next(pair));
    // The shuffle mixes the pair into the hand. The winning tile is then any concealed tile, never
    // one in a declared meld.
    for (int i = static_cast<int>(out.hand.concealed.size()) - 1; i > 0; --i) {
        std::swap(out.hand.concealed[i], out.hand.concealed[Below(i + 1)]);
    }
    out.hand.win = out.hand.concealed[Below(static_cast<int>(out.hand.concealed.size()))];
    DealSituation(out, concealed, hasQuad);
    return true;
}

bool CRandomHandDealer::DealSevenPairs(RandomHand& out) {
    int onlySuit = Chance(40) ? Below(3) : -1;
    bool taken[kTileKindCount] = {};
    CCopyDeck deck(m_rng);
    for (int p = 0; p < 7; ++p) {
        int kind;
        do {
            // Each kind is taken once, so no four of a kind stands as two pairs. With onlySuit,
            // 80% of the picks stay in that suit.
            kind = onlySuit >= 0 && Chance(80) ? 9 * onlySuit + Below(9) : Below(kTileKindCount);
        } while (taken[kind]);
        taken[kind] = true;
        out.hand.concealed.push_back(deck.Next(kind));
        out.hand.concealed.push_back(deck.Next(kind));
    }
    out.hand.win = out.hand.concealed[Below(14)];
    DealSituation(out, true, false);
    return true;
}

void CRandomHandDealer::DealSituation(RandomHand& out, bool concealed, bool hasQuad) {
    WinSituation& s = out.situation.win;
    const bool tsumo = Chance(50);
    s.Set(WIN_TSUMO, tsumo);
    // Riichi is dealt only to a closed hand, and ippatsu only with riichi.
    if (concealed && Chance(40)) {
        s.riichiKind = Chance(10) ? RIICHI_DOUBLE : RIICHI_SINGLE;
        s.Set(WIN_IPPATSU, Chance(20));
    }
    // 0..3 gives the last-tile win that fits the win type. 4..7 gives a replacement win, which
    // needs both a quad and tsumo.
    int special = Below(100);
    if (special < 4) {
        s.Set(tsumo ? WIN_HAITEI : WIN_HOUTEI, true);
    } else if (special < 8 && hasQuad && tsumo) {
        s.Set(WIN_RINSHAN, true);
    }
    // The round wind is East or South.
    s.roundWind = KIND_EAST + Below(2);
    s.seatWind = KIND_EAST + Below(4);
    // Deals one to three indicators, each any copy of any kind and drawn apart from the deck. Ura
    // indicators are dealt only under riichi.
    int indicators = 1 + Below(3);
    for (int i = 0; i < indicators; ++i) {
        out.situation.dora.push_back(MakeTile(Below(4), Below(kTileKindCount)));
        if (s.riichiKind != RIICHI_NONE) {
            out.situation.ura.push_back(MakeTile(Below(4), Below(kTileKindCount)));
        }
    }
}
