#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"
#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"

// The fu tab of the result window: a box per meld and the pair with its fu class, boxes for
// the base fu, the way of winning and the wait, the total with its rounding (one box with the
// whole hand for seven pairs and thirteen orphans); below them the score table with the
// hand's column and row (or limit row) highlighted, and the payment. Seven pairs of 4 han or
// less are highlighted on the cell that pays the same (50 fu, one han less), and their box
// says so. A hand without a yaku gets no highlight and pays 0点.
class CFuItemBox;
class CFuMeldBox;
class CGameApp;

class CFuPage : public CTaskObject {
public:
    // tsumo: whether the hand is shown as won by tsumo (ShownAsTsumo).
    CFuPage(const CHandResult& result, bool tsumo);
    // Queues the page's four score tables (by who won and how) to be built by the
    // application's spare builder, before any page shows one: the largest texts of the page.
    static void QueueTables(CGameApp* app);
    void Draw() override;

    int32_t han;
    int32_t fu;
    // The lit limit row: 0..4 mangan to counted yakuman, 6 on for yakuman by multiple; -1 none.
    int32_t classIndex = 0;
    bool noYaku;
    // What the page wrote, for its readers.
    std::string paymentText;
    int32_t tableIndex = 0;
    std::vector<CFuMeldBox*> meldBoxes;
    std::vector<CFuItemBox*> itemBoxes;
};

// The fu items of the page: 副底, ツモ, 門前ロン and the three waits; the total is item 6.
enum FuItem : int {
    FU_ITEM_BASE = 0,
    FU_ITEM_TSUMO = 1,
    FU_ITEM_CONCEALED_RON = 2,
    FU_ITEM_PAIR_WAIT = 3,
    FU_ITEM_CLOSED_WAIT = 4,
    FU_ITEM_EDGE_WAIT = 5,
    FU_ITEM_TOTAL = 6,
};

// One fu item in a box; the total box rounds up and notes the open hand's minimum of 30 fu.
class CFuItemBox : public CTaskObject {
public:
    CFuItemBox(int x, int y, int item, int fu, bool open20);
    void Draw() override;

    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t fillColour;
    std::vector<std::string> texts;  // the texts it shows, in order
};

// A meld or the pair with its fu class; or, for seven pairs and thirteen orphans, the whole
// hand with a name and a value text.
class CFuMeldBox : public CTaskObject {
public:
    static constexpr int HEIGHT = 120;

    CFuMeldBox(int x, int y, const CMentsu& meld);
    CFuMeldBox(int x, int y, const std::vector<int>& tiles, const std::string& name,
               const std::string& valueText);
    void Draw() override;

    CMentsu meld;
    int32_t x;
    int32_t y;
    int32_t width;
    uint32_t fillColour = 0xFF800000;
    std::vector<std::string> texts;

private:
    void AddTexts(const std::string& name, const std::string& valueText);
};

// The fu class 0..17 of a meld (the pair's by the winds the result window shows).
int ClassifyMeldFu(const CMentsu& meld);
// Name and fu of a class.
const char* MeldFuClassName(int fuClass);
int MeldFuClassFu(int fuClass);
