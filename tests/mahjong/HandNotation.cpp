/*
 * Turns the compact tile notation used by the tests into TestHand, tile lists and Situation
 * values, throwing std::invalid_argument on malformed text. ParseGroup reads digit runs closed by
 * a suit letter and asks a CCopyPool for each tile, so repeated kinds become distinct copies.
 * ParseHand shares one pool across the concealed tiles and every meld, so no copy appears twice in
 * a hand, while the winning tile and each indicator list get pools of their own. ParseSituation
 * maps keywords onto flags, riichi kind, winds and indicators, and EvaluateTestHand hands both to
 * EvaluateHand.
 */
#include "tests/mahjong/HandNotation.h"

#include <sstream>
#include <stdexcept>

#include "mahjong/HandEvaluation.h"

namespace {

// Tracks the copies in use so that every tile of a hand is a distinct physical tile.
class CCopyPool {
public:
    // A red five always takes copy 0. A plain tile takes the lowest free copy, starting at 1 for a
    // five so that copy 0 stays free for the red. In 0555m the red takes copy 0 and the plain
    // fives take copies 1 to 3, so a fourth plain five throws.
    Tile Take(int kind, bool red) {
        if (red) {
            if (m_used[kind] & 1) throw std::invalid_argument("second red five");
            m_used[kind] |= 1;
            return MakeTile(0, kind);
        }
        for (int copy = IsFive(kind) ? 1 : 0; copy < 4; ++copy) {
            if (!(m_used[kind] & (1 << copy))) {
                m_used[kind] |= 1 << copy;
                return MakeTile(copy, kind);
            }
        }
        throw std::invalid_argument("more than four tiles of a kind");
    }

private:
    // One bit per copy for each kind; for a five, bit 0 marks the red copy.
    int m_used[kTileKindCount] = {};
};

// Digits pile up until a suit letter, which applies to all of them: 123m45p gives 1m 2m 3m 4p 5p.
// The kind is base + number - 1, so 7z is 27 + 6 = 33 and 0p becomes a red five of kind 13.
std::vector<Tile> ParseGroup(const std::string& text, CCopyPool& pool) {
    std::vector<Tile> tiles;
    std::string digits;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digits.push_back(ch);
            continue;
        }
        int base;
        switch (ch) {
            case 'm':
                base = 0;
                break;
            case 'p':
                base = 9;
                break;
            case 's':
                base = 18;
                break;
            case 'z':
                base = 27;
                break;
            default:
                throw std::invalid_argument("bad suit letter in " + text);
        }
        if (digits.empty()) throw std::invalid_argument("suit without digits in " + text);
        for (char d : digits) {
            int number = d - '0';
            bool red = number == 0;
            if (red) {
                if (base == 27) throw std::invalid_argument("red honour in " + text);
                number = 5;
            }
            // Honours run from 1z to 7z. Suit digits need no check, because 1..9 and the red 0 all
            // map inside the suit.
            if (base == 27 && number > 7) throw std::invalid_argument("bad honour in " + text);
            tiles.push_back(pool.Take(base + number - 1, red));
        }
        digits.clear();
    }
    // Digits left with no suit letter are an error, just as a letter with no digits before it is.
    if (!digits.empty()) throw std::invalid_argument("digits without suit in " + text);
    return tiles;
}

int WindOf(const std::string& letter) {
    if (letter == "E") return KIND_EAST;
    if (letter == "S") return KIND_SOUTH;
    if (letter == "W") return KIND_WEST;
    if (letter == "N") return KIND_NORTH;
    throw std::invalid_argument("bad wind " + letter);
}

}  // namespace

