// What a test asks and how an answer is judged and explained: the value to type against the
// published score tables, the drawing of a test's records, the refusal of records without
// indicators, and the result, fu and wall pages built from hand results outside a running
// program (their logic and texts; nothing is drawn).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/TaskObject.h"
#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/ProblemPicker.h"
#include "screens/drill/ResultPage.h"
#include "screens/drill/ResultWindow.h"
#include "screens/drill/TableScene.h"
#include "screens/drill/WallPage.h"
#include "screens/table/WallView.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

// A hand result that carries only what judging reads.
CHandResult Scored(int fu, int han, bool sevenPairs, bool tsumo, bool dealer) {
    CHandResult result;
    result.fu = fu;
    result.han = han;
    result.i_chi = sevenPairs ? 1 : 0;
    result.i_tsm = tsumo ? 1 : 0;
    result.i_oya = dealer ? 1 : 0;
    result.scalias = ScoreClass(fu, han, sevenPairs);
    return result;
}

TEST(Judging, TheValueToTypeIsWhatThePublishedTablesPay) {
    // Totals the winner receives (a tsumo's three shares added), from the published tables;
    // this rule set rounds 30 fu 4 han and 60 fu 3 han up to mangan.
    // clang-format off
    struct Row { int fu; int han; bool pairs; bool tsumo; bool dealer; int expected; };
    const Row rows[] = {
        {30, 1, false, false, false, 1000}, {30, 1, false, true, false, 1100},
        {30, 1, false, false, true, 1500},  {30, 1, false, true, true, 1500},
        {40, 2, false, false, false, 2600}, {40, 2, false, true, false, 2700},
        {40, 2, false, false, true, 3900},  {40, 2, false, true, true, 3900},
        {40, 3, false, false, false, 5200}, {40, 3, false, true, false, 5200},
        {40, 3, false, false, true, 7700},  {40, 3, false, true, true, 7800},
        {20, 2, false, true, false, 1500},  {20, 2, false, true, true, 2100},
        {20, 4, false, true, false, 5200},  {25, 2, true, false, false, 1600},
        {25, 2, true, false, true, 2400},   {25, 4, true, true, false, 6400},
        {70, 2, false, false, false, 4500}, {110, 2, false, false, false, 7100},
        {110, 2, false, false, true, 10600}, {32, 3, false, false, false, 5200},
        {30, 4, false, false, false, 8000}, {60, 3, false, false, true, 12000},
        {30, 5, false, true, false, 8000},  {30, 5, false, true, true, 12000},
        {30, 6, false, false, false, 12000}, {30, 7, false, false, true, 18000},
        {30, 8, false, false, false, 16000}, {30, 10, false, true, true, 24000},
        {30, 11, false, false, false, 24000}, {30, 12, false, false, true, 36000},
        {30, 13, false, false, false, 32000}, {30, 13, false, true, true, 48000},
        {30, 26, false, false, false, 64000}, {30, 26, false, true, true, 96000},
        {30, 0, false, false, false, 0},    {30, 0, false, true, true, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_EQ(CorrectAnswer(Scored(row.fu, row.han, row.pairs, row.tsumo, row.dealer)),
                  row.expected)
            << row.fu << " fu " << row.han << " han tsumo " << row.tsumo << " dealer "
            << row.dealer;
    }
}

TEST(Judging, AHandWithoutAYakuMakesZeroTheRightAnswer) {
    // An open hand with no yaku: 1-2-3m called, 4-5-6p, 7-8-9s, 2-3-4s and a 5m pair won on
    // the 5m; the pair's red five and the dora the indicator makes of it are no yaku.
    const std::vector<Tile> concealed = {4, 4, 12, 13, 14, 24, 25, 26, 19, 20, 21};
    const std::vector<CMentsu> melds = {CMentsu(0, 1, 2, 3)};
    WinSituation situation;
    situation.seatWind = KIND_SOUTH;
    const std::vector<Tile> dora = {3};
    CHandResult result;
    ASSERT_EQ(EvaluateHand(result, 4, concealed, melds, situation, dora, {}), EVAL_OK);
    EXPECT_EQ(result.scalias, SCORE_NONE);
    EXPECT_EQ(CorrectAnswer(result), 0);
}

// Draws of a test for many seeds from a file of `records` records.
struct DrawFigures {
    int sets = 0;
    int firstDrawFromFirstPool = 0;
    int secondPool = 0;
    int secondPoolFirstQuarter = 0;
    int secondPoolLastQuarter = 0;
};

TEST(Picking, EveryTestHoldsTenAndFiveDifferentRecordsAndLaterOnesComeOftener) {
    constexpr int kRecords = PROBLEM_FIRST_POOL_SIZE + 12000;
    constexpr int kPool = kRecords - PROBLEM_FIRST_POOL_SIZE;
    DrawFigures figures;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        platform::Srand(seed);
        const std::vector<int> set = DrawProblemSet(kRecords);
        ASSERT_EQ(set.size(), 15u) << seed;
        int first = 0;
        for (int index : set) {
            ASSERT_GE(index, 0) << seed;
            ASSERT_LT(index, kRecords) << seed;
            if (index < PROBLEM_FIRST_POOL_SIZE) {
                ++first;
                continue;
            }
            const int place = index - PROBLEM_FIRST_POOL_SIZE;
            ++figures.secondPool;
            figures.secondPoolFirstQuarter += place < kPool / 4;
            figures.secondPoolLastQuarter += place >= kPool - kPool / 4;
        }
        EXPECT_EQ(first, 10) << seed;
        EXPECT_EQ(std::set<int>(set.begin(), set.end()).size(), 15u) << seed;
        figures.firstDrawFromFirstPool += set[0] < PROBLEM_FIRST_POOL_SIZE;
        ++figures.sets;
    }
    // A draw starts at the pool's start (2/3), its middle (1/6) or its three-quarter point
    // (1/6): the last quarter is hit (2/3 + 1/3 + 2/3) / (2/3) = 2.5 times as often as the
    // first.
    const double ratio =
        static_cast<double>(figures.secondPoolLastQuarter) / figures.secondPoolFirstQuarter;
    EXPECT_GT(ratio, 2.2);
    EXPECT_LT(ratio, 2.8);
    // The first question comes from the first pool with probability 67/100.
    const double firstShare = static_cast<double>(figures.firstDrawFromFirstPool) / figures.sets;
    EXPECT_NEAR(firstShare, 0.67, 0.04);
}

