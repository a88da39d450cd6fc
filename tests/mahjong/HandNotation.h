#pragma once

#include <string>
#include <vector>

#include "mahjong/HandEvaluation.h"
#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

// Hands in compact notation for the tests.
//
// Tiles: digits then a suit letter, "234567m234567s22p"; m characters, p circles, s bamboos,
// z honours (1..7 = East South West North White Green Red); the digit 0 is the red five.
// Melds follow the concealed tiles, separated by blanks: "chi:345p" (called from seat 3),
// "pon:555z" or "pon2:555z" (the digit names the seat), "kan:1111m" (called quad, seat 1),
// "ankan:1111m" (concealed quad). The first tile of a called meld is the called tile.
// Each tile gets its own copy number, so a hand never holds one physical tile twice;
// a five written 5 never takes copy 0, the red one.
struct TestHand {
    std::vector<Tile> concealed;
    std::vector<CMentsu> melds;
    Tile win = kNoTile;
};

// Parses a hand and picks its winning tile ("5m", or "0m" for the red five) among the
// concealed tiles. Throws std::invalid_argument on bad notation.
TestHand ParseHand(const std::string& hand, const std::string& win);

// Tiles of a bare tile string, e.g. dora indicators "3m9s".
std::vector<Tile> ParseTiles(const std::string& tiles);

// The situation of a win, as blank separated words: "riichi", "double", "ippatsu", "tsumo",
// "chankan", "rinshan", "houtei", "haitei", "first", "round:E|S|W|N", "seat:E|S|W|N",
// "dora:<tiles>", "ura:<tiles>". By default a child (seat South) wins by ron in an East round.
struct Situation {
    WinSituation win{.seatWind = KIND_SOUTH};
    std::vector<Tile> dora;
    std::vector<Tile> ura;
};
Situation ParseSituation(const std::string& text);

// Runs EvaluateHand on a parsed hand; returns its status.
int EvaluateTestHand(CHandResult& result, const TestHand& hand, const Situation& situation);
