/*
 * Lays out the wall as seen from the viewpoint seat: the winning kinds, the seat's coming draws,
 * the next four draws with who takes each, the replacement tiles, the dora indicators and the rest
 * of the dead wall. ListsOf turns the counts into wall positions. The constructor reads each
 * position's code from the wall view and adds one tinted tile widget for it.
 */
#include "screens/drill/WallPage.h"

#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "mahjong/TableState.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/DrillWidgets.h"
#include "screens/table/WallView.h"

namespace {

constexpr int kLabelLayer = 800;
constexpr int kPanelLayer = 500;
constexpr uint32_t kPanelColour = 0xC0000000;
constexpr int kStep = 30;
constexpr int kLiveWallEnd = CWallView::LIVE_WALL_END;
constexpr int kReplacementPositions[4] = {134, 135, 132, 133};
constexpr int kFirstIndicator = CWallView::kFirstIndicatorIndex;
constexpr int kIndicatorPlaces = 5;
constexpr int kOwnDrawsPerRow = 9;
constexpr int kSecondRowX = 305;
constexpr int kSecondRowDrop = 50;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kNextOrange = 0xFFE090;
constexpr uint32_t kOwnYellow = 0xFFFFC0;
constexpr uint32_t kGreen = 0xA0FFA0;
constexpr uint32_t kOrange = 0xFF8000;
constexpr uint32_t kGrey = 0xB0B0B0;
// A copy that is never the red five.
constexpr int kShownCopy = 2;

const char* const kSeatLabels[4] = {"自\n家", "下\n家", "対\n面", "上\n家"};

}  // namespace

// The seat's draws start ((3 - seat) % 4 + 4) % 4 after drawn (3 for seat 0, 0 for seat 3) and
// step by 4. Each kan shortens the live wall by one.
CWallPage::Lists CWallPage::ListsOf(int drawn, int kans, int indicators, int seat) {
    Lists lists;
    const int liveEnd = kLiveWallEnd - kans;
    for (int q = drawn + ((3 - seat) % 4 + 4) % 4; q < liveEnd; q += 4) lists.ownDraws.push_back(q);
    for (int q = drawn; q < liveEnd && q < drawn + 4; ++q) lists.nextDraws.push_back(q);
    // Replacement slots from index kans on are the ones left; with one kan, 135, 132 and 133
    // remain.
    for (int k = kans; k < 4; ++k) lists.replacements.push_back(kReplacementPositions[k]);
    // Each indicator adds a pair two positions below the last one. The first of the pair is shown
    // in the upper row and the second in the lower row.
    for (int i = 0; i < indicators; ++i) {
        lists.indicators.push_back(kFirstIndicator - 2 * i);
        lists.indicators.push_back(kFirstIndicator + 1 - 2 * i);
    }
    // When m is even, the last pair's upper slot is -1 and gets skipped. For example, no kan and
    // one indicator give m = 9, which is four full pairs; one kan and two indicators give m = 8,
    // which is three pairs and one tile.
    const int m = kans + 2 * (kIndicatorPlaces - indicators) + 1;
    for (int j = 0; j < m / 2; ++j) {
        const int first = kFirstIndicator - 2 * indicators - 2 * j;
        lists.deadWallRest.push_back(2 * j + 2 == m ? -1 : first);
        lists.deadWallRest.push_back(first + 1);
    }
    return lists;
}

CWallPage::CWallPage(const CWallView& wallView, const uint32_t (&winningKinds)[2]) {
    auto label = [this](const char* text, int x, int y, int size = 16) {
        AddSharedText(this, SjisText(text), x, y, size, FACE_MINCHO, kLabelLayer);
    };
    auto tile = [this, &wallView](int position, int x, int y, uint32_t tint) {
        const int code = position < 0 ? kNoTile : wallView.codes[static_cast<size_t>(position)];
        AttachTo(this, new CTileWidget(tint, x, y, code));
    };
    const CTableState& table = GlobalTableState();
    const int seat = ViewpointSeat();
    const int nextRelative = table.stats[static_cast<size_t>(seat)].drawPhase;
    // Adding kSlotCount keeps the distance non-negative when drawPos is below breakPos.
    const int drawn =
        (wallView.drawPos - wallView.breakPos + CWallView::kSlotCount) % CWallView::kSlotCount;
    const Lists lists = ListsOf(drawn, wallView.replacementCount, wallView.indicatorCount, seat);

    label("あなたの\n和了牌", 200, 200);
    int kindCount = 0;
    for (int kind = 0; kind < kTileKindCount; ++kind) kindCount += InKindSet(winningKinds, kind);
    // Ten or more kinds are centred across 768 pixels, so 12 kinds start at (768 - 360) / 2 = 204.
    const int x0 = kindCount < 10 ? 290 : (768 - kStep * kindCount) / 2;
    for (int kind = 0, i = 0; kind < kTileKindCount; ++kind) {
        if (!InKindSet(winningKinds, kind)) continue;
        AttachTo(this, new CTileWidget(kRed, x0 + kStep * i++, 200, MakeTile(kShownCopy, kind)));
    }

    label("あなたの\n予定ツモ牌", 200, 260);
    for (size_t i = 0; i < lists.ownDraws.size(); ++i) {
        const int position = lists.ownDraws[i];
        const int code = wallView.codes[static_cast<size_t>(position)];
        const uint32_t tint = InKindSet(winningKinds, code) ? kRed
                              : i == 0                      ? kNextOrange
                                                            : kOwnYellow;
        const int n = static_cast<int>(i);
        // Nine draws fill the first row, and the rest continue in a second row.
        if (n < kOwnDrawsPerRow) {
            tile(position, 290 + kStep * n, 260, tint);
        } else {
            tile(position, kSecondRowX + kStep * (n - kOwnDrawsPerRow), 260 + kSecondRowDrop, tint);
        }
    }

    label("次のツモ牌", 200, 370);
    for (size_t i = 0; i < lists.nextDraws.size(); ++i) {
        const int x = 200 + 50 * static_cast<int>(i);
        // Labels count on from the viewpoint seat's drawPhase, one seat further for each draw.
        label(kSeatLabels[(nextRelative + static_cast<int>(i)) % 4], x, 392, 12);
        tile(lists.nextDraws[i], x + 16, 392, kNextOrange);
    }

    label("リンシャン牌", 440, 370);
    for (size_t i = 0; i < lists.replacements.size(); ++i) {
        tile(lists.replacements[i], 440 + kStep * static_cast<int>(i), 390, kGreen);
    }

    label("ドラ表示牌", 200, 460);
    label(" 表", 200, 490);
    label(" 裏", 200, 530);
    for (size_t i = 0; i < lists.indicators.size(); ++i) {
        tile(lists.indicators[i], 230 + kStep * static_cast<int>(i / 2), i % 2 == 0 ? 480 : 520,
             kOrange);
    }

    label("王牌（残し牌）", 420, 460);
    for (size_t i = 0; i < lists.deadWallRest.size(); ++i) {
        if (lists.deadWallRest[i] < 0) continue;
        tile(lists.deadWallRest[i], 420 + kStep * static_cast<int>(i / 2), i % 2 == 0 ? 480 : 520,
             kGrey);
    }
}

void CWallPage::Draw() {
    DrawGradientFrame(GetOwner()->GetSpriteRenderer(), 176, 176, 416, 416, kPanelColour,
                      kPanelLayer);
}
