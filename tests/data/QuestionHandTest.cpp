#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "mahjong/Scoring.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/SteppingClock.h"

namespace {

using Record = std::array<std::uint8_t, PROBLEM_RECORD_SIZE>;

// A valid record to start from: 一二三 六六 ④⑤⑥ (13 is the red ⑤) 789 of bamboo, three
// Easts, won on 三 by ron, dealer in the East round, indicator 中.
Record BaseRecord() {
    Record r;
    r.fill(0xFF);
    r[PR_WINNING_TILE] = 0x02;
    r[PR_RIICHI] = 0;
    const std::uint8_t concealed[14] = {0x45, 0x05, 0x01, 0x00, 0x02, 12, 13,
                                        14,   24,   25,   26,   27,   91, 155};
    std::copy(std::begin(concealed), std::end(concealed), r.begin() + PR_CONCEALED);
    r[PR_MELD_SOURCES] = 0;
    r[PR_FLAGS] = 0;
    r[PR_ROUND_WIND] = 27;
    r[PR_SEAT_WIND] = 27;
    r[PR_DORA] = 33;
    r[PR_URA_DORA] = 30;
    return r;
}

// The base hand with its three Easts called from seat 2 as slot 0.
Record CalledEastRecord() {
    Record r = BaseRecord();
    std::fill(r.begin() + PR_CONCEALED + 11, r.begin() + PR_CONCEALED + 16, 0xFF);
    r[PR_MELDS + 0] = 27;
    r[PR_MELDS + 1] = 91;
    r[PR_MELDS + 2] = 155;
    r[PR_MELD_SOURCES] = 2;
    return r;
}

TEST(QuestionHandTest, ConcealedTilesAreSortedByKindKeepingRecordOrderWithinAKind) {
    CQuestionHand hand;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(BaseRecord().data()));
    const std::vector<Tile> expected = {0x00, 0x01, 0x02, 0x45, 0x05, 12, 13,
                                        14,   24,   25,   26,   27,   91, 155};
    EXPECT_EQ(expected, hand.concealedTiles);
    EXPECT_EQ(0x02, hand.winningTile);
    EXPECT_TRUE(hand.melds.empty());
    EXPECT_EQ(27, hand.situation.roundWind);
    EXPECT_EQ(27, hand.situation.seatWind);
    EXPECT_EQ(std::vector<Tile>{33}, hand.doraIndicators);
    EXPECT_EQ(std::vector<Tile>{30}, hand.uraIndicators);
}

TEST(QuestionHandTest, CalledTripletKeepsItsSourceAndCalledTile) {
    Record r = CalledEastRecord();
    // Slot 1 ends the list; later slots are not read even when they hold tiles.
    r[PR_MELDS + 8] = 4;
    r[PR_MELDS + 9] = 68;
    r[PR_MELDS + 10] = 132;
    CQuestionHand hand;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(r.data()));
    ASSERT_EQ(1u, hand.melds.size());
    const CMentsu& meld = hand.melds[0];
    EXPECT_EQ(KOUTSU, meld.typ);
    EXPECT_EQ(2, meld.frm);
    EXPECT_EQ(27, meld.tgt);
    EXPECT_EQ(27, meld.min);
    EXPECT_EQ(0, meld.ivt);
    EXPECT_EQ(11u, hand.concealedTiles.size());
}

TEST(QuestionHandTest, ConcealedQuadAndCalledSequenceInLaterSlots) {
    Record r = BaseRecord();
    // Concealed: 一二三 六六 ④⑤⑥; slot 0 a concealed quad of East, slot 1 8-7-9 of bamboo
    // called from seat 3 (the called tile first).
    const std::uint8_t concealed[8] = {0x00, 0x01, 0x02, 0x05, 0x45, 12, 13, 14};
    std::fill(r.begin() + PR_CONCEALED, r.begin() + PR_CONCEALED + 16, 0xFF);
    std::copy(std::begin(concealed), std::end(concealed), r.begin() + PR_CONCEALED);
    const std::uint8_t melds[8] = {27, 91, 155, 219, 25, 24, 26, 0xFF};
    std::copy(std::begin(melds), std::end(melds), r.begin() + PR_MELDS);
    r[PR_MELD_SOURCES] = 0 | (3 << 2);
    CQuestionHand hand;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(r.data()));
    ASSERT_EQ(2u, hand.melds.size());
    EXPECT_EQ(KANTSU, hand.melds[0].typ);
    EXPECT_EQ(0, hand.melds[0].frm);
    EXPECT_EQ(SHUNTSU, hand.melds[1].typ);
    EXPECT_EQ(3, hand.melds[1].frm);
    EXPECT_EQ(25, hand.melds[1].tgt);
    EXPECT_EQ(24, hand.melds[1].min);
}