TEST(Picking, ASeedReplaysTheSameTestAndATinyPoolStillEndsTheDraw) {
    platform::Srand(99);
    const std::vector<int> a = DrawProblemSet(PROBLEM_FIRST_POOL_SIZE + 500);
    platform::Srand(99);
    EXPECT_EQ(DrawProblemSet(PROBLEM_FIRST_POOL_SIZE + 500), a);
    // One record in the second pool: the five draws from it cannot differ.
    platform::Srand(5);
    const std::vector<int> tiny = DrawProblemSet(PROBLEM_MIN_RECORDS);
    EXPECT_EQ(std::count(tiny.begin(), tiny.end(), PROBLEM_FIRST_POOL_SIZE), 5);
}

TEST(Picking, ARecordWithoutItsIndicatorsIsRefused) {
    std::uint8_t good[PROBLEM_RECORD_SIZE];
    ASSERT_TRUE(ReadProblemRecord(ShippedProblemFile(), 0, good));
    // clang-format off
    struct Row { const char* what; int offset; int count; bool loads; };
    const Row rows[] = {
        {"as built", 0, 0, true},
        {"no dora indicator", PR_DORA, PR_INDICATOR_PLACES, false},
        {"no ura indicator for the first dora", PR_URA_DORA, PR_INDICATOR_PLACES, false},
    };
    // clang-format on
    ScratchFolder folder;
    for (const Row& row : rows) {
        std::vector<std::uint8_t> record(good, good + PROBLEM_RECORD_SIZE);
        std::fill_n(record.begin() + row.offset, row.count, 0xFF);
        folder.Put("one.dat", record);
        CQuestionHand hand;
        hand.winningTile = 7;
        const bool loaded = LoadQuestion(folder.Native() / "one.dat", 0, hand);
        EXPECT_EQ(loaded, row.loads) << row.what;
        if (!loaded) {
            EXPECT_EQ(hand.winningTile, 7) << row.what;
        }
    }
    CQuestionHand hand;
    EXPECT_FALSE(LoadQuestion((folder.Native() / "one.dat").string(), 1, hand));
    EXPECT_FALSE(LoadQuestion((folder.Native() / "none.dat").string(), 0, hand));
}

