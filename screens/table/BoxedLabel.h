#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"
#include "screens/table/TableCommon.h"

class CTextFastPlane;

// One line of text rendered once and drawn over a translucent box with a black and a white
// edge: the post-match screen's level-up banner and seat decision labels.
class CBoxedLabel : public CTaskObject {
public:
    static constexpr int kBoxLayer = 998;
    static constexpr int kEdgeLayer = 999;

    // text is Shift-JIS; (x, y) is the text's top-left corner, the box starts 2 pixels above.
    CBoxedLabel(const std::string& text, int x, int y, const TextStyle& style, int textLayer,
                uint32_t boxColour);
    ~CBoxedLabel() override;

    void Draw() override;

    CTextFastPlane* GetPlane() const { return m_plane.get(); }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint32_t GetBoxColour() const { return m_boxColour; }

protected:
    std::unique_ptr<CTextFastPlane> m_plane;
    int32_t m_x;
    int32_t m_y;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_textLayer;
    uint32_t m_boxColour;
};

// " レベルアップ！" centred across the table area at a given height, with its fanfare.
class CLevelUpBanner : public CBoxedLabel {
public:
    static constexpr int kSound = 103;

    explicit CLevelUpBanner(int y);
};

// What a seat decided after the game: " 続行 " on a red box, else " 退席 " for the winner and
// " 敗走 " for the others on a dark one.
class CSeatDecisionLabel : public CBoxedLabel {
public:
    CSeatDecisionLabel(int x, int y, bool continued, bool winner);
};
