/*
 * Builds the fu page of the result window from a CHandResult. For a regular hand it shows one box
 * per meld and pair with its fu class, then item boxes for the base fu, tsumo or concealed ron,
 * the wait, and the total; for seven pairs or thirteen orphans it shows one box of all the tiles.
 * It also picks one of four score tables by dealer and tsumo and writes the payment line. In Draw
 * it lights the table's han column and fu row, or, past four han, a limit row. QueueTables renders
 * the four tables ahead of time on the spare builder's thread.
 */
#include "screens/drill/FuPage.h"

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/ParamTable.h"
#include "mahjong/Scoring.h"
#include "mahjong/Wait.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/DrillWidgets.h"
#include "screens/drill/ResultWindow.h"

namespace {

constexpr int kTextLayer = 520;
constexpr int kBoxLayer = 510;
constexpr int kTableLayer = 530;
constexpr int kTableX = 79;
constexpr int kTableY = 360;
constexpr int kTableFontSize = 20;
constexpr int kTableLineHeight = 24;
// Dealer's ron, non-dealer's ron, dealer's tsumo, non-dealer's tsumo.
constexpr int kScoreTables = 4;
constexpr int kPanelLayer = 500;
constexpr uint32_t kPanelColour = 0xC0000000;
constexpr int kPanelCorner = 48;
constexpr int kPanelSize = 672;
constexpr int kPaymentX = 199;
constexpr int kPaymentY = 656;
constexpr int kMeldBoxX = 75;
constexpr int kMeldBoxStep = 138;
constexpr int kMeldBoxY = 90;
constexpr int kItemY = 218;
constexpr int kItemStep = 128;
constexpr int kWaitStep = 144;
constexpr int kSevenPairsFuRow = 50;
// The limit rows of the score tables: the single yakuman's, then one row for each multiple up
// to the fourfold one.
constexpr int kYakumanRow = 6;
constexpr int kTableYakumanMultiples = 4;
constexpr int kNoRow = -1;
constexpr int kPairWidth = 66;
constexpr int kMeldWidth = 136;
// Hands of up to four han are read in the han-by-fu grid; higher ones in the limit rows.
constexpr int kMaxTableHan = 4;
constexpr int kNameTop = 62;
constexpr int kValueTop = 88;

// clang-format off
struct FuClassRow { const char* name; int fu; };
// Indexed by FuClass. A triplet's index is 1 + rank (0 simple, 1 terminal, 2 honour) + 3 if
// closed, and kans follow the same rule starting from 7. Example: a closed honour triplet is 1 + 2
// + 3 = 6, worth 8 fu; a closed terminal kan is 7 + 1 + 3 = 11, worth 32 fu. Entry 13, the plain
// pair, has no name and 0 fu.
constexpr FuClassRow kFuClasses[18] = {
    {"順子", 0}, {"中張牌 明刻", 2}, {"一九牌 明刻", 4}, {"字牌 明刻", 4},
    {"中張牌 暗刻", 4}, {"一九牌 暗刻", 8}, {"字牌 暗刻", 8},
    {"中張牌 明槓", 8}, {"一九牌 明槓", 16}, {"字牌 明槓", 16},
    {"中張牌 暗槓", 16}, {"一九牌 暗槓", 32}, {"字牌 暗槓", 32},
    {"", 0}, {"役牌", 2}, {"自風牌", 2}, {"場風牌", 2}, {"連風牌", 2},
};
struct FuItemRow { const char* name; int fu; };
// Indexed by the item number a CFuItemBox is given; the total box does not read it.
constexpr FuItemRow kFuItems[6] = {
    {"副底", 20}, {"ツモ", 2}, {"門前ロン", 10}, {"単騎待ち", 2}, {"嵌張待ち", 2}, {"辺張待ち", 2},
};
// clang-format on

enum FuClass : int {
    CLASS_SEQUENCE = 0,
    CLASS_OPEN_TRIPLET = 1,  // + 0 simple, 1 terminal, 2 honour; + 3 closed
    CLASS_OPEN_KAN = 7,
    CLASS_CLOSED_OFFSET = 3,
    CLASS_PLAIN_PAIR = 13,
    CLASS_DRAGON_PAIR = 14,
    CLASS_SEAT_WIND_PAIR = 15,
    CLASS_ROUND_WIND_PAIR = 16,
    CLASS_DOUBLE_WIND_PAIR = 17,
};

// Counts pixels per byte of the text. Callers pass half the font size: 12 for size 24, 9 for 18,
// 18 for 36.
int TextWidth(const std::string& text, int perByte) {
    return static_cast<int>(text.size()) * perByte;
}

// Sorted by kind, the empty places (255) after every tile, equal kinds in their order.
std::vector<int> SortedTiles(const std::vector<int>& tiles) {
    std::vector<int> sorted = tiles;
    std::stable_sort(sorted.begin(), sorted.end(), [](int a, int b) {
        const int ka = a == kNoTile ? 256 : KindOf(a);
        const int kb = b == kNoTile ? 256 : KindOf(b);
        return ka < kb;
    });
    return sorted;
}

}  // namespace