// A problem file of `records` records: the shipped file's first record at the indexes of
// `usable`, zeros (refused records) elsewhere. Empty when the shipped record cannot be read.
std::vector<std::uint8_t> FileOfUsable(int records, const std::set<int>& usable) {
    std::uint8_t good[PROBLEM_RECORD_SIZE];
    if (!ReadProblemRecord(ShippedProblemFile(), 0, good)) return {};
    std::vector<std::uint8_t> file(static_cast<size_t>(records) * PROBLEM_RECORD_SIZE, 0);
    for (const int index : usable) {
        std::copy(good, good + PROBLEM_RECORD_SIZE, file.begin() + index * PROBLEM_RECORD_SIZE);
    }
    return file;
}

TEST(Picking, EveryQuestionIsAUsableHandNotAskedBeforeInItsTest) {
    // A fixed bug: a refused record gave way to the 16 records after it at most, so in a file
    // of few usable hands a question had no hand or repeated the one before.
    std::uint8_t good[PROBLEM_RECORD_SIZE];
    ASSERT_TRUE(ReadProblemRecord(ShippedProblemFile(), 0, good));
    constexpr int kRecords = PROBLEM_FIRST_POOL_SIZE + 1000;
    constexpr int kSecond = PROBLEM_FIRST_POOL_SIZE;
    // Ten usable hands in the first pool and five in the second, far apart.
    // clang-format off
    const std::set<int> usable = {5, 4000, 9000, 15000, 20000, 26000, 31000, 38000, 44000, 49553,
                                  kSecond + 1, kSecond + 300, kSecond + 600, kSecond + 990, kSecond + 999};
    // clang-format on
    const std::vector<std::uint8_t> file = FileOfUsable(kRecords, usable);
    ASSERT_FALSE(file.empty());
    CQuestionHand expected;
    ASSERT_EQ(expected.LoadProblemRecord(good), PROBLEM_OK);
    ASSERT_FALSE(expected.concealedTiles.empty());
    ScratchFolder folder;
    folder.Put(PROBLEM_FILE_NAME, file);
    SetBaseDirectory(folder.Program().c_str());
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        platform::Srand(seed);
        CTableScene scene(1);
        std::set<int> asked;
        for (int q = 1; q <= kQuestionsPerTest; ++q) {
            scene.questionNumber = q;
            const int index = scene.ProblemPicker();
            ASSERT_EQ(usable.count(index), 1u) << "seed " << seed << " question " << q;
            ASSERT_TRUE(asked.insert(index).second) << "seed " << seed << " question " << q;
            EXPECT_EQ(scene.questionHand.concealedTiles, expected.concealedTiles);
            EXPECT_EQ(scene.problemList[static_cast<size_t>(q - 1)], index);
        }
    }
    SetBaseDirectoryToExecutable();
}