TEST(QuestionHandTest, IndicatorPlacesAreEachTestedAlone) {
    Record r = BaseRecord();
    const std::uint8_t dora[5] = {0x04, 0xFF, 0x10, 0xFF, 0xFF};
    std::copy(std::begin(dora), std::end(dora), r.begin() + PR_DORA);
    const std::uint8_t ura[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0x60};
    std::copy(std::begin(ura), std::end(ura), r.begin() + PR_URA_DORA);
    CQuestionHand hand;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(r.data()));
    EXPECT_EQ((std::vector<Tile>{0x04, 0x10}), hand.doraIndicators);
    EXPECT_EQ((std::vector<Tile>{0x60}), hand.uraIndicators);
}

TEST(QuestionHandTest, FlagsAndRiichiKind) {
    struct Row {
        std::uint8_t flags;
        std::uint8_t riichi;
        std::array<bool, 7>
            expected;  // ippatsu, tsumo, chankan, rinshan, houtei, haitei, first turn
    };
    // clang-format off
    const Row rows[] = {
        {0x80, 0, {false, false, false, false, false, false, false}},
        {0x7F, 1, {true, true, true, true, true, true, true}},
        {0x22, 2, {false, true, false, false, false, true, false}},
        {0x51, 1, {true, false, false, false, true, false, true}},
    };
    // clang-format on
    for (const Row& row : rows) {
        Record r = BaseRecord();
        r[PR_FLAGS] = row.flags;
        r[PR_RIICHI] = row.riichi;
        CQuestionHand hand;
        ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(r.data()));
        const WinSituation& s = hand.situation;
        const std::array<bool, 7> actual = {
            s.Has(WIN_IPPATSU), s.Has(WIN_TSUMO),  s.Has(WIN_CHANKAN),   s.Has(WIN_RINSHAN),
            s.Has(WIN_HOUTEI),  s.Has(WIN_HAITEI), s.Has(WIN_FIRST_TURN)};
        EXPECT_EQ(row.expected, actual) << "flags " << int(row.flags);
        EXPECT_EQ(row.riichi, hand.situation.riichiKind);
    }
}

TEST(QuestionHandTest, SecondRecordLeavesNothingOfTheFirst) {
    CQuestionHand hand;
    Record first = CalledEastRecord();
    first[PR_FLAGS] = 0x7F;
    first[PR_RIICHI] = 1;
    first[PR_DORA + 1] = 0x11;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(first.data()));
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(BaseRecord().data()));
    EXPECT_TRUE(hand.melds.empty());
    EXPECT_EQ(14u, hand.concealedTiles.size());
    EXPECT_EQ(0, hand.situation.flags);
    EXPECT_EQ(0, hand.situation.riichiKind);
    EXPECT_EQ(std::vector<Tile>{33}, hand.doraIndicators);
}

struct RefusedRow {
    const char* name;
    std::function<void(Record&)> spoil;
    int status;
};

class RefusedRecords : public testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedRecords, AreRefusedAndLeaveAnEmptyHand) {
    const RefusedRow& row = GetParam();
    Record r = BaseRecord();
    row.spoil(r);
    CQuestionHand hand;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(CalledEastRecord().data()));
    ErrorCapture capture;
    EXPECT_EQ(row.status, hand.LoadProblemRecord(r.data()));
    EXPECT_TRUE(hand.concealedTiles.empty());
    EXPECT_TRUE(hand.melds.empty());
    EXPECT_TRUE(hand.doraIndicators.empty());
    EXPECT_EQ(kNoTile, hand.winningTile);
    ASSERT_EQ(1u, capture.Messages().size());
    EXPECT_NE(std::string::npos, capture.Messages()[0].find("CQuestionHand::LoadProblemRecord"));
}

