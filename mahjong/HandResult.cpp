/*
 * Derives a hand result's score class from its own fields, and writes a result as one
 * tab-separated debug line. ComputeScore refreshes fu and han before the class lookup.
 * HandResultText appends the indicator counts, fu, han, class, pair, wait, shape, melds, yaku
 * names and some flag labels, then a line end.
 */
#include "mahjong/HandResult.h"

#include "mahjong/Scoring.h"
#include "mahjong/Wait.h"

int CHandResult::ComputeScore() {
    // ScoreClass reads fu and han, so both are recomputed first; the class is also kept in
    // scalias.
    ComputeFu(*this);
    ComputeHan(*this);
    scalias = ScoreClass(fu, han, false);
    return scalias;
}

namespace {

const char* ShapeName(int shape) {
    switch (shape) {
        case SHAPE_REGULAR:
            return "\x96\xca\x8e\x71\x8e\xe8";  // 面子手
        case SHAPE_SEVEN_PAIRS:
            return "\x8e\xb5\x91\xce\x8e\x71";  // 七対子
        case SHAPE_THIRTEEN_ORPHANS:
            return "\x8d\x91\x8e\x6d";  // 国士
        case SHAPE_NAGASHI_MANGAN:
            return "\x97\xac\x96\x9e";  // 流満
        // Any value outside the four shapes gets this label.
        default:
            return "\x96\xa2\x92\xe8\x8b\x60";  // 未定義
    }
}

}  // namespace

std::string& HandResultText(std::string& text, const CHandResult& result) {
    text.append("\x95\x5c\x83\x68\x83\x89:").append(IntToText(result.dora)).append("\t");  // 表ドラ
    text.append("\x97\xa0\x83\x68\x83\x89:").append(IntToText(result.ura)).append("\t");  // 裏ドラ
    text.append("\x90\xd4\x83\x68\x83\x89:").append(IntToText(result.aka)).append("\t");  // 赤ドラ
    text.append("\x95\x84:").append(IntToText(result.fu)).append("\t");                   // 符
    text.append("\xe3\xca:").append(IntToText(result.han)).append("\t");                  // 飜
    text.append(
            "\x93\xbe\x93\x5f"
            "ID:")
        .append(IntToText(result.scalias))
        .append("\t");                 // 得点ID
    text.append("\x90\x9d\x93\xaa:");  // 雀頭
    TileName(text, result.head).append("\t");
    text.append(WaitKindName(result.machi)).append("\t");
    text.append(ShapeName(result.sp_type)).append("\t");
    // Meld slots are written only for a regular hand, since other shapes leave them meaningless;
    // slot 4, the pair, is skipped because head was already written.
    if (result.sp_type == SHAPE_REGULAR) {
        for (int i = 0; i < 4; ++i) {
            MeldText(text, result.mentsu[i]).append("\t");
        }
    }
    for (int yaku = 0; yaku < YAKU_COUNT; ++yaku) {
        // Each set bit below YAKU_COUNT adds its name and a comma, so a non-empty list ends in a
        // comma; the tab after the loop closes the column even when no yaku is set.
        if (result.yaku & YakuBit(yaku)) {
            text.append(YakuName(yaku)).append(",");
        }
    }
    text.append("\t");
    // Only six flags get a label here; i_chi, i_ykm and i_rch are not written.
    if (result.i_fnh) text.append("\xe3\xca\x94\x76\x90\x9d\x93\xaa,");  // 飜牌雀頭
    if (result.i_kui) text.append("\x96\xc2\x82\xab\x95\xbd\x98\x61,");  // 鳴き平和
    if (result.i_mzn) text.append("\x96\xe5\x91\x4f,");                  // 門前
    if (result.i_mzr) text.append("\x96\xe5\x91\x4f\x83\x8d\x83\x93,");  // 門前ロン
    if (result.i_oya) text.append("\x90\x65,");                          // 親
    if (result.i_tsm) text.append("\x83\x63\x83\x82,");                  // ツモ
    text.append("\n");
    return text;
}
