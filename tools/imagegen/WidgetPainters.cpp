/*
 * Registers painters for the buttons: labelled menu buttons, the caption bar's minimise and close,
 * the results "next" button, the question keypad, its OK button and the focus arrow. Each picture
 * comes in three states, so one painter per state is stored under its own name. Glossy buttons
 * come from GlossButton with a colour, state and label size. Keypad keys come from KeyCap, which
 * draws a shadow, then a side band, then a face that sinks when pressed.
 */
#include <cmath>
#include <string>

#include "tools/imagegen/Decor.h"
#include "tools/imagegen/Painters.h"

namespace {

// The two arrays are paired by index, so their order must stay the same.
const char* const kStates[] = {"-base", "-hover", "-press"};
const ButtonState kButtonStates[] = {ButtonState::BASE, ButtonState::HOVER, ButtonState::PRESS};

// A keypad key: an ivory keycap with an engraved label.
void KeyCap(cairo_t* cr, int w, int h, ButtonState state, const std::string& label,
            const CColor& ink, const CColor& rim) {
    // A pressed cap and its label move down 2 px while the shadow stays. The cap ends at h−4+push
    // and the shadow at h, so 4 px of shadow show below the cap normally and 2 px when pressed.
    const double push = state == ButtonState::PRESS ? 2 : 0;
    const double radius = 9;
    RoundedRect(cr, 1, 3, w - 2, h - 3, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    RoundedRect(cr, 1, 1 + push, w - 2, h - 5, radius);
    SetVerticalGradient(cr, 0, h, Rgb(0xD8CCAE), Rgb(0xA89A78));
    cairo_fill(cr);
    const CColor top = state == ButtonState::HOVER ? Rgb(0xFFF6D0) : Rgb(0xFFFCF2);
    const CColor bottom = state == ButtonState::PRESS ? Rgb(0xD8CDB0) : Rgb(0xEEE4CA);
    // The face is inset 2 px inside the side band and 6 px shorter than it. Its gradient spans the
    // face's own top (2+push) to bottom (h−9+push).
    RoundedRect(cr, 3, 2 + push, w - 6, h - 11, radius - 2);
    SetVerticalGradient(cr, 2 + push, h - 9 + push, top, bottom);
    // Hover replaces the key's own rim with a thicker orange outline: 2.5 px instead of 1.2.
    FillAndOutline(cr, state == ButtonState::HOVER ? Rgb(0xF0B020) : rim,
                   state == ButtonState::HOVER ? 2.5 : 1.2);
    CTextStyle style = MakeStyle(FontFace::MINCHO, h * 0.5, ink, 1.0);
    if (label.size() > 3) style.size = std::min(h * 0.42, (w - 20) / (label.size() / 3.0));
    // The label is centred on the face's height, not the whole key's, and moves down with the face
    // when pressed.
    TextCentred(cr, label, w / 2.0, (h - 9) / 2.0 + 1 + push, style);
}

}  // namespace

void AddWidgetPainters(PainterMap& painters) {
    // Each entry becomes three pictures, "newbutton/<name>-base|-hover|-press.psd", with the
    // colour as the button body.
    const struct {
        const char* name;
        const char* label;
        std::uint32_t colour;
    } menu[] = {{"help", "ヘルプ", 0x2A4A7A},
                {"rule", "ルール", 0x2A4A7A},
                {"control", "操作説明", 0x2A4A7A},
                {"out", "退出する", 0x7A2A2A},
                {"auto_off", "代走しない", 0x505050},
                {"auto_on", "代走する", 0x2A6A3A},
                {"finish", "終了する", 0x7A2A2A},
                {"naki", "鳴き設定", 0x3A5A3A},
                {"naki_on", "鳴きあり", 0x2A6A3A},
                {"naki_off", "鳴きなし", 0x505050},
                {"ripai_off", "理牌しない", 0x505050},
                {"ripai_on", "理牌する", 0x2A6A3A},
                {"nakiset_off", "鳴き確認 OFF", 0x505050},
                {"nakiset_on", "鳴き確認 ON", 0x2A6A3A},
                {"btn_to_qzj", "ドリルをはじめる", 0x8A1A22},
                {"btn_to_qz", "公式サイトを見る", 0x1E3A6A}};
    for (const auto& item : menu) {
        for (int s = 0; s < 3; ++s) {
            const std::string label = item.label;
            const CColor colour = Rgb(item.colour);
            const ButtonState state = kButtonStates[s];
            painters[std::string("newbutton/") + item.name + kStates[s] + ".psd"] =
                [label, colour, state](cairo_t* cr, int w, int h) {
                    // label.size() counts UTF-8 bytes, and the kana and kanji here take three
                    // bytes each, so size/3 stands for the character count. For "ヘルプ" (9 bytes) at
                    // w 200 this gives 160/3 × 0.92 ≈ 49, and then the 0.45 h cap applies.
                    GlossButton(cr, w, h, colour, state, label,
                                std::min(h * 0.45, (w - 40.0) / (label.size() / 3.0) * 0.92),
                                FontFace::MINCHO);
                };
        }
    }
    // The caption bar's minimise and close buttons.
    for (int s = 0; s < 3; ++s) {
        const ButtonState state = kButtonStates[s];
        painters[std::string("newbutton/corner_minimum") + kStates[s] + ".psd"] =
            [state](cairo_t* cr, int w, int h) {
                // The button is drawn with no label and size 0; the glyph is painted over it
                // afterwards.
                GlossButton(cr, w, h, Rgb(0x3A3A44), state, "", 0);
                // The minimise bar is 44% of the width, 2.5 px thick, just below the middle.
                cairo_rectangle(cr, w * 0.28, h * 0.58, w * 0.44, 2.5);
                SetColor(cr, Rgb(0xFFFFFF));
                cairo_fill(cr);
            };
        painters[std::string("newbutton/corner_close") + kStates[s] + ".psd"] =
            [state](cairo_t* cr, int w, int h) {
                GlossButton(cr, w, h, Rgb(0x9A2A2A), state, "", 0);
                SetColor(cr, Rgb(0xFFFFFF));
                cairo_set_line_width(cr, 2.2);
                // Two strokes cross to make the close mark, spanning 32–68% of the width and
                // 26–64% of the height.
                cairo_move_to(cr, w * 0.32, h * 0.26);
                cairo_line_to(cr, w * 0.68, h * 0.64);
                cairo_move_to(cr, w * 0.68, h * 0.26);
                cairo_line_to(cr, w * 0.32, h * 0.64);
                cairo_stroke(cr);
            };
        painters[std::string("resultbutton/result_next") + kStates[s] + ".psd"] =
            [state](cairo_t* cr, int w, int h) {
                GlossButton(cr, w, h, Rgb(0x8A1A22), state, "次へ ▶", h * 0.46, FontFace::MINCHO);
            };
    }
    // The question keypad: ivory keys, hover and pressed forms named _b and _c.
    static const char* const digitSuffix[] = {"", "_b", "_c"};
    // Ten digits in three states each, e.g. "qzs/button_7_b.psd" is the hover form of 7.
    for (int d = 0; d <= 9; ++d) {
        for (int s = 0; s < 3; ++s) {
            const ButtonState state = kButtonStates[s];
            const std::string label = std::to_string(d);
            painters["qzs/button_" + label + digitSuffix[s] + ".psd"] =
                [state, label](cairo_t* cr, int w, int h) {
                    KeyCap(cr, w, h, state, label, Rgb(0x16163A), Rgb(0x8A7A58));
                };
        }
    }
    for (int s = 0; s < 3; ++s) {
        const ButtonState state = kButtonStates[s];
        painters[std::string("qzs/button_clear") + digitSuffix[s] + ".psd"] =
            [state](cairo_t* cr, int w, int h) {
                KeyCap(cr, w, h, state, "C", Rgb(0xC8161E), Rgb(0xA04040));
            };
    }
    // The OK button's pressed form is named "_c_b", not "_c", so its three pictures are button_ok,
    // button_ok_b and button_ok_c_b.
    static const char* const okSuffix[] = {"", "_b", "_c_b"};
    for (int s = 0; s < 3; ++s) {
        const ButtonState state = kButtonStates[s];
        painters[std::string("qzs/button_ok") + okSuffix[s] + ".psd"] = [state](cairo_t* cr, int w,
                                                                                int h) {
            GlossButton(cr, w, h, Rgb(0x1A6A34), state, "解　答", h * 0.5, FontFace::MINCHO);
        };
    }
    painters["miscnew/buttonenable_left.psd"] = [](cairo_t* cr, int w, int h) {
        // The focus arrow, pointing right at the focused button.
        cairo_move_to(cr, 2, h * 0.22);
        cairo_line_to(cr, w - 2, h / 2.0);
        cairo_line_to(cr, 2, h * 0.78);
        // The fourth point lies back at 30% of the width, which notches the arrow's rear.
        cairo_line_to(cr, w * 0.3, h / 2.0);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.85, 0.3);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.45, 0.05);
        cairo_set_source(cr, p);
        // cairo keeps its own reference to the source pattern, so destroying it here still leaves
        // it in use for the fill.
        cairo_pattern_destroy(p);
        FillAndOutline(cr, Rgb(0x4A2A00), 1.2);
    };
}