void SetMeld(Record& r, std::array<std::uint8_t, 4> tiles, int source) {
    // Make room: the last three concealed tiles (the Easts) leave the hand.
    std::fill(r.begin() + PR_CONCEALED + 11, r.begin() + PR_CONCEALED + 16, 0xFF);
    std::copy(tiles.begin(), tiles.end(), r.begin() + PR_MELDS);
    r[PR_MELD_SOURCES] = static_cast<std::uint8_t>(source);
}

// clang-format off
const RefusedRow REFUSED[] = {
    {"noConcealedTiles", [](Record& r) { std::fill(r.begin() + 2, r.begin() + 18, 0xFF); }, PROBLEM_BAD_WINNING_TILE},
    {"flowerAmongConcealed", [](Record& r) { r[PR_CONCEALED + 13] = 34; }, PROBLEM_BAD_TILE},
    {"kindAbove37", [](Record& r) { r[PR_CONCEALED + 13] = 0x3F; }, PROBLEM_BAD_TILE},
    {"winningTileAbsent", [](Record& r) { r[PR_WINNING_TILE] = 0x42; }, PROBLEM_BAD_WINNING_TILE},
    {"winningTileNone", [](Record& r) { r[PR_WINNING_TILE] = 0xFF; }, PROBLEM_BAD_WINNING_TILE},
    {"riichiMinusOne", [](Record& r) { r[PR_RIICHI] = 0xFF; }, PROBLEM_BAD_RIICHI},
    {"riichiThree", [](Record& r) { r[PR_RIICHI] = 3; }, PROBLEM_BAD_RIICHI},
    {"roundWindWhite", [](Record& r) { r[PR_ROUND_WIND] = 31; }, PROBLEM_BAD_WIND},
    {"seatWindNine", [](Record& r) { r[PR_SEAT_WIND] = 26; }, PROBLEM_BAD_WIND},
    {"doraIndicatorFlower", [](Record& r) { r[PR_DORA + 2] = 36; }, PROBLEM_BAD_INDICATOR},
    {"uraIndicatorKind50", [](Record& r) { r[PR_URA_DORA + 4] = 50; }, PROBLEM_BAD_INDICATOR},
    {"declaredPair", [](Record& r) { SetMeld(r, {27, 91, 0xFF, 0xFF}, 1); }, PROBLEM_BAD_MELD},
    {"ownTripletDeclared", [](Record& r) { SetMeld(r, {27, 91, 155, 0xFF}, 0); }, PROBLEM_BAD_MELD},
    {"gappedRun", [](Record& r) { SetMeld(r, {18, 19, 21, 0xFF}, 3); }, PROBLEM_BAD_MELD},
    {"runAcrossSuits", [](Record& r) { SetMeld(r, {7, 8, 9, 0xFF}, 3); }, PROBLEM_BAD_MELD},
    {"runOfWinds", [](Record& r) { SetMeld(r, {27, 28, 29, 0xFF}, 3); }, PROBLEM_BAD_MELD},
    {"mixedQuad", [](Record& r) { SetMeld(r, {27, 91, 155, 28}, 1); }, PROBLEM_BAD_MELD},
    {"sameTileTwice", [](Record& r) { r[PR_CONCEALED + 4] = 0x00; r[PR_WINNING_TILE] = 0x00; }, PROBLEM_BAD_TILE_COUNT},
    {"fiveOfAKind", [](Record& r) { SetMeld(r, {27, 91, 155, 219}, 1); r[PR_CONCEALED + 11] = 27 + 64 * 0; }, PROBLEM_BAD_TILE_COUNT},  // a fifth East among the concealed tiles
    {"thirteenTiles", [](Record& r) { r[PR_CONCEALED + 13] = 0xFF; }, PROBLEM_BAD_TILE_COUNT},
    {"fifteenTiles", [](Record& r) { r[PR_CONCEALED + 14] = 30; }, PROBLEM_BAD_TILE_COUNT},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Records, RefusedRecords, testing::ValuesIn(REFUSED),
                         [](const auto& info) { return std::string(info.param.name); });