TEST(Picking, ARecordChangedAfterTheSurveyIsTriedOnceAndGivesWayToTheNextUsableOne) {
    // A fixed bug: a record that no longer decoded was tried again and again, the same record
    // each time, until the tries ran out, and the test ended with the box although usable
    // records were left.
    constexpr int kSecond = PROBLEM_FIRST_POOL_SIZE;
    constexpr int kRecords = kSecond + 1000;
    // One usable hand more in each pool than a test asks; the survey sees them all, and then
    // one of each pool is written over.
    // clang-format off
    const std::set<int> usable = {5, 4000, 9000, 15000, 20000, 26000, 31000, 38000, 44000, 49000, 49553,
                                  kSecond + 1, kSecond + 300, kSecond + 600, kSecond + 990, kSecond + 995, kSecond + 999};
    const std::set<int> changed = {9000, kSecond + 600};
    // clang-format on
    const std::vector<std::uint8_t> file = FileOfUsable(kRecords, usable);
    ASSERT_FALSE(file.empty());
    ScratchFolder folder;
    SetBaseDirectory(folder.Program().c_str());
    int changedAsked = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        folder.Put(PROBLEM_FILE_NAME, file);
        platform::Srand(seed);
        CTableScene scene(1);
        // Bounded by the most pieces a survey takes (a chunk each at least).
        for (int piece = 0;
             !scene.problemsSurveyed && piece <= PROBLEM_MAX_RECORDS / CProblemFile::kSurveyChunk;
             ++piece) {
            scene.SurveyProblems();
        }
        ASSERT_TRUE(scene.problemsSurveyed);
        ASSERT_EQ(scene.surveyStatus, PROBLEM_FILE_OK);
        std::vector<std::uint8_t> later = file;
        for (const int index : changed) {
            std::fill_n(later.begin() + index * PROBLEM_RECORD_SIZE, PROBLEM_RECORD_SIZE, 0);
        }
        std::fstream(folder.Native() / PROBLEM_FILE_NAME,
                     std::ios::in | std::ios::out | std::ios::binary)
            .write(reinterpret_cast<const char*>(later.data()),
                   static_cast<std::streamsize>(later.size()));
        ErrorCapture capture;
        std::set<int> asked;
        for (int q = 1; q <= kQuestionsPerTest; ++q) {
            scene.questionNumber = q;
            const int index = scene.ProblemPicker();
            ASSERT_EQ(usable.count(index), 1u) << "seed " << seed << " question " << q;
            ASSERT_EQ(changed.count(index), 0u) << "seed " << seed << " question " << q;
            ASSERT_TRUE(asked.insert(index).second) << "seed " << seed << " question " << q;
        }
        // Each changed record that a draw came to was read once and refused.
        int refusals = 0;
        for (const std::string& message : capture.Messages()) {
            refusals +=
                message.find("CQuestionHand::LoadProblemRecord") != std::string::npos ? 1 : 0;
        }
        int refused = 0;
        for (const int index : changed) refused += scene.problemFile.IsUsable(index) ? 0 : 1;
        EXPECT_EQ(refusals, refused) << "seed " << seed;
        changedAsked += refused;
    }
    // Draws went to the changed records in many of the tests.
    EXPECT_GT(changedAsked, 20);
    SetBaseDirectoryToExecutable();
}

// Pages under a root task, outside any application: the parameter texts come from the built
// files beside this program.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts come from the files beside this program, whichever folder a test before
        // this one loaded them from.
        SetBaseDirectoryToExecutable();
        CParamTable::Unload();
        root = new CTaskObject;
        CTaskRoot::Instance()->SetRootTask(root);
        view = CTaskObject::AttachTo(root, new CWallView(0));
        for (size_t i = 0; i < view->codes.size(); ++i) view->codes[i] = MakeTile(1, 27);
        view->codes[CWallView::kFirstIndicatorIndex] = KIND_RED;
        view->codes[CWallView::kFirstIndicatorIndex + 1] = 5;
        view->indicatorCount = 1;
        ClearSticks();
    }
    void TearDown() override {
        CTaskRoot::Destroy();
        // The table state is the process's: a program run after this test reads it too.
        ClearSticks();
    }
    static void ClearSticks() {
        GlobalTableState().referee.honba = 0;
        GlobalTableState().referee.poolSticks = 0;
        GlobalTableState().referee.handSticks = 0;
    }

    CTaskObject* root = nullptr;
    CWallView* view = nullptr;
};