TestHand ParseHand(const std::string& hand, const std::string& win) {
    TestHand result;
    CCopyPool pool;
    std::istringstream words(hand);
    std::string word;
    bool first = true;
    while (words >> word) {
        if (first) {
            // The first word is always the concealed tiles; every later word must be a meld.
            result.concealed = ParseGroup(word, pool);
            first = false;
            continue;
        }
        size_t colon = word.find(':');
        if (colon == std::string::npos) throw std::invalid_argument("bad meld " + word);
        std::string kind = word.substr(0, colon);
        std::vector<Tile> tiles = ParseGroup(word.substr(colon + 1), pool);
        int from;
        // A closed quad takes from = 0. Otherwise a trailing 1-3 on the kind is the from value and
        // is stripped; without one, chi gets 3 and every other kind gets 1, so pon2:555m is a pon
        // with from 2.
        if (kind == "ankan") {
            from = 0;
        } else {
            char last = kind.back();
            from = last >= '1' && last <= '3' ? last - '0' : kind == "chi" ? 3 : 1;
            if (last >= '1' && last <= '3') kind.pop_back();
        }
        // After stripping, the kind must be chi, pon, kan or ankan, with four tiles for a quad and
        // three for the rest.
        bool quad = kind == "kan" || kind == "ankan";
        if ((quad && tiles.size() != 4) || (!quad && tiles.size() != 3) ||
            (kind != "chi" && kind != "pon" && !quad)) {
            throw std::invalid_argument("bad meld " + word);
        }
        CMentsu meld;
        // A three-tile meld passes kNoTile as its fourth tile.
        meld.Set(tiles[0], tiles[1], tiles[2], quad ? tiles[3] : kNoTile, from);
        result.melds.push_back(meld);
    }
    // The winning tile: the written red five, else a plain tile of the kind if there is one.
    CCopyPool scratch;
    std::vector<Tile> wanted = ParseGroup(win, scratch);
    if (wanted.size() != 1) throw std::invalid_argument("bad winning tile " + win);
    int kind = KindOf(wanted[0]);
    bool red = IsRedFive(wanted[0]);
    // Pass 0 needs the red flag to match, and pass 1 accepts any tile of the kind; the loop ends
    // once win is set. Melds are never searched.
    for (int pass = 0; pass < 2 && result.win == kNoTile; ++pass) {
        for (Tile tile : result.concealed) {
            if (KindOf(tile) == kind && (IsRedFive(tile) == red || pass == 1)) {
                result.win = tile;
                break;
            }
        }
    }
    if (result.win == kNoTile) throw std::invalid_argument("winning tile not in hand " + win);
    return result;
}

// A fresh pool each call, so these tiles may share copies with a hand; only the tiles within one
// call must differ.
std::vector<Tile> ParseTiles(const std::string& tiles) {
    CCopyPool pool;
    return ParseGroup(tiles, pool);
}

// Words may come in any order. A later riichi or double overrides an earlier one, and a repeated
// dora: or ura: replaces the list; dora:7p1p gives two indicators.
Situation ParseSituation(const std::string& text) {
    Situation situation;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word == "riichi")
            situation.win.riichiKind = RIICHI_SINGLE;
        else if (word == "double")
            situation.win.riichiKind = RIICHI_DOUBLE;
        else if (word == "ippatsu")
            situation.win.Set(WIN_IPPATSU, true);
        else if (word == "tsumo")
            situation.win.Set(WIN_TSUMO, true);
        else if (word == "chankan")
            situation.win.Set(WIN_CHANKAN, true);
        else if (word == "rinshan")
            situation.win.Set(WIN_RINSHAN, true);
        else if (word == "houtei")
            situation.win.Set(WIN_HOUTEI, true);
        else if (word == "haitei")
            situation.win.Set(WIN_HAITEI, true);
        else if (word == "first")
            situation.win.Set(WIN_FIRST_TURN, true);
        else if (word.rfind("round:", 0) == 0)
            situation.win.roundWind = WindOf(word.substr(6));
        else if (word.rfind("seat:", 0) == 0)
            situation.win.seatWind = WindOf(word.substr(5));
        else if (word.rfind("dora:", 0) == 0)
            situation.dora = ParseTiles(word.substr(5));
        else if (word.rfind("ura:", 0) == 0)
            situation.ura = ParseTiles(word.substr(4));
        else
            throw std::invalid_argument("bad situation word " + word);
    }
    return situation;
}

// Unpacks the test structs into the packed-situation form of EvaluateHand and returns its status
// unchanged.
int EvaluateTestHand(CHandResult& result, const TestHand& hand, const Situation& situation) {
    return EvaluateHand(result, hand.win, hand.concealed, hand.melds, situation.win, situation.dora,
                        situation.ura);
}