// The decoded hand goes to the evaluation as it is: 一二三 六六 ④⑤⑥ (the red ⑤) 789 East
// East East, dealer, East round, ron on 三 (edge wait). Double East 2 han and the red five
// 1; fu 20 + 10 concealed ron + 8 concealed honour triplet + 2 edge wait = 40: 3 han 40 fu,
// the dealer's ron 7700.
TEST(QuestionHandTest, DecodedHandEvaluatesToItsScoreWorkedOutByHand) {
    CQuestionHand hand;
    ASSERT_EQ(PROBLEM_OK, hand.LoadProblemRecord(BaseRecord().data()));
    CHandResult result;
    ASSERT_EQ(0, hand.Evaluate(result));
    EXPECT_EQ(40, result.fu);
    EXPECT_EQ(3, result.han);
    EXPECT_EQ(1, result.aka);
    EXPECT_EQ(7700, 100 * PaymentForScoreId(result.scalias, result.i_tsm, result.i_oya));
}

// A problem file of `count` records, `good` (the base record) where `usable` says, zeros
// elsewhere.
std::vector<std::uint8_t> ProblemFile(int count, const std::function<bool(int)>& usable,
                                      const Record& good = BaseRecord()) {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(count) * PROBLEM_RECORD_SIZE, 0);
    for (int i = 0; i < count; ++i) {
        if (usable(i)) std::copy(good.begin(), good.end(), bytes.begin() + i * PROBLEM_RECORD_SIZE);
    }
    return bytes;
}

// The base record with its indicators from `dora` and `ura` on (0xFF elsewhere).
Record WithIndicators(std::vector<std::uint8_t> dora, std::vector<std::uint8_t> ura) {
    Record r = BaseRecord();
    std::fill_n(r.begin() + PR_DORA, 2 * PR_INDICATOR_PLACES, 0xFF);
    std::copy(dora.begin(), dora.end(), r.begin() + PR_DORA);
    std::copy(ura.begin(), ura.end(), r.begin() + PR_URA_DORA);
    return r;
}

TEST(ProblemFileTest, AFileIsDamagedWhenTooLargeTooShortOrShortOfUsableHands) {
    const int first = PROBLEM_FIRST_POOL_SIZE;
    const auto all = [](int) { return true; };
    // clang-format off
    struct Row { const char* what; int records; std::function<bool(int)> usable; Record record; int status; int usableFirst; int usableSecond; };
    const Row rows[] = {
        // A fixed bug: 49,555 zero records started, and question 1 had no hand.
        {"zero records",                first + 1,  [](int) { return false; },                          BaseRecord(), PROBLEM_FILE_TOO_FEW,   0,     0},
        {"all usable",                  first + 40, all,                                                BaseRecord(), PROBLEM_FILE_OK,        first, 40},
        {"one pool record short",       first + 40, [](int i) { return i >= first - 9; },               BaseRecord(), PROBLEM_FILE_TOO_FEW,   9,     40},
        {"second pool one short",       first + 40, [=](int i) { return i < first + 4; },               BaseRecord(), PROBLEM_FILE_TOO_FEW,   first, 4},
        {"just enough in both pools",   first + 40, [=](int i) { return i % 4999 == 7 || i >= first + 35; }, BaseRecord(), PROBLEM_FILE_OK, 10, 5},
        {"usable only at the pools' ends", first + 40, [=](int i) { return (i >= first - 10 && i < first) || i >= first + 35; }, BaseRecord(), PROBLEM_FILE_OK, 10, 5},
        {"no second pool",              first,      all,                                                BaseRecord(), PROBLEM_FILE_TOO_SHORT, 0,     0},
        // Records that decode but whose wall cannot show them were counted at start, and the
        // test found no hand in play.
        {"no dora indicator",           first + 40, all, WithIndicators({}, {30}),                    PROBLEM_FILE_TOO_FEW, 0, 0},
        {"no ura indicator",            first + 40, all, WithIndicators({33}, {}),                    PROBLEM_FILE_TOO_FEW, 0, 0},
        {"an ura indicator short",      first + 40, all, WithIndicators({33, 4}, {30}),               PROBLEM_FILE_TOO_FEW, 0, 0},
        {"an ura indicator under each", first + 40, all, WithIndicators({33, 4}, {30, 5}),            PROBLEM_FILE_OK, first, 40},
    };
    // clang-format on
    ScratchFolder folder;
    for (const Row& row : rows) {
        folder.Put("qzs.dat", ProblemFile(row.records, row.usable, row.record));
        const std::string path = (folder.Native() / "qzs.dat").string();
        CProblemFile file;
        EXPECT_EQ(file.Survey(path), row.status) << row.what;
        EXPECT_EQ(file.GetUsableCount(0), row.usableFirst) << row.what;
        EXPECT_EQ(file.GetUsableCount(1), row.usableSecond) << row.what;
        // The start-up check reads until each pool gives a test's questions; a file that does
        // not serve is told with the whole survey's counts.
        CProblemFile start;
        EXPECT_EQ(start.CheckServes(path), row.status) << row.what;
        const bool serves = row.status == PROBLEM_FILE_OK;
        EXPECT_EQ(start.GetUsableCount(0), serves ? kFirstPoolQuestions : row.usableFirst)
            << row.what;
        EXPECT_EQ(start.GetUsableCount(1), serves ? kSecondPoolQuestions : row.usableSecond)
            << row.what;
    }
}