const char* MeldFuClassName(int fuClass) {
    return kFuClasses[fuClass].name;
}

int MeldFuClassFu(int fuClass) {
    return kFuClasses[fuClass].fu;
}

// Sequences ignore rank and closedness, while triplets and kans add the rank and, when frm is 0,
// the closed offset. Anything else is judged as the pair by its kind: dragons first, then winds
// checked against the shown round and seat winds. An east pair with east as both round and seat
// wind gives class 17.
int ClassifyMeldFu(const CMentsu& meld) {
    const int kind = KindOf(meld.ctt[0]);
    const int rank = IsHonour(kind) ? 2 : IsTerminalOrHonour(kind) ? 1 : 0;
    const int closed = meld.frm == 0 ? CLASS_CLOSED_OFFSET : 0;
    switch (meld.typ) {
        case SHUNTSU:
            return CLASS_SEQUENCE;
        case KOUTSU:
            return CLASS_OPEN_TRIPLET + rank + closed;
        case KANTSU:
            return CLASS_OPEN_KAN + rank + closed;
        default:
            break;
    }
    if (IsDragon(kind)) return CLASS_DRAGON_PAIR;
    if (!IsWind(kind)) return CLASS_PLAIN_PAIR;
    const ResultWinds& winds = ShownWinds();
    const bool round = kind == winds.round;
    const bool seat = kind == winds.seat;
    if (round && seat) return CLASS_DOUBLE_WIND_PAIR;
    if (round) return CLASS_ROUND_WIND_PAIR;
    if (seat) return CLASS_SEAT_WIND_PAIR;
    return CLASS_PLAIN_PAIR;
}

CFuItemBox::CFuItemBox(int x, int y, int item, int fu, bool open20) : x(x), y(y) {
    // Each text is registered as shared text and also kept in texts.
    auto add = [this](const std::string& text, int tx, int ty, int size) {
        AddSharedText(this, text, tx, ty, size, FACE_MINCHO, kTextLayer);
        texts.push_back(text);
    };
    if (item != FU_ITEM_TOTAL) {
        width = 120;
        height = 90;
        fillColour = 0x00000080;
        const std::string name = SjisText(kFuItems[item].name);
        const std::string value = std::to_string(kFuItems[item].fu) + SjisText("符");
        // 6 × (10 − bytes) centres the name at 12 pixels per byte in the 120-wide box: a 4-byte
        // name starts 36 pixels in.
        add(name, x + 6 * (10 - static_cast<int>(name.size())), y + 15, 24);
        add(value, x + (width - TextWidth(value, 12)) / 2, y + 60, 24);
        return;
    }
    width = 180;
    height = 120;
    fillColour = 0x00006000;
    // An open 20-fu hand shows 20 as its sum and 30 as its result.
    const std::string title = SjisText("合計 ") + std::to_string(open20 ? 20 : fu) + SjisText("符");
    add(title, x + (width - TextWidth(title, 12)) / 2, y + 10, 24);
    // The 10 fu an open 20-fu hand gets is the open hand's minimum, whatever its yaku.
    const std::string note = open20         ? SjisText("副露最低30符")
                             : fu % 10 != 0 ? SjisText("切り上げ")
                                            : std::string();
    // The note appears only for an open 20-fu hand or for a sum that is not a multiple of ten: 32
    // fu gets the rounding note, 40 gets none.
    if (!note.empty()) add(note, x + (width - TextWidth(note, 9)) / 2, y + 42, 18);
    const std::string rounded = std::to_string(open20 ? 30 : RoundFuUp(fu)) + SjisText("符");
    add(rounded, x + (width - TextWidth(rounded, 18)) / 2, y + 80, 36);
}

void CFuItemBox::Draw() {
    DrawFrameBox(GetOwner()->GetSpriteRenderer(), x, y, width, height, fillColour, 0x00808080, 0,
                 kBoxLayer);
}