TEST_F(PageTest, TheResultPageWritesWhatAScorerWritesDown) {
    CHandResult yakuman = WithYaku({YAKU_DAISANGEN, YAKU_TSUUIISOU}, 50, 26, false, false, false);
    CHandResult counted = WithYaku(
        {YAKU_RIICHI, YAKU_MENZEN_TSUMO, YAKU_PINFU, YAKU_IIPEIKOU, YAKU_CHINITSU, YAKU_DORA}, 20,
        13, true, true, true);
    counted.dora = 3;
    counted.i_rch = 1;
    CHandResult kiriage =
        WithYaku({YAKU_RIICHI, YAKU_TANYAO, YAKU_DORA}, 30, 4, true, false, false);
    kiriage.dora = 2;
    kiriage.i_rch = 1;
    CHandResult pairs =
        WithYaku({YAKU_RIICHI, YAKU_MENZEN_TSUMO, YAKU_CHIITOITSU}, 25, 4, true, true, false);
    pairs.i_chi = 1;
    pairs.sp_type = SHAPE_SEVEN_PAIRS;
    pairs.i_rch = 1;
    pairs.scalias = ScoreClass(25, 4, true);
    CHandResult open = WithYaku({YAKU_WHITE, YAKU_HONITSU}, 32, 3, false, false, true);
    CHandResult tanki = WithYaku({YAKU_SUUANKOU_TANKI}, 50, 26, true, false, false);
    // clang-format off
    struct Row { const char* what; const CHandResult& result; const char* lines; const char* score;
                 const char* total; const char* className; };
    const Row rows[] = {
        // The class line names the total as the score does: it said 役満 over ダブル役満.
        {"double yakuman", yakuman, "大三元\n字一色\n", "ダブル役満\n     64000点\n", "64000点", "ダブル役満"},
        {"one double yakuman", tanki, "四暗刻単騎\n", "ダブル役満\n     64000点\n", "64000点", "ダブル役満"},
        {"counted yakuman", counted,
         "リーチ   １飜\n門前自摸 １飜\n平和     １飜\n一盃口   １飜\n清一色   ６飜\nドラ     ３飜\n",
         "20符  13飜\n     48000点\n", "48000点", "数え役満"},
        {"kiriage mangan", kiriage, "リーチ   １飜\nタンヤオ １飜\nドラ     ２飜\n",
         "30符  ４飜\n      8000点\n", "8000点", "満貫"},
        {"seven pairs", pairs, "リーチ   １飜\n門前自摸 １飜\n七対子   ２飜\n",
         "25符  ４飜\n      6400点\n", "6400点", ""},
        {"open hand", open, "白       １飜\n混一色   ２飜\n", "40符  ３飜\n      7700点\n",
         "7700点", ""},
    };
    // clang-format on
    for (const Row& row : rows) {
        CResultPage* page =
            CTaskObject::AttachTo(root, new CResultPage(row.result, *view, row.result.i_tsm != 0));
        while (page->AddNextLine()) {
        }
        page->ShowScore();
        EXPECT_EQ(page->listText, SjisText(row.lines)) << row.what;
        EXPECT_EQ(page->scoreText, SjisText(row.score)) << row.what;
        EXPECT_EQ(page->totalText, SjisText(row.total)) << row.what;
        EXPECT_EQ(page->classText, SjisText(row.className)) << row.what;
    }
}

using Texts = std::vector<std::string>;