TEST(ProblemFileTest, ASparseFileBeyondTheLargestIsRefusedBeforeItIsRead) {
    // A fixed bug: a 100 GB sparse file was taken, and questions had no hand or repeated one.
    // clang-format off
    struct Row { std::uintmax_t bytes; int status; };
    const Row rows[] = {
        {std::uintmax_t{100} * 1000 * 1000 * 1000, PROBLEM_FILE_TOO_LARGE},
        {std::uintmax_t{PROBLEM_LARGEST_FILE} + 1,  PROBLEM_FILE_TOO_LARGE},
        // The largest is read whole: its zero records make no question.
        {std::uintmax_t{PROBLEM_LARGEST_FILE},      PROBLEM_FILE_TOO_FEW},
    };
    // clang-format on
    ScratchFolder folder;
    const std::filesystem::path path = folder.Native() / "qzs.dat";
    for (const Row& row : rows) {
        folder.Put("qzs.dat", ProblemFile(PROBLEM_MIN_RECORDS, [](int) { return true; }));
        std::filesystem::resize_file(path, row.bytes);
        CProblemFile file;
        EXPECT_EQ(file.Survey(path.string()), row.status) << row.bytes;
        EXPECT_EQ(file.GetFileSize(), static_cast<std::int64_t>(row.bytes));
        EXPECT_EQ(file.GetRecordCount(),
                  row.status == PROBLEM_FILE_TOO_LARGE ? 0 : PROBLEM_MAX_RECORDS);
    }
    CProblemFile missing;
    int error = 0;
    EXPECT_EQ(missing.Survey((folder.Native() / "none.dat").string(), &error),
              PROBLEM_FILE_UNREADABLE);
    EXPECT_EQ(error, ENOENT);
}

TEST(ProblemFileTest, FindUsableSkipsRefusedAndAskedRecordsWithinThePool) {
    const int first = PROBLEM_FIRST_POOL_SIZE;
    const std::vector<int> good = {3,         70,        71,        200,        first - 1,
                                   first + 2, first + 3, first + 9, first + 10, first + 11};
    ScratchFolder folder;
    folder.Put("qzs.dat", ProblemFile(first + 12, [&](int i) {
                   return std::find(good.begin(), good.end(), i) != good.end() ||
                          (i > 300 && i < 306);
               }));
    CProblemFile file;
    ASSERT_EQ(file.Survey((folder.Native() / "qzs.dat").string()), PROBLEM_FILE_OK);
    // clang-format off
    struct Row { int index; std::vector<int> avoid; int found; };
    const Row rows[] = {
        {3,         {},          3},
        {4,         {},          70},          // a run of refused records, across whole words
        {70,        {70},        71},
        {206,       {},          301},
        {306,       {},          first - 1},   // to the pool's last record
        {first - 1, {first - 1}, 3},           // round to the pool's start, not into the next pool
        {first,     {},          first + 2},
        {first + 11, {first + 11}, first + 2}, // round within the second pool
        {first + 4, {first + 9, first + 10, first + 11, first + 2}, first + 3},
        {first + 12, {},         -1},          // beyond the file
        {-1,        {},          -1},
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_EQ(file.FindUsable(row.index, row.avoid), row.found) << row.index;
    }
    file.MarkRefused(first + 2);
    file.MarkRefused(first + 3);
    EXPECT_EQ(file.GetUsableCount(1), 3);
    EXPECT_EQ(file.FindUsable(first, {first + 9, first + 10, first + 11}), -1);
}