CFuMeldBox::CFuMeldBox(int x, int y, const CMentsu& meld)
    : meld(meld), x(x), y(y), width(meld.typ == TOITSU ? kPairWidth : kMeldWidth) {
    AttachTo(this, new CMeldTilesWidget(meld, x + 2, y + 16));
    const int fuClass = ClassifyMeldFu(meld);
    AddTexts(SjisText(MeldFuClassName(fuClass)),
             std::to_string(MeldFuClassFu(fuClass)) + SjisText("符"));
}

CFuMeldBox::CFuMeldBox(int x, int y, const std::vector<int>& tiles, const std::string& name,
                       const std::string& valueText)
    : x(x), y(y), width(30 * static_cast<int>(tiles.size()) + 6) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        AttachTo(this, new CTileWidget(0, x + 2 + 30 * static_cast<int>(i), y + 16, tiles[i]));
    }
    AddTexts(name, valueText);
}

void CFuMeldBox::AddTexts(const std::string& name, const std::string& valueText) {
    // The name goes below the tiles (40 high from y + 16), so none of it hides behind them.
    AddSharedText(this, name, x + (width - TextWidth(name, 8)) / 2, y + kNameTop, 16, FACE_MINCHO,
                  kTextLayer);
    AddSharedText(this, valueText, x + (width - TextWidth(valueText, 12)) / 2, y + kValueTop, 24,
                  FACE_MINCHO, kTextLayer);
    texts = {name, valueText};
}

void CFuMeldBox::Draw() {
    DrawFrameBox(GetOwner()->GetSpriteRenderer(), x, y, width, HEIGHT, fillColour, 0xFF808080, 0,
                 kBoxLayer);
}

void CFuPage::QueueTables(CGameApp* app) {
    for (int index = 0; index < kScoreTables; ++index) {
        // Read here: the table is rendered on the spare builder's thread.
        app->QueueSpareWork([table = CParamTable::GetStringIndexed("SCORE_TABLE", index)] {
            // The lambda owns its copy of the table string, so the job never calls CParamTable
            // itself.
            PrepareSharedText(table, kTableFontSize, FACE_MINCHO, kTableLineHeight);
        });
    }
}

