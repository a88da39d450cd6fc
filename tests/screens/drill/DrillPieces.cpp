/*
 * Test helpers for the drill screens. They build question hands and hand results from compact
 * notation, read which score-table line the fu page has lit, load problem records from the file
 * beside the test binary or build the widest one, and measure queued sprites by rectangle and by
 * opaque pixels. They also walk the running app to the menu or the rules page by tapping Enter.
 * Each function is independent; the app ones read the harness's last frame or drive it forward.
 */
#include "tests/screens/drill/DrillPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sstream>

#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SpriteRenderer.h"
#include "data/ParamTable.h"
#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "mahjong/Scoring.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/TableScene.h"
#include "tests/mahjong/HandNotation.h"

CQuestionHand QuestionOf(const std::string& hand, const std::string& win,
                         const std::string& situation) {
    const TestHand parsed = ParseHand(hand, win);
    const Situation parsedSituation = ParseSituation(situation);
    CQuestionHand question;
    question.concealedTiles = parsed.concealed;
    // A stable sort by kind only, so copies of one kind keep the order the notation gave them.
    std::stable_sort(question.concealedTiles.begin(), question.concealedTiles.end(),
                     [](Tile a, Tile b) { return KindOf(a) < KindOf(b); });
    question.winningTile = parsed.win;
    question.melds = parsed.melds;
    question.situation = parsedSituation.win;
    question.doraIndicators = parsedSituation.dora;
    question.uraIndicators = parsedSituation.ura;
    return question;
}

// Yaku ids become bits OR-ed into one mask. The score class comes from fu and han alone, whatever
// the yaku, so a yakuman result still gets the class of its fu and han.
CHandResult WithYaku(std::initializer_list<int> yaku, int fu, int han, bool closed, bool tsumo,
                     bool dealer) {
    CHandResult result;
    for (int id : yaku) result.yaku |= YakuBit(id);
    result.fu = fu;
    result.han = han;
    result.i_mzn = closed ? 1 : 0;
    result.i_tsm = tsumo ? 1 : 0;
    result.i_oya = dealer ? 1 : 0;
    for (int id : yaku) result.i_ykm |= IsYakumanYaku(id) ? 1 : 0;
    result.scalias = ScoreClass(fu, han, false);
    return result;
}

std::string LitLimitRow(AppHarness& app, const CFuPage& page) {
    constexpr uint32_t kRowLight = 0x60008000;
    constexpr int kLimitColumnX = 468;
    constexpr int kTableTop = 360;
    constexpr int kTableLine = 24;
    constexpr size_t kLimitColumn = 39;  // bytes of a line before its limit class
    std::vector<AppHarness::Sprite> lit;
    for (const AppHarness::Sprite& sprite : app.Sprites()) {
        // The row light is a plain colour sprite (no plane) drawn at the limit column's x; any
        // other sprite of that colour elsewhere is ignored.
        if (sprite.plane == nullptr && sprite.colour == kRowLight && sprite.x == kLimitColumnX) {
            lit.push_back(sprite);
        }
    }
    if (lit.empty()) return "";
    EXPECT_EQ(lit.size(), 1u) << "more than one limit row lit";
    EXPECT_EQ((lit[0].y - kTableTop) % kTableLine, 0) << "lit between the table's lines";
    std::istringstream table(CParamTable::GetStringIndexed("SCORE_TABLE", page.tableIndex));
    std::string line;
    // The light's row picks the table line. A light at y 408 gives (408 - 360) / 24 = 2, so three
    // getline calls leave the third line in `line`.
    for (int i = 0; i <= (lit[0].y - kTableTop) / kTableLine; ++i) std::getline(table, line);
    // A line of 39 bytes or fewer has no limit column and yields an empty string, the same as no
    // light.
    return line.size() > kLimitColumn ? line.substr(kLimitColumn) : "";
}

std::string ShippedProblemFile() {
    // The test binary's own path comes from /proc/self/exe, so this works only where procfs
    // exists.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / PROBLEM_FILE_NAME)
        .string();
}

std::vector<uint8_t> ShippedProblemRecord(int index) {
    std::vector<uint8_t> record(PROBLEM_RECORD_SIZE);
    if (!ReadProblemRecord(ShippedProblemFile(), index, record.data())) {
        ADD_FAILURE() << "record " << index << " of " << ShippedProblemFile() << " unread";
        // Cleared on failure so a caller indexing the record sees it empty rather than the zeros
        // it was made with.
        record.clear();
    }
    return record;
}