TEST_F(PageTest, TheFuPageCountsAnOpenHandItemByItem) {
    // 白 called, 2-4m won on the 3m (closed wait), 6-7-8m, a concealed 9m triplet, 5m pair:
    // 20 + 4 (open honour triplet) + 8 (concealed terminal triplet) + 2 (closed wait) = 34,
    // rounded to 40; 白 and an open half flush make 3 han: 5200 for a non-dealer's ron.
    // Copy 0 of a five is the red one: the pair takes copies 1 and 2.
    const std::vector<Tile> concealed = {1, 2, 3, 5, 6, 7, 8, 8, 8, MakeTile(1, 4), MakeTile(2, 4)};
    const std::vector<CMentsu> melds = {CMentsu(KIND_WHITE, KIND_WHITE, KIND_WHITE, 2)};
    WinSituation situation;
    situation.seatWind = KIND_SOUTH;
    CHandResult result;
    ASSERT_EQ(EvaluateHand(result, 2, concealed, melds, situation, {}, {}), EVAL_OK);
    ASSERT_EQ(result.fu, 34);
    ASSERT_EQ(result.han, 3);
    ShownWinds() = {KIND_EAST, KIND_SOUTH};
    CFuPage* page = CTaskObject::AttachTo(root, new CFuPage(result, false));
    std::vector<Texts> melded;
    for (CFuMeldBox* box : page->meldBoxes) melded.push_back(box->texts);
    std::sort(melded.begin(), melded.end());
    std::vector<Texts> expected = {
        {SjisText("順子"), SjisText("0符")},
        {SjisText("順子"), SjisText("0符")},
        {SjisText("一九牌 暗刻"), SjisText("8符")},
        {SjisText("字牌 明刻"), SjisText("4符")},
        {"", SjisText("0符")},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(melded, expected);
    std::vector<Texts> items;
    for (CFuItemBox* box : page->itemBoxes) items.push_back(box->texts);
    const std::vector<Texts> expectedItems = {
        {SjisText("副底"), SjisText("20符")},
        {SjisText("嵌張待ち"), SjisText("2符")},
        {SjisText("合計 34符"), SjisText("切り上げ"), SjisText("40符")},
    };
    EXPECT_EQ(items, expectedItems);
    // Non-dealer ron table, highlighted in the 3-han column and the 40-fu row.
    EXPECT_EQ(page->tableIndex, 1);
    EXPECT_EQ(page->han, 3);
    EXPECT_EQ((page->fu + 9) / 10, 4);
    EXPECT_EQ(page->paymentText, SjisText("5200点"));
}

TEST_F(PageTest, TheFuPageShowsSevenPairsAndLimitHandsOnTheirTableCells) {
    CHandResult pairs = WithYaku({YAKU_MENZEN_TSUMO, YAKU_CHIITOITSU}, 25, 3, true, true, true);
    pairs.i_chi = 1;
    pairs.sp_type = SHAPE_SEVEN_PAIRS;
    pairs.scalias = ScoreClass(25, 3, true);
    pairs.c_pai = {KIND_RED, 0, 0, 9, 9, 18, 18, 27, 27, 31, 31, 5, 5, KIND_RED};
    CFuPage* page = CTaskObject::AttachTo(root, new CFuPage(pairs, true));
    ASSERT_EQ(page->meldBoxes.size(), 1u);
    EXPECT_EQ(page->meldBoxes[0]->texts,
              (Texts{SjisText("七対子"), SjisText("25符（50符2飜相当）")}));
    EXPECT_TRUE(page->itemBoxes.empty());
    // 25 fu 3 han reads as 50 fu 2 han; the dealer's tsumo: 1600 from each.
    EXPECT_EQ(page->han, 2);
    EXPECT_EQ(page->fu, 50);
    EXPECT_EQ(page->tableIndex, 2);
    EXPECT_EQ(page->paymentText, SjisText("4800点（1600点オール）"));

    CHandResult baiman =
        WithYaku({YAKU_RIICHI, YAKU_MENZEN_TSUMO, YAKU_CHINITSU}, 40, 8, true, true, false);
    page = CTaskObject::AttachTo(root, new CFuPage(baiman, true));
    EXPECT_EQ(page->classIndex, 2);
    EXPECT_EQ(page->tableIndex, 3);
    EXPECT_EQ(page->paymentText, SjisText("16000点（親8000点 子4000点）"));
}

// The texts of a task's boxes joined with "|", box after box.
template <class Box>
std::string Joined(const std::vector<Box*>& boxes) {
    std::string joined;
    for (const Box* box : boxes) {
        for (const std::string& text : box->texts) joined += (joined.empty() ? "" : "|") + text;
    }
    return joined;
}

TEST_F(PageTest, TheWindowExplainsEngineScoredHandsAsAScorerWould) {
    // Hands scored by the engine and shown by the real window (a non-dealer in the East
    // round unless the situation says otherwise). The expected texts are worked by hand from
    // the published tables: fu, han, payment and the shares of a tsumo.
    // clang-format off
    struct Row { const char* what; const char* hand; const char* win; const char* situation;
                 const char* lines; const char* score; const char* fuBoxes; int table;
                 const char* payment; };
    const Row rows[] = {
        // 20 + tsumo 2 + closed wait 2 = 24, 30 fu; 1 han and a dora: 500/1000.
        {"closed tsumo", "123m456p789s123s55p", "2s", "tsumo dora:9s",
         "門前自摸 １飜\nドラ     １飜\n", "30符  ２飜\n      2000点\n",
         "副底|20符|ツモ|2符|嵌張待ち|2符|合計 24符|切り上げ|30符", 3, "2000点（親1000点 子500点）"},
        // The engine drops the tsumo flag of seven pairs; the pages still show the tsumo: 25 fu
        // 3 han pays 800/1600, as 50 fu 2 han does.
        {"seven pairs tsumo", "11m55m22p99p33s77s66z", "6z", "tsumo",
         "門前自摸 １飜\n七対子   ２飜\n", "25符  ３飜\n      3200点\n",
         "七対子|25符（50符2飜相当）", 3, "3200点（親1600点 子800点）"},
        {"seven pairs tsumo of a dealer", "11m55m22p99p33s77s66z", "6z", "tsumo seat:E",
         "門前自摸 １飜\n七対子   ２飜\n", "25符  ３飜\n      4800点\n",
         "七対子|25符（50符2飜相当）", 2, "4800点（1600点オール）"},
        {"seven pairs ron", "11m55m22p99p33s77s66z", "6z", "riichi",
         "リーチ   １飜\n七対子   ２飜\n", "25符  ３飜\n      3200点\n",
         "七対子|25符（50符2飜相当）", 1, "3200点"},
        // Past 4 han the limit row is the hand's own: no equivalent cell to name.
        {"seven pairs haneman", "11m22m55m77m88m99m11z", "1z", "riichi",
         "リーチ   １飜\n混一色   ３飜\n七対子   ２飜\n", "25符  ６飜\n     12000点\n",
         "七対子|25符", 1, "12000点"},
        {"thirteen orphans tsumo", "119m19p19s1234567z", "7z", "tsumo",
         "国士無双\n", "役満\n     32000点\n", "国士無双|", 3, "32000点（親16000点 子8000点）"},
        // Open hands of 20 fu count 30 whatever their yaku: the 10 fu is the open minimum.
        {"open tanyao", "567m345p678s88p chi:234m", "5p", "",
         "タンヤオ １飜\n", "30符  １飜\n      1000点\n", "副底|20符|合計 20符|副露最低30符|30符", 1, "1000点"},
        {"open straight", "456789m678s99s chi:123m", "8s", "",
         "一気通貫 １飜\n", "30符  １飜\n      1000点\n", "副底|20符|合計 20符|副露最低30符|30符", 1, "1000点"},
        {"open three colours", "234p234678s99m chi:234m", "8s", "",
         "三色同順 １飜\n", "30符  １飜\n      1000点\n", "副底|20符|合計 20符|副露最低30符|30符", 1, "1000点"},
        {"open pure outside", "789p789s123s99m chi:123m", "1s", "",
         "純チャン ２飜\n", "30符  ２飜\n      2000点\n", "副底|20符|合計 20符|副露最低30符|30符", 1, "2000点"},
        // No yaku: two dora and the red five count nothing, and nothing is paid.
        {"no yaku with dora", "456p789s234s05m chi:123m", "5m", "dora:4m",
         "役なし\n", "役なし\n         0点\n", "副底|20符|単騎待ち|2符|合計 22符|切り上げ|30符", 1, "0点（役なし）"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const TestHand hand = ParseHand(row.hand, row.win);
        const Situation situation = ParseSituation(row.situation);
        CHandResult result;
        ASSERT_EQ(EvaluateTestHand(result, hand, situation), EVAL_OK) << row.what;
        const bool tsumo = situation.win.Has(WIN_TSUMO);
        const uint32_t kinds[2] = {0, 0};
        uint8_t advance = 0;
        CResultWindow* window = CTaskObject::AttachTo(
            root,
            new CResultWindow(view, tsumo ? OUTCOME_TSUMO : OUTCOME_RON, result, kinds, &advance,
                              false, situation.win.roundWind, situation.win.seatWind));
        CResultPage* page = window->resultPage;
        while (page->AddNextLine()) {
        }
        page->ShowScore();
        EXPECT_EQ(page->listText, SjisText(row.lines)) << row.what;
        EXPECT_EQ(page->scoreText, SjisText(row.score)) << row.what;
        CFuPage* fuPage = window->fuPage;
        const std::string boxes =
            fuPage->itemBoxes.empty() ? Joined(fuPage->meldBoxes) : Joined(fuPage->itemBoxes);
        EXPECT_EQ(boxes, SjisText(row.fuBoxes)) << row.what;
        EXPECT_EQ(fuPage->tableIndex, row.table) << row.what;
        EXPECT_EQ(fuPage->paymentText, SjisText(row.payment)) << row.what;
        // What the player is judged on stays the engine's: the same total either way.
        EXPECT_EQ(page->points, CorrectAnswer(result)) << row.what;
        window->Kill();
    }
}

TEST_F(PageTest, AHandWithoutAYakuShowsNoHanThatScores) {
    // Open, no yaku, a red five and two dora (indicator 4m): the han the dora would add must
    // not appear as if they counted, and nothing is highlighted in the table.
    const TestHand hand = ParseHand("456p789s234s05m chi:123m", "5m");
    const Situation situation = ParseSituation("dora:4m");
    CHandResult result;
    ASSERT_EQ(EvaluateTestHand(result, hand, situation), EVAL_OK);
    ASSERT_EQ(result.dora, 2);
    ASSERT_EQ(result.aka, 1);
    GlobalTableState().referee.honba = 2;
    GlobalTableState().referee.poolSticks = 1;
    CResultPage* page = CTaskObject::AttachTo(root, new CResultPage(result, *view, false));
    while (page->AddNextLine()) {
    }
    page->ShowScore();
    EXPECT_EQ(page->listText.find(SjisText("飜")), std::string::npos) << page->listText;
    EXPECT_EQ(page->scoreText.find(SjisText("飜")), std::string::npos) << page->scoreText;
    EXPECT_EQ(page->scoreText.find(SjisText("本場")), std::string::npos) << "nothing is won";
    EXPECT_EQ(page->scoreText.find(SjisText("供託")), std::string::npos) << "nothing is won";
    EXPECT_EQ(page->points, 0);
    EXPECT_EQ(page->total, 0);
    EXPECT_EQ(page->classText, "");
    CFuPage* fuPage = CTaskObject::AttachTo(root, new CFuPage(result, true));
    EXPECT_TRUE(fuPage->noYaku);
    EXPECT_EQ(fuPage->paymentText, SjisText("0点（役なし）")) << "no split even for a tsumo";
}

TEST(WallPage, ListsFollowTheDrawsKansAndIndicators) {
    auto range = [](int from, int to, int step) {
        std::vector<int> out;
        for (int q = from; q < to; q += step) out.push_back(q);
        return out;
    };
    // clang-format off
    struct Row { int drawn; int kans; int indicators; int seat; std::vector<int> own;
                 std::vector<int> next; std::vector<int> replacements;
                 std::vector<int> indicatorList; std::vector<int> rest; };
    const Row rows[] = {
        {0, 0, 1, 0, range(3, 122, 4), {0, 1, 2, 3}, {134, 135, 132, 133}, {130, 131},
         {128, 129, 126, 127, 124, 125, 122, 123}},
        {0, 1, 2, 0, range(3, 121, 4), {0, 1, 2, 3}, {135, 132, 133}, {130, 131, 128, 129},
         {126, 127, 124, 125, 122, 123, -1, 121}},
        {0, 1, 1, 0, range(3, 121, 4), {0, 1, 2, 3}, {135, 132, 133}, {130, 131},
         {128, 129, 126, 127, 124, 125, 122, 123, -1, 121}},
        {119, 0, 1, 2, {120}, {119, 120, 121}, {134, 135, 132, 133}, {130, 131},
         {128, 129, 126, 127, 124, 125, 122, 123}},
        {40, 4, 5, 3, range(40, 118, 4), {40, 41, 42, 43}, {}, {130, 131, 128, 129, 126, 127,
         124, 125, 122, 123}, {120, 121, 118, 119}},
    };
    // clang-format on
    for (const Row& row : rows) {
        const CWallPage::Lists lists =
            CWallPage::ListsOf(row.drawn, row.kans, row.indicators, row.seat);
        EXPECT_EQ(lists.ownDraws, row.own) << row.drawn << " " << row.kans;
        EXPECT_EQ(lists.nextDraws, row.next) << row.drawn << " " << row.kans;
        EXPECT_EQ(lists.replacements, row.replacements) << row.drawn << " " << row.kans;
        EXPECT_EQ(lists.indicators, row.indicatorList) << row.drawn << " " << row.kans;
        EXPECT_EQ(lists.deadWallRest, row.rest) << row.drawn << " " << row.kans;
    }
}

}  // namespace
