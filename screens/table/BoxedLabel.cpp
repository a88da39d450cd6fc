/*
 * Renders one line of text once into a plane and measures it. Each frame it queues the text and
 * two frame boxes of the measured size: a coloured fill with a black edge, and an unfilled white
 * edge on its own layer. The subclasses only choose the text, style, layer and box colour. The
 * level-up banner re-centres itself once the width is known and plays its sound.
 */
#include "screens/table/BoxedLabel.h"

#include "app/GameApp.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"

namespace {

constexpr uint32_t kBlackEdge = 0xFF000000u;
constexpr uint32_t kWhiteEdge = 0xFFFFFFFFu;
constexpr int kBoxRaise = 2;
constexpr int kBlendStyle = 1;
constexpr int kBoldWeight = 700;

constexpr int kBannerLayer = 1000;
constexpr uint32_t kBannerBox = 0xB0000080u;
constexpr int kDecisionLayer = 1003;
constexpr uint32_t kContinuedBox = 0xD0C00000u;
constexpr uint32_t kLeftBox = 0xD0000000u;

}  // namespace

CBoxedLabel::CBoxedLabel(const std::string& text, int x, int y, const TextStyle& style,
                         int textLayer, uint32_t boxColour)
    : m_plane(std::make_unique<CTextFastPlane>()),
      m_x(x),
      m_y(y),
      m_textLayer(textLayer),
      m_boxColour(boxColour) {
    RenderText(*m_plane, text, style);
    // The measured size sets the boxes drawn each frame, and subclasses read m_width to place the
    // label.
    TextSize(*m_plane, m_width, m_height);
}

CBoxedLabel::~CBoxedLabel() = default;

void CBoxedLabel::Draw() {
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    renderer.AddRotatedSprite(m_plane.get(), m_x, m_y, 0, m_textLayer, 1);
    // Both boxes start 2 pixels above the text. The filled one and the white edge go to layers 998
    // and 999, while the text layer is chosen by the caller.
    DrawFrameBox(renderer, m_x, m_y - kBoxRaise, m_width, m_height, m_boxColour, kBlackEdge,
                 kBlendStyle, kBoxLayer);
    DrawFrameBox(renderer, m_x, m_y - kBoxRaise, m_width, m_height, 0, kWhiteEdge, kBlendStyle,
                 kEdgeLayer);
}

CLevelUpBanner::CLevelUpBanner(int y)
    : CBoxedLabel(SjisText(" レベルアップ！"), 0, y, LabelStyle(64, FACE_P_MINCHO, kBoldWeight),
                  kBannerLayer, kBannerBox) {
    // Centring needs m_width, which exists only after the base constructor has rendered the text,
    // so the x of 0 passed up is replaced here. For example, TABLE_SIZE 768 and width 300 give
    // 234.
    m_x = (TABLE_SIZE - m_width) / 2;
    PlaySe(GetOwner(), kSound);
}

// continued takes precedence over winner in choosing both the text and the box colour.
CSeatDecisionLabel::CSeatDecisionLabel(int x, int y, bool continued, bool winner)
    : CBoxedLabel(SjisText(continued ? " 続行 "
                           : winner  ? " 退席 "
                                     : " 敗走 "),
                  x, y, LabelStyle(32, FACE_P_GOTHIC, 0), kDecisionLayer,
                  continued ? kContinuedBox : kLeftBox) {}