std::vector<uint8_t> WidestProblemRecord() {
    // Every byte not set below stays 0xFF.
    std::vector<uint8_t> record(PROBLEM_RECORD_SIZE, 0xFF);
    record[PR_WINNING_TILE] = MakeTile(1, 26);
    record[PR_RIICHI] = 0;
    record[PR_CONCEALED] = MakeTile(0, 26);
    record[PR_CONCEALED + 1] = MakeTile(1, 26);
    const int kinds[4] = {1, 8, 9, 17};
    for (int s = 0; s < 4; ++s) {
        for (int copy = 0; copy < 4; ++copy) {
            // Slot s holds four copies of kinds[s], copy numbers 0 to 3, at PR_MELDS + 4*s.
            record[static_cast<size_t>(PR_MELDS + 4 * s + copy)] = MakeTile(copy, kinds[s]);
        }
    }
    // Two bits per slot: the seats 1, 2, 3 and 1 gave the called tiles.
    record[PR_MELD_SOURCES] = 1 | 2 << 2 | 3 << 4 | 1 << 6;
    record[PR_FLAGS] = 0;
    record[PR_ROUND_WIND] = KIND_EAST;
    record[PR_SEAT_WIND] = KIND_SOUTH;
    record[PR_DORA] = MakeTile(0, 3);
    record[PR_URA_DORA] = MakeTile(0, 4);
    return record;
}

Extent ExtentOf(const AppHarness::Sprite& sprite) {
    int w = 0;
    int h = 0;
    sprite.plane->GetSize(w, h);
    // The renderer keeps the angle of a quarter-turn sprite as the blit turns it: source pixel
    // (i, j) goes to (x + j, y - i) for three quarters, to (x - j, y + i) for one, and to
    // (x - i, y - j) for a half turn.
    switch ((sprite.angle & 1023) / 256) {
        case 1:
            return {sprite.x - h + 1, sprite.y, sprite.x + 1, sprite.y + w};
        case 2:
            return {sprite.x - w + 1, sprite.y - h + 1, sprite.x + 1, sprite.y + 1};
        case 3:
            return {sprite.x, sprite.y - w + 1, sprite.x + h, sprite.y + 1};
        default:
            return {sprite.x, sprite.y, sprite.x + w, sprite.y + h};
    }
}

std::vector<AppHarness::Sprite> SpritesOnLayer(AppHarness& app, int layer) {
    std::vector<AppHarness::Sprite> sprites;
    for (const AppHarness::Sprite& sprite : app.Sprites()) {
        if (sprite.layer == layer) sprites.push_back(sprite);
    }
    return sprites;
}

Extent InkOf(const AppHarness::Sprite& sprite) {
    // Starts inverted, so a sprite with no opaque pixel keeps left INT_MAX above right INT_MIN.
    Extent ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    CSurfaceInfo* info = sprite.plane->GetSurfaceInfo();
    for (int y = 0; y < info->GetHeight(); ++y) {
        for (int x = 0; x < info->GetWidth(); ++x) {
            uint32_t argb = 0;
            info->GetPixel(x, y, &argb);
            // Alpha is the top byte; only a fully transparent pixel is skipped.
            if ((argb >> 24) == 0) continue;
            ink.left = std::min(ink.left, sprite.x + x);
            ink.right = std::max(ink.right, sprite.x + x + 1);
            ink.top = std::min(ink.top, sprite.y + y);
            ink.bottom = std::max(ink.bottom, sprite.y + y + 1);
        }
    }
    return ink;
}

bool ToTheMenu(AppHarness& app) {
    // Each wait is bounded in frames; a scene that never comes makes this return false instead of
    // hanging.
    if (!app.RunUntil([&] { return app.Scene() == TITLE; }, 300)) return false;
    app.Tap(DIK_RETURN);
    if (!app.RunUntil([&] { return app.Scene() == MENU_WITH_INTRO; }, 300)) return false;
    app.RunFrames(2);
    app.Tap(DIK_RETURN);
    return app.RunFrames(2);
}

bool ToTheRules(AppHarness& app) {
    if (!ToTheMenu(app)) return false;
    app.Tap(DIK_RETURN);
    const bool waiting = app.RunUntil(
        [&] {
            // The rules page counts only once the table scene is in its intro state, not merely
            // current.
            auto* scene = dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask());
            return scene != nullptr && scene->state == QS_INTRO;
        },
        400);
    return waiting && app.RunFrames(2);
}