CFuPage::CFuPage(const CHandResult& result, bool tsumo)
    : han(result.han), fu(result.fu), noYaku(!HasYaku(result)) {
    switch (result.sp_type) {
        case SHAPE_REGULAR: {
            // Five boxes from mentsu[0] to mentsu[4], stepped 138 pixels apart.
            for (int k = 0; k < 5; ++k) {
                meldBoxes.push_back(
                    AttachTo(this, new CFuMeldBox(kMeldBoxX + kMeldBoxStep * k, kMeldBoxY,
                                                  result.mentsu[static_cast<size_t>(k)])));
            }
            itemBoxes.push_back(
                AttachTo(this, new CFuItemBox(kMeldBoxX, kItemY, FU_ITEM_BASE, 0, false)));
            int x = kMeldBoxX + kItemStep;
            // Tsumo fu go only to a tsumo that is not pinfu; otherwise a nonzero i_mzr brings the
            // concealed-ron item. Each item shown moves the next box 128 pixels right.
            if (result.i_tsm != 0 && (result.yaku & YakuBit(YAKU_PINFU)) == 0) {
                itemBoxes.push_back(
                    AttachTo(this, new CFuItemBox(x, kItemY, FU_ITEM_TSUMO, 0, false)));
                x += kItemStep;
            } else if (result.i_mzr != 0) {
                itemBoxes.push_back(
                    AttachTo(this, new CFuItemBox(x, kItemY, FU_ITEM_CONCEALED_RON, 0, false)));
                x += kItemStep;
            }
            // Single, edge and closed waits earn an item, and any other wait adds none (-1). A
            // wait box moves the total 144 right rather than the usual 128.
            const int waitItem = result.machi == WAIT_TANKI     ? FU_ITEM_PAIR_WAIT
                                 : result.machi == WAIT_PENCHAN ? FU_ITEM_EDGE_WAIT
                                 : result.machi == WAIT_KANCHAN ? FU_ITEM_CLOSED_WAIT
                                                                : -1;
            if (waitItem >= 0) {
                itemBoxes.push_back(AttachTo(this, new CFuItemBox(x, kItemY, waitItem, 0, false)));
                x += kWaitStep;
            }
            itemBoxes.push_back(AttachTo(
                this, new CFuItemBox(x, kItemY, FU_ITEM_TOTAL, result.fu, result.i_kui != 0)));
            break;
        }
        case SHAPE_SEVEN_PAIRS: {
            std::string value = std::to_string(result.fu) + SjisText("符");
            if (han <= kMaxTableHan) {
                // The table has no 25-fu row: the cell of 50 fu and one han less pays the same.
                han -= 1;
                fu = kSevenPairsFuRow;
                value += SjisText("（") + std::to_string(fu) + SjisText("符") +
                         std::to_string(han) + SjisText("飜相当）");
            }
            meldBoxes.push_back(
                AttachTo(this, new CFuMeldBox(kMeldBoxX, kMeldBoxY, SortedTiles(result.c_pai),
                                              SjisText("七対子"), value)));
            break;
        }
        case SHAPE_THIRTEEN_ORPHANS:
            meldBoxes.push_back(
                AttachTo(this, new CFuMeldBox(kMeldBoxX, kMeldBoxY, SortedTiles(result.c_pai),
                                              SjisText("国士無双"), "")));
            break;
        default:
            break;
    }
    const bool dealer = result.i_oya != 0;
    // Table order: 0 dealer ron, 1 non-dealer ron, 2 dealer tsumo, 3 non-dealer tsumo.
    tableIndex = (tsumo ? 2 : 0) + (dealer ? 0 : 1);
    AddSharedText(this, CParamTable::GetStringIndexed("SCORE_TABLE", tableIndex), kTableX, kTableY,
                  kTableFontSize, FACE_MINCHO, kTableLayer, kTableLineHeight);
    // Score-id lookups return hundreds of points; a hand without yaku pays 0.
    const int payment = noYaku ? 0 : PaymentForScoreId(result.scalias, tsumo, dealer) * 100;
    paymentText = std::to_string(payment) + SjisText("点");
    if (noYaku) {
        paymentText += SjisText("（役なし）");
    } else if (tsumo) {
        // For a dealer's tsumo the dealer figure is shown as paid by all. For a non-dealer's tsumo
        // both the dealer's share and the other players' share are listed.
        const int dealerShare = PointsForScoreId(result.scalias, true, true) * 100;
        if (dealer) {
            paymentText += SjisText("（") + std::to_string(dealerShare) + SjisText("点オール）");
        } else {
            const int childShare = PointsForScoreId(result.scalias, true, false) * 100;
            paymentText += SjisText("（親") + std::to_string(dealerShare) + SjisText("点 ") +
                           SjisText("子") + std::to_string(childShare) + SjisText("点）");
        }
    }
    // A long tsumo split (a multiple yakuman's) is moved left so that it ends in the panel.
    AddSharedTextWithin(this, paymentText, kPaymentX,
                        kPanelCorner + kPanelSize - kGradientFrameFade, kPaymentY, 36, FACE_MINCHO,
                        kTableLayer, 24);
    if (result.i_ykm != 0) {
        // The table's yakuman rows go on by multiple below the single one; past them nothing
        // is lit rather than a row of another figure.
        const int multiple = result.scalias - SCORE_YAKUMAN + 1;
        classIndex = multiple <= kTableYakumanMultiples ? kYakumanRow + multiple - 1 : kNoRow;
    } else {
        // Read by Draw only for hands over four han: 5 han → 0, 6–7 → 1, 8–10 → 2, 11–12 → 3, 13
        // or more → 4.
        classIndex = han >= 13 ? 4 : han >= 11 ? 3 : han >= 8 ? 2 : han >= 6 ? 1 : 0;
    }
}

void CFuPage::Draw() {
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    DrawGradientFrame(renderer, kPanelCorner, kPanelCorner, kPanelSize, kPanelSize, kPanelColour,
                      kPanelLayer);
    // A hand without a yaku has no cell in the table.
    if (noYaku) return;
    // The column is at x = 75 + 70 × han (2 han → 215). The row is at y = 360 + 24 × fu rounded up
    // to tens (30 fu → 432, 50 → 480).
    if (han <= kMaxTableHan) {
        renderer.AddFillRect(75 + 70 * han, 382, 64, 264, 0x60800000, 4, 514);
        renderer.AddFillRect(72, 360 + 24 * ((fu + 9) / 10), 356, 20, 0x60008000, 4, 512);
    } else if (classIndex != kNoRow) {
        // A limit row sits at 408 + 24 × classIndex: a single yakuman, row 6, sits at 552.
        renderer.AddFillRect(468, 408 + 24 * classIndex, 240, 20, 0x60008000, 4, 512);
    }
}
