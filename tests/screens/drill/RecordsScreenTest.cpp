// The records pages in the running program with statistics files at the largest figures a file
// may hold: every value stays clear of its label and inside its frame, the figures of a frame
// right-aligned whatever their size. Frame dumps go to $MJ_FRAME_DUMPS (or the scratch
// folder): records_max_<row>_<page>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "data/PlayStats.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/RecordsScreen.h"
#include "tests/app/AppHarness.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {


// The screen columns a label's letters cover in the last frame (blanks cover none).
Extent InkOf(AppHarness& app, const CTextLabel* label) {
    Extent ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const std::vector<AppHarness::Sprite> sprites = app.Sprites();
    for (const CMarkupLine& line : label->GetMarkup().GetLines()) {
        for (const CMarkupCell& cell : line.cells) {
            for (const CMarkupRun& run : cell.runs) {
                for (const AppHarness::Sprite& sprite : sprites) {
                    if (run.Plane() == nullptr || sprite.plane != run.Plane()) continue;
                    const Extent part = InkOf(sprite);
                    ink.left = std::min(ink.left, part.left);
                    ink.right = std::max(ink.right, part.right);
                }
            }
        }
    }
    return ink;
}

// The right end of a label's laid-out text in the last frame: where its runs were queued and
// how wide they were laid out (what a right-aligned column lines up, blanks included).
int LaidOutRight(AppHarness& app, const CTextLabel* label) {
    int right = INT_MIN;
    const std::vector<AppHarness::Sprite> sprites = app.Sprites();
    for (const CMarkupLine& line : label->GetMarkup().GetLines()) {
        for (const CMarkupCell& cell : line.cells) {
            for (const CMarkupRun& run : cell.runs) {
                for (const AppHarness::Sprite& sprite : sprites) {
                    if (run.Plane() != nullptr && sprite.plane == run.Plane()) {
                        right = std::max(right, sprite.x + run.width);
                    }
                }
            }
        }
    }
    return right;
}

struct Frame {
    int left;
    int right;  // exclusive
    // The end of the frame's figures: a figure shown smaller ends where the full-size ones do.
    int figuresRight = INT_MIN;
};

class RecordsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDrillScreens();
        app.Start();
    }
    void PutStatistics(const PlayStatsRecord& record) {
        ASSERT_TRUE(record.IsPlausible());
        std::vector<uint8_t> bytes(PlayStatsRecord::kSize);
        record.Encode(bytes.data());
        ScramblePlayStats(bytes.data(), PlayStatsRecord::kSize, kPlayStatsKey);
        app.Folder().Put(kPlayStatsFileName, bytes);
    }
    CRecordsLauncherScene* Records() {
        return dynamic_cast<CRecordsLauncherScene*>(app.Manager()->GetSceneTask());
    }
    bool ToTheRecords() {
        if (!ToTheMenu(app)) return false;
        app.Tap(DIK_DOWN);
        app.Tap(DIK_RETURN);
        if (!app.RunUntil([&] { return Records() != nullptr; }, 300)) return false;
        return app.RunFrames(2);
    }
    // Every value of the page shown clear of its label and inside the frame its label is in,
    // and the figures of a frame (the "--" of no figure aside) right-aligned in one column.
    void ExpectEveryValueInItsPlace(std::vector<Frame> frames) {
        const std::vector<CTextLabel*>& labels = Records()->screen->labels;
        ASSERT_FALSE(labels.empty());
        for (size_t i = 0; i + 1 < labels.size(); i += 2) {
            SCOPED_TRACE("row " + std::to_string(i / 2));
            const Extent label = InkOf(app, labels[i]);
            const Extent value = InkOf(app, labels[i + 1]);
            ASSERT_LT(label.left, label.right) << "the label is not drawn";
            ASSERT_LT(value.left, value.right) << "the value is not drawn";
            EXPECT_GT(value.left, label.right) << "the value runs into its label";
            Frame* frame = nullptr;
            for (Frame& f : frames) {
                if (label.left >= f.left && label.left < f.right) frame = &f;
            }
            ASSERT_NE(frame, nullptr);
            EXPECT_LE(value.right, frame->right) << "the value runs out of its frame";
            // A field counted narrower than its format put a figure shown smaller three digits
            // left of the full-size ones.
            if (labels[i + 1]->GetMarkup().GetText().find("--") != std::string::npos) continue;
            const int end = LaidOutRight(app, labels[i + 1]);
            if (frame->figuresRight == INT_MIN) frame->figuresRight = end;
            EXPECT_NEAR(end, frame->figuresRight, 1) << "out of its column's right alignment";
        }
    }

    AppHarness app;
};

PlayStatsRecord LongestTimes() {
    PlayStatsRecord record;
    record.playCount = INT32_MAX;
    record.answered = INT32_MAX;
    record.correct = 1;
    record.answerTimeMs = PlayStatsRecord::kLongestTotalMs;
    record.correctTimeMs = PlayStatsRecord::kLongestTotalMs;
    record.bestTimeMs = PlayStatsRecord::kLongestTotalMs;
    record.bestSetRate = 1.0f;
    record.bucket[0] = {1, 1};
    record.bucket[1] = {INT32_MAX - 1, 0};
    return record;
}

TEST_F(RecordsScreenTest, EveryFigureAFileMayHoldFitsItsPlaceOnBothPages) {
    // Each row: a file whose sets all earned one grade, the largest count there can be.
    // clang-format off
    struct Row { const char* what; int grade; bool allCorrect; };
    const Row rows[] = {
        {"menkyo_kaiden", 15, false},  // "2147483647回" was drawn over 免許皆伝
        {"shodan",        10, true},
        {"ikkyu",          9, false},
        {"jukkyu",         0, true},
    };
    // clang-format on
    const std::vector<Frame> gradeFrames = {{100, 388}, {428, 688}};
    const std::vector<Frame> figureFrames = {{80, 400}, {430, 700}};
    ASSERT_TRUE(ToTheRecords());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PlayStatsRecord record = LongestTimes();
        record.gradeCount[static_cast<size_t>(row.grade)] = INT32_MAX;
        if (row.allCorrect) record.correct = INT32_MAX;
        PutStatistics(record);
        // Each page reloads the file when it is built.
        app.Tap(DIK_RIGHT);
        app.RunFrames(2);
        ASSERT_EQ(Records()->page, 1);
        app.DumpFrame(std::string("records_max_") + row.what + "_2.png");
        ExpectEveryValueInItsPlace(figureFrames);
        app.Tap(DIK_LEFT);
        app.RunFrames(2);
        ASSERT_EQ(Records()->page, 0);
        app.DumpFrame(std::string("records_max_") + row.what + "_1.png");
        ExpectEveryValueInItsPlace(gradeFrames);
    }
}

}  // namespace