TEST(ProblemFileTest, FindUsableWrapsRoundAPoolWhoseLastWordHoldsNoUsableRecord) {
    // A word of 64 records passed in one step must lie within the pool: the first pool's last
    // word reaches into the second, and the second's into nothing. Passing such a word whole
    // went round the pool's end and on past the usable records at its start.
    const int first = PROBLEM_FIRST_POOL_SIZE;
    const int records = first + 200;  // the last word is records first + 174 .. first + 237
    // clang-format off
    struct Row { const char* what; std::vector<int> usable; int index; int found; };
    const Row rows[] = {
        {"first pool",  {3, 70, first + 100},            first - 54,  3},
        {"second pool", {3, 70, first + 2, first + 100}, first + 146, first + 2},
    };
    // clang-format on
    ScratchFolder folder;
    for (const Row& row : rows) {
        folder.Put("qzs.dat", ProblemFile(records, [&](int i) {
                       return std::find(row.usable.begin(), row.usable.end(), i) !=
                              row.usable.end();
                   }));
        CProblemFile file;
        ASSERT_EQ(file.Survey((folder.Native() / "qzs.dat").string()), PROBLEM_FILE_TOO_FEW)
            << row.what;
        EXPECT_EQ(file.FindUsable(row.index, {}), row.found) << row.what;
    }
}

// The problem file at `path` as if it was put in place an hour ago.
void Settle(const std::filesystem::path& path) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(ProblemFileTest, AFileUnchangedSinceItsSurveyIsNotReadAgainAndAChangedOneIs) {
    const int first = PROBLEM_FIRST_POOL_SIZE;
    ScratchFolder folder;
    const std::filesystem::path native = folder.Native() / "qzs.dat";
    const std::string path = native.string();
    const auto all = [](int) { return true; };
    folder.Put("qzs.dat", ProblemFile(first + 40, all));
    Settle(native);
    CProblemFile surveyed;
    ASSERT_EQ(surveyed.Survey(path), PROBLEM_FILE_OK);
    // BeginSurvey gives the status at once when the survey is taken, else it reads on.
    CProblemFile again;
    EXPECT_EQ(again.BeginSurvey(path), PROBLEM_FILE_OK) << "unchanged";
    EXPECT_EQ(again.GetUsableCount(1), 40);
    EXPECT_TRUE(again.IsUsable(first + 39));
    // clang-format off
    struct Row { const char* what; std::function<void()> change; int status; };
    const Row rows[] = {
        {"written again, same size", [&] { folder.Put("qzs.dat", ProblemFile(first + 40, [](int i) { return i < 10; })); }, PROBLEM_FILE_TOO_FEW},
        {"replaced by another file", [&] {
             folder.Put("new.dat", ProblemFile(first + 40, all));
             std::filesystem::rename(folder.Native() / "new.dat", native); }, PROBLEM_FILE_OK},
        {"grown",                    [&] { folder.Put("qzs.dat", ProblemFile(first + 41, all)); }, PROBLEM_FILE_OK},
    };
    // clang-format on
    for (const Row& row : rows) {
        row.change();
        CProblemFile changed;
        EXPECT_EQ(changed.BeginSurvey(path), PROBLEM_FILE_SURVEYING) << row.what;
        EXPECT_EQ(changed.Survey(path), row.status) << row.what;
        // Just written: it may be written again within the file system's tick, unseen, so
        // this survey is not kept either.
        CProblemFile fresh;
        EXPECT_EQ(fresh.BeginSurvey(path), PROBLEM_FILE_SURVEYING) << row.what;
        Settle(native);
        ASSERT_EQ(fresh.Survey(path), row.status) << row.what;
        CProblemFile kept;
        EXPECT_EQ(kept.BeginSurvey(path), row.status) << row.what << ", settled";
    }
    // A record found changed after the survey tells that the file changed, whatever its stamp.
    CProblemFile picked;
    ASSERT_EQ(picked.BeginSurvey(path), PROBLEM_FILE_OK);
    picked.MarkRefused(first + 3);
    EXPECT_FALSE(picked.IsUsable(first + 3));
    CProblemFile afterRefusal;
    EXPECT_EQ(afterRefusal.BeginSurvey(path), PROBLEM_FILE_SURVEYING);
}

