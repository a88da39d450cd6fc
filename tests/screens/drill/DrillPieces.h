#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/QuestionHand.h"
#include "mahjong/HandResult.h"
#include "tests/app/AppHarness.h"

class CFuPage;

// Helpers of the drill pieces' suites: question hands written in the compact notation of the
// mahjong tests, the way to the rules page, and the extent of what the renderer queued.

// A question hand: the hand and winning tile as ParseHand takes them, the situation as
// ParseSituation does. The concealed tiles are sorted by kind, as a decoded record has them.
CQuestionHand QuestionOf(const std::string& hand, const std::string& win,
                         const std::string& situation);

// A hand result that carries the given yaku, fu and han and the score class they make (as a
// regular hand), with i_ykm set when a yaku is a yakuman.
CHandResult WithYaku(std::initializer_list<int> yaku, int fu, int han, bool closed, bool tsumo,
                     bool dealer);

// The line of the fu page's score table under its limit-row light in the last frame, from
// the table's limit column: the class and its figure. Empty when no limit row is lit (a test
// failure when more than one light is, or the light is off the table's lines).
std::string LitLimitRow(AppHarness& app, const CFuPage& page);

// The problem file the build wrote beside the tests, and its record `index` (a test failure
// and an empty record when it cannot be read).
std::string ShippedProblemFile();
std::vector<uint8_t> ShippedProblemRecord(int index);

// A problem record of the widest hand the file holds: four quads called from the three other
// seats (2m, 9m, 1p, 9p) and a pair of 9s, won by ron by the South seat in an East round.
std::vector<uint8_t> WidestProblemRecord();

// The screen rectangle a queued sprite covers: a picture turned a quarter either way lies with
// its sides swapped; the sprite's corner stays where it was queued.
struct Extent {
    int left;
    int top;
    int right;   // exclusive
    int bottom;  // exclusive
};
Extent ExtentOf(const AppHarness::Sprite& sprite);

// The screen columns an unturned sprite's picture covers with ink (alpha above 0) and the
// rows; left >= right when it has none.
Extent InkOf(const AppHarness::Sprite& sprite);

// Enter on the title and on the menu's intro, as a player goes; true once the main menu
// waits (two frames after it came).
bool ToTheMenu(AppHarness& app);

// Enter on the title, on the menu's intro and on 試験開始 (which has the focus), as a player
// goes; true once the rules page waits (two frames after it came).
bool ToTheRules(AppHarness& app);

// The sprites of one layer queued in the last frame.
std::vector<AppHarness::Sprite> SpritesOnLayer(AppHarness& app, int layer);
