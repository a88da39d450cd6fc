/*
 * Counts an experience gain up from 0 by a fixed step each update, re-rendering the signed text at
 * every step. When the count reaches its target on the player's own row, it attaches the
 * next-level notice with its box and, if the level rose, the level-up banner. Each Draw also
 * raises a flag count by one, up to 9, and queues the flag grid and a shade rectangle. A gain of 0
 * or less never counts, because the shown value already meets the target.
 */
#include "screens/table/ExperienceRow.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "screens/table/BoxedLabel.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kGainLayer = 1000;
constexpr int kBoldWeight = 700;

// The flag grid beside the rows: image 42, set 0 a flag won, set 1 a flag lost.
constexpr int kFlagImage = 42;
constexpr int kWonSet = 0;
constexpr int kLostSet = 1;
constexpr int kGridLeft = 512;
constexpr int kGridTop = 347;
constexpr int kLineHeight = 40;
constexpr int kIconOverlap = 8;
constexpr int kUpperLayer = 980;
constexpr int kLastLineLayer = 960;
constexpr int kShadeX = 512;
constexpr int kShadeY = 128;
constexpr int kShadeWidth = 128;
constexpr int kShadeHeight = 512;
constexpr uint32_t kShadeColour = 0x01000000u;
constexpr int kShadeLayer = 10;

// Flags won or lost by each placing in an east-only game; an east-south game doubles them.
struct FlagLine {
    int set;
    int eastOnly;
    int layer;
};
constexpr FlagLine kFlagLines[4] = {
    {kWonSet, 3, kUpperLayer},
    {kWonSet, 1, kUpperLayer},
    {kLostSet, 2, kUpperLayer},
    {kLostSet, 3, kLastLineLayer},
};

// The next-level notice of the own row and its box.
constexpr int kNoticeX = 430;
constexpr int kNoticeY = 520;
constexpr int kNoticeSize = 20;
constexpr int kNoticeLayer = 800;
constexpr int kNoticeBoxX = 428;
constexpr int kNoticeBoxY = 518;
constexpr int kNoticeBoxHeight = 24;
constexpr int kNoticeBoxLayer = 501;
constexpr uint32_t kNoticeEdge = 0xFFFFFFFFu;
constexpr uint32_t kNoticeFill = 0x80009900u;
constexpr int kBannerY = 687;

std::string GainText(int value) {
    char text[16];
    // "%+6d" always prints a sign in six places: 250 gives "  +250" and 0 gives "    +0".
    std::snprintf(text, sizeof text, "%+6d", value);
    return text;
}

}  // namespace

CExperienceRow::CExperienceRow(int x, int y, int gain, bool ownRow)
    : m_plane(std::make_unique<CTextFastPlane>()),
      m_x(x),
      m_y(y),
      m_target(gain),
      m_ownRow(ownRow) {
    const int quotient = gain / kCountUpdates;
    // The count takes about 30 updates: a gain of 900 steps by 30, and a gain of 10 has quotient
    // 0, so it steps by 1.
    m_step = quotient != 0 ? quotient : 1;
    RenderText(*m_plane, GainText(0), LabelStyle(32, FACE_MINCHO, kBoldWeight));
    TextSize(*m_plane, m_width, m_height);
}

CExperienceRow::~CExperienceRow() = default;

void CExperienceRow::SetGain(int gain) {
    const CTableState& table = GlobalTableState();
    const int updates = table.stats[ViewpointSeat(table)].thinkTime;
    m_target = gain;
    // A thinkTime of 0 falls back to 30 updates. With gain 600 and thinkTime 20, the step is 30.
    m_step = std::max(1, gain / (updates != 0 ? updates : kCountUpdates));
}

void CExperienceRow::Render() {
    // The text layer alternates between 1000 and 1001 at each re-render, as in the counter label.
    m_drawToggle ^= 1;
    RenderText(*m_plane, GainText(m_shown), LabelStyle(32, FACE_MINCHO, kBoldWeight));
    TextSize(*m_plane, m_width, m_height);
}

void CExperienceRow::ShowNextLevel() {
    const CTableState& table = GlobalTableState();
    const CSeatStats& own = table.stats[ViewpointSeat(table)];
    const std::string text = SjisText("次のレベルまで、あと") +
                             std::to_string(own.expNeeded - own.expAfter) + SjisText("です");
    CFontTextWidget::Options options;
    options.layer = kNoticeLayer;
    options.fontSize = kNoticeSize;
    options.faceIndex = FACE_MINCHO;
    AttachTo(this, new CFontTextWidget(text, kNoticeX, kNoticeY, options));
    // The box width is estimated at 10 pixels per byte of the Shift-JIS text plus 4, so 30 bytes
    // give 304.
    const int width = 10 * static_cast<int>(text.size()) + 4;
    AttachTo(this, new CTextBoxWidget(kNoticeBoxX, kNoticeBoxY, width, kNoticeBoxHeight,
                                      kNoticeBoxLayer, kNoticeEdge, kNoticeFill));
    if (own.levelAfter > own.level) AttachTo(this, new CLevelUpBanner(kBannerY));
}

void CExperienceRow::Update() {
    if (m_shown >= m_target) return;
    m_shown += m_step;
    // An overshoot is clamped: target 100 with step 30 shows 30, 60, 90, then 100. ShowNextLevel
    // runs once, because later updates return at the first check.
    if (m_shown >= m_target) {
        m_shown = m_target;
        if (m_ownRow) ShowNextLevel();
    }
    Render();
}

void CExperienceRow::Draw() {
    // The count grows once per Draw, so the flags appear one per frame up to 9 in each line.
    if (m_iconCount < kMaxIcons) ++m_iconCount;
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    renderer.AddRotatedSprite(m_plane.get(), m_x, m_y, 0, kGainLayer + m_drawToggle, 1);
    // Every row queues the same grid; the renderer keeps one of each.
    int iconWidth = 0;
    int iconHeight = 0;
    PlaneSize(images.Get(kFlagImage, kWonSet, 0), iconWidth, iconHeight);
    // Icons are centred in 40-pixel lines: an icon 32 high gives top = 347 + (41 - 32) / 2 = 351.
    const int top = kGridTop + (kLineHeight + 1 - iconHeight) / 2;
    // rp_bk below 2 selects the east-only counts; any other value doubles them.
    const bool eastOnly = GlobalTableState().rp_bk < 2;
    for (int line = 0; line < 4; ++line) {
        const FlagLine& row = kFlagLines[line];
        // In an east-south game, the first line shows min(6, m_iconCount) flags.
        const int limit = std::min(eastOnly ? row.eastOnly : 2 * row.eastOnly, m_iconCount);
        CFastPlane* icon = images.Get(kFlagImage, row.set, 0);
        for (int j = 0; j < limit; ++j) {
            // Neighbouring icons overlap by 8 pixels. Each icon gets a layer above the previous
            // one, and the layers rise as the count grows.
            renderer.AddRotatedSprite(icon, kGridLeft + j * (iconWidth - kIconOverlap),
                                      top + kLineHeight * line, 0, row.layer + m_iconCount + j, 1);
        }
    }
    renderer.AddFillRect(kShadeX, kShadeY, kShadeWidth, kShadeHeight, kShadeColour, 1, kShadeLayer);
}