TEST(ProblemFileTest, TheLargestFileIsSurveyedInPiecesOfBoundedTimeThatAgreeWithTheWholeSurvey) {
    ScratchFolder folder;
    const std::filesystem::path native = folder.Native() / "qzs.dat";
    const std::string path = native.string();
    // Usable records where the chunks of a piece meet, and at the file's end.
    const int seam = CProblemFile::kSurveyChunk;
    const std::vector<int> usable = {0,
                                     9,
                                     seam - 1,
                                     seam,
                                     2 * seam - 1,
                                     2 * seam,
                                     16 * seam - 1,
                                     16 * seam,
                                     5 * seam + 7,
                                     PROBLEM_MAX_RECORDS - 2,
                                     PROBLEM_MAX_RECORDS - 1};
    folder.Put("qzs.dat", ProblemFile(PROBLEM_MAX_RECORDS, [&](int i) {
                   return std::find(usable.begin(), usable.end(), i) != usable.end();
               }));
    CProblemFile whole;
    ASSERT_EQ(whole.Survey(path), PROBLEM_FILE_TOO_FEW);
    constexpr int kChunks = PROBLEM_MAX_RECORDS / CProblemFile::kSurveyChunk;
    // A fixed fault: a piece was a count of records (65,536), however long the machine took to
    // read them; on a slow or loaded one a piece took a frame and more. A piece ends at the
    // first chunk that ends its time, and reads a chunk at least.
    // clang-format off
    struct Row { const char* what; uint32_t stepMs; int pieces; };
    const Row rows[] = {
        {"each chunk takes the piece's time: a chunk a piece", CProblemFile::kSurveyPieceMs, kChunks},
        {"a reading of the clock takes longer still",          5 * CProblemFile::kSurveyPieceMs, kChunks},
        {"a chunk takes 1 ms: as many chunks as the time",     1, kChunks / static_cast<int>(CProblemFile::kSurveyPieceMs)},
        {"the time does not pass: one piece reads it all",     0, 1},
    };
    // clang-format on
    // As if written just now, at a time of its own: no survey kept of the file as it stood
    // before is taken (a slow run passes the two seconds after which a survey is kept).
    const auto rewritten = [&] {
        std::filesystem::last_write_time(native, std::filesystem::file_time_type::clock::now());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rewritten();
        // Moves at each reading: the reading as a piece begins, and one after each chunk.
        SteppingClock clock(1000, row.stepMs);
        InstalledClock installed(clock);
        CProblemFile pieces;
        int status = pieces.BeginSurvey(path);
        int count = 0;
        // Bounded: a survey that never ended fails the count below instead of hanging.
        while (status == PROBLEM_FILE_SURVEYING && count <= kChunks) {
            status = pieces.ContinueSurvey();
            ++count;
        }
        EXPECT_EQ(status, PROBLEM_FILE_TOO_FEW);
        EXPECT_EQ(count, row.pieces);
        EXPECT_EQ(pieces.ContinueSurvey(), PROBLEM_FILE_TOO_FEW) << "a survey that ended stays so";
        for (int i = 0; i < PROBLEM_MAX_RECORDS; ++i) {
            const bool expected = std::find(usable.begin(), usable.end(), i) != usable.end();
            ASSERT_EQ(pieces.IsUsable(i), expected) << i;
            ASSERT_EQ(whole.IsUsable(i), expected) << i;
        }
        EXPECT_EQ(pieces.GetUsableCount(0), 7);
        EXPECT_EQ(pieces.GetUsableCount(1), 4);
    }
    // A file cut short between two pieces fails the survey, as a failed read does.
    rewritten();
    SteppingClock clock(1000, CProblemFile::kSurveyPieceMs);
    InstalledClock installed(clock);
    CProblemFile cut;
    ASSERT_EQ(cut.BeginSurvey(path), PROBLEM_FILE_SURVEYING);
    ASSERT_EQ(cut.ContinueSurvey(), PROBLEM_FILE_SURVEYING);
    std::filesystem::resize_file(native, std::uintmax_t{PROBLEM_RECORD_SIZE} * seam * 3 / 2);
    int error = 0;
    EXPECT_EQ(cut.ContinueSurvey(&error), PROBLEM_FILE_UNREADABLE);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(cut.GetRecordCount(), 0);
    EXPECT_FALSE(cut.IsUsable(0));
}

}  // namespace
