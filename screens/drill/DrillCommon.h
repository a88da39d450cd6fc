#pragma once

#include <string>

class CFontTextWidget;
class CGameApp;
class CTaskObject;

// The fonts of the drill's text widgets (the font text widget's face indexes).
enum DrillFace : int {
    FACE_MINCHO = 0,
    FACE_P_MINCHO = 1,
    FACE_GOTHIC = 2,
    FACE_P_GOTHIC = 3,
};

// Fu as a scorer counts them: rounded up to the next ten.
constexpr int RoundFuUp(int fu) {
    return (fu + 9) / 10 * 10;
}

// Copies a picture of the image store onto the renderer's background at (x, y) and asks for a
// full refresh; a missing picture leaves the background as it was.
void CopyToBackground(CGameApp* app, int set, int index, int sub, int x = 0, int y = 0);

// A one-line or multi-line text widget (Shift-JIS text) attached under the parent, angle 0.
CFontTextWidget* AddFontText(CTaskObject* parent, const std::string& text, int x, int y,
                             int fontSize, int face, int layer, int lineHeight = 0);

// A text of the result window's pages, attached under the parent like AddFontText. Their
// texts come from a small set and repeat from hand to hand, so each is rendered once per run
// and the picture shared (CSharedPictures).
CTaskObject* AddSharedText(CTaskObject* parent, const std::string& text, int x, int y, int fontSize,
                           int face, int layer, int lineHeight = 0);
// As AddSharedText, moved left where the text would end past x = right (as far as it must).
CTaskObject* AddSharedTextWithin(CTaskObject* parent, const std::string& text, int x, int right,
                                 int y, int fontSize, int face, int layer, int lineHeight = 0);
// Renders the shared picture AddSharedText shows for the same text and font, if it was not
// yet: a page's texts built ahead of it, in spare frames.
void PrepareSharedText(const std::string& text, int fontSize, int face, int lineHeight = 0);
