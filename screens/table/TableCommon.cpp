/*
 * Provides helpers shared by the table screens: rotating table coordinates by seat position,
 * mapping positions to seats, rendering text into planes, building player cards, sound calls, the
 * transition log and encoding event messages into the record text. Two values live in
 * function-local statics: the table switches and the event message counter, which every encoding
 * attempt increments.
 */
#include "screens/table/TableCommon.h"

#include <ctime>
#include <vector>

#include "app/GameApp.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "data/RecordCodec.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "screens/table/PlayerCard.h"
#include "sound/SeList.h"

namespace {

// (a, b) of each table position: a local point (u, v) lands at (u a + v b, v a - u b).
constexpr int kTurnA[4] = {1, 0, -1, 0};
constexpr int kTurnB[4] = {0, 1, 0, -1};

const char* const kFaces[] = {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック",
                              "MS UI Gothic"};

}  // namespace

TableSwitches& TableFlags() {
    static TableSwitches switches;
    return switches;
}

// Example: position 1 turns (10, 0) into (centre, centre - 10), and position 2 turns it into
// (centre - 10, centre).
TablePoint TurnLocalPoint(int position, int u, int v) {
    const int p = position & 3;
    return {kTableCentre + u * kTurnA[p] + v * kTurnB[p],
            kTableCentre + v * kTurnA[p] - u * kTurnB[p]};
}

// The screen step for one unit along local u, equal to TurnLocalPoint at u + 1 minus
// TurnLocalPoint at u.
TablePoint TurnedStep(int position) {
    const int p = position & 3;
    return {kTurnA[p], -kTurnB[p]};
}

int ViewpointSeat(const CTableState& table) {
    // A mode outside 0 to 3 reads as seat 0.
    return table.mode >= 0 && table.mode < 4 ? table.mode : 0;
}

int SeatAtPosition(const CTableState& table, int position) {
    const int seat = table.stats[ViewpointSeat(table)].seatAt[position & 3];
    // An out-of-range entry falls back to the position number itself.
    return seat >= 0 && seat < 4 ? seat : (position & 3);
}

TextStyle LabelStyle(int size, int face, int weight) {
    TextStyle style;
    style.size = size;
    style.face = face;
    style.weight = weight;
    return style;
}

void RenderText(CTextFastPlane& plane, const std::string& text, const TextStyle& style) {
    // The plane is released before the font is set, and UpdateTextARGB renders it again at the
    // end.
    plane.Release();
    CFontSettings& font = plane.GetFont();
    font.SetText(text);
    font.SetSize(style.size);
    if (style.lineHeight > 0) font.SetLineHeight(style.lineHeight);
    font.SetColor(TextColorRef(style.colour));
    // A negative shadow colour is passed as COLORREF -1; other values are converted like the text
    // colour.
    font.SetShadowColor(style.shadowColour < 0
                            ? static_cast<COLORREF>(-1)
                            : TextColorRef(static_cast<uint32_t>(style.shadowColour)));
    font.SetShadowOffset(style.shadowX, style.shadowY);
    // A face outside 0 to 4 uses the third entry.
    font.SetFontName(SjisText(kFaces[style.face >= 0 && style.face < 5 ? style.face : 2]));
    if (style.weight > 0) font.SetWeight(style.weight);
    plane.UpdateTextARGB();
}

void TextSize(CTextFastPlane& plane, int& width, int& height) {
    width = 0;
    height = 0;
    // A non-zero return from GetSize counts as failure and reports 0 by 0.
    if (plane.GetSize(width, height) != 0) {
        width = 0;
        height = 0;
    }
}

void BuildSeatCard(int position, const CSeatStats& stats) {
    CPlayerCard*& card = PlayerCardArray()[static_cast<size_t>(position & 3)];
    // The card for the position is created on first use and kept in the shared array.
    if (card == nullptr) card = new CPlayerCard(std::string());
    CPlayerCard::Build(*card, stats.title, stats.name, stats.winStreak, stats.winStreak2,
                       stats.area, stats.sex == kMaleSex, stats.level, stats.flags);
}

void AppendTransitionLog(const std::string& line) {
    const std::string folder = platform::UserStateFolder();
    if (folder.empty()) return;
    std::string text;
    for (char c : line) {
        // Each newline is written as a carriage return followed by the newline.
        if (c == '\n') text += '\r';
        text += c;
    }
    // Like the other logs beside it: owner-only, no link followed, the line whole or not at
    // all; a line that cannot be written is dropped.
    const std::string native = folder + "/" + kTransitionLogName;
    platform::AppendToNativeFile(native.c_str(), text.data(), text.size());
}

void PlayTableSeMode(CGameApp* app, int number, int mode) {
    if (app == nullptr) return;
    if (CSeList* list = app->GetSeList()) list->PlaySeMode(number, mode);
}

void PlayTableSeForSeat(CGameApp* app, int number, int position) {
    if (app == nullptr) return;
    if (CSeList* list = app->GetSeList()) list->PlaySeForSeat(number, position);
}

void StopTableSe(CGameApp* app, int number) {
    if (app == nullptr) return;
    if (CSeList* list = app->GetSeList()) list->StopSe(number);
}

uint32_t TableClockMs() {
    return platform::NowMs();
}

std::string IntToString(int value) {
    return std::to_string(value);
}

std::string FullWidthDigit(int digit) {
    static const char* const kDigits[] = {"０", "１", "２", "３", "４",
                                          "５", "６", "７", "８", "９"};
    // Digits outside 0 to 9 render as the zero digit.
    return SjisText(kDigits[digit >= 0 && digit <= 9 ? digit : 0]);
}

uint32_t& EventMessageNumber() {
    static uint32_t number = 0;
    return number;
}

bool AppendEventMessage(std::string& text, int kind, int32_t value, const int32_t* ints,
                        const uint8_t* bytes, const std::string& body) {
    int intCount = 0;
    int byteCount = 0;
    RecordCodec::KindCounts(kind, &intCount, &byteCount);
    // Blocks shorter than the kind asks for read as zeros.
    std::vector<int32_t> intBlock(static_cast<size_t>(intCount) + 1, 0);
    std::vector<uint8_t> byteBlock(static_cast<size_t>(byteCount) + 1, 0);
    // When the pointers are given, exactly intCount entries are read from ints and byteCount from
    // bytes, so callers must pass at least that many.
    if (ints != nullptr) std::copy(ints, ints + intCount, intBlock.begin());
    if (bytes != nullptr) std::copy(bytes, bytes + byteCount, byteBlock.begin());
    // Room for the header, both encoded blocks, the body and a terminating zero.
    std::vector<char> out(static_cast<size_t>(RecordCodec::kHeaderLength) +
                          static_cast<size_t>(RecordCodec::IntsTextLength(intCount)) +
                          static_cast<size_t>(RecordCodec::BytesTextLength(byteCount)) +
                          body.size() + 1);
    uint32_t& number = EventMessageNumber();
    const bool refused = RecordCodec::EncodeEventMessage(
        out.data(), kind, value, static_cast<int>(std::time(nullptr)), kEventMessageConstant,
        static_cast<int>(number), intBlock.data(), byteBlock.data(), body.c_str());
    // The number advances even for a refused message.
    ++number;
    // A refused message leaves only a header behind and no terminating zero where the body
    // would end: nothing of it is appended.
    if (refused) return false;
    // out is appended up to its first zero byte.
    text += out.data();
    return true;
}
