// The question's clock and answer display through the running program, headless: what a
// waiting question recomposes each frame, and the pictures its clock shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "app/SceneManager.h"
#include "app/SharedPictures.h"
#include "app/SpareBuilder.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/ParamTable.h"
#include "data/QuestionHand.h"
#include "draw/TextFastPlane.h"
#include "platform/text/TextRaster.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/QuestionPanels.h"
#include "screens/drill/TableScene.h"
#include "tests/app/AppHarness.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

constexpr int kClockLayer = 43;
constexpr int kSecondsX = 825;
constexpr int kHundredthsX = 940;
constexpr int kAnswerX = 434;
constexpr int kAnswerLayer = 41;
constexpr int kCentreLayer = 2;
constexpr int kRulesX = 128;
constexpr int kIntroLayer = 505;
// How long a test lets the spare builder work, standing for the time a player spends reading.
constexpr int kBuildWaitMs = 60000;

// A text rasteriser that counts the lines it draws, for every thread, and draws nothing.
class CountingRaster : public platform::TextRaster {
public:
    std::unique_ptr<platform::TextFont> CreateFont(const platform::FontRequest& request) override {
        return std::make_unique<Font>(request.height, m_lines);
    }
    int Lines() const { return m_lines.load(); }

private:
    class Font : public platform::TextFont {
    public:
        Font(int height, std::atomic<int>& lines) : m_height(height), m_lines(lines) {}
        void Measure(std::string_view line, int& width, int& height) override {
            width = static_cast<int>(line.size()) * m_height / 2;
            height = m_height;
        }
        void Draw(const platform::PixelTarget&, int, int, std::string_view, uint32_t,
                  const uint32_t*) override {
            ++m_lines;
        }

    private:
        int m_height;
        std::atomic<int>& m_lines;
    };

    std::atomic<int> m_lines{0};
};

class QuestionPanelsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDrillScreens(); }

    CTableScene* Questions() { return dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask()); }
    bool WaitState(int state, int frames = 400) {
        return app.RunUntil([&] { return Questions() != nullptr && Questions()->state == state; },
                            frames);
    }
    // The rules page, then Enter; true once the first question waits for its answer.
    bool ToTheFirstQuestion() {
        app.Start();
        if (!ToTheRules(app)) return false;
        app.Tap(DIK_RETURN);
        return WaitState(QS_ENTER_ANSWER);
    }
    // The text sprite of the layer whose left edge is at x; null when none is drawn.
    CTextFastPlane* TextAt(int x, int layer) {
        for (const AppHarness::Sprite& sprite : app.Sprites()) {
            if (sprite.layer == layer && sprite.x == x) {
                return dynamic_cast<CTextFastPlane*>(sprite.plane);
            }
        }
        return nullptr;
    }
    // The screen box of what the renderer draws on the layer.
    RECT BoxOfLayer(int layer) {
        RECT box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (const CDrawItem& item : app.App().GetSpriteRenderer().GetItems()) {
            if (item.layer != layer) continue;
            box.left = std::min(box.left, item.bounds.left);
            box.top = std::min(box.top, item.bounds.top);
            box.right = std::max(box.right, item.bounds.right);
            box.bottom = std::max(box.bottom, item.bounds.bottom);
        }
        return box;
    }
    // The box as the renderer recomposes it: widened by its margins.
    static RECT Widened(RECT box) {
        box.left -= CDirtyRegion::kMargin;
        box.top -= CDirtyRegion::kMargin;
        box.right += CDirtyRegion::kMargin;
        box.bottom += CDirtyRegion::kMargin;
        return box;
    }
    // What the text renderer draws for the text, as a widget of the clock makes it.
    static std::vector<uint32_t> Rendered(const std::string& text, int fontSize) {
        CFontTextWidget::Options options;
        options.layer = kClockLayer;
        options.fontSize = fontSize;
        options.faceIndex = FACE_MINCHO;
        CFontTextWidget widget(text, 0, 0, options);
        return PlanePixels(*widget.GetPlane());
    }

    AppHarness app;
};

// The rules page's texts and the result window's score tables are the largest texts of a test:
// they are built while the title and the menu wait, so the frames that open the rules page and
// the window only show them. Each is found at the menu already, and the rules page shows what
// the text renderer draws for its text.
TEST_F(QuestionPanelsTest, TheRulesTextsAndScoreTablesAreBuiltBeforeTheRulesPageOpens) {
    CSharedPictures::Clear();
    app.Start();
    ASSERT_TRUE(ToTheMenu(app));
    // The seconds a player spends on the title and the menu.
    ASSERT_TRUE(app.App().GetSpareBuilder().WaitUntilBuilt(kBuildWaitMs));
    app.RunFrames(1);
    EXPECT_EQ(app.App().GetSpareWorkCount(), 0u) << "the title and the menu did all of it";
    const size_t atTheMenu = CSharedPictures::Count();
    // clang-format off
    struct Row { std::string text; int fontSize; int face; int lineHeight; };
    const Row rows[] = {
        {CParamTable::GetString("SCORE_TITLE"), 36, FACE_MINCHO, 0},
        {CParamTable::GetString("SCORE_RULE"), 20, FACE_P_MINCHO, 25},
        {CParamTable::GetStringIndexed("SCORE_TABLE", 0), 20, FACE_MINCHO, 24},
        {CParamTable::GetStringIndexed("SCORE_TABLE", 1), 20, FACE_MINCHO, 24},
        {CParamTable::GetStringIndexed("SCORE_TABLE", 2), 20, FACE_MINCHO, 24},
        {CParamTable::GetStringIndexed("SCORE_TABLE", 3), 20, FACE_MINCHO, 24},
    };
    // clang-format on
    for (const Row& row : rows) {
        ASSERT_FALSE(row.text.empty());
        PrepareSharedText(row.text, row.fontSize, row.face, row.lineHeight);
        EXPECT_EQ(CSharedPictures::Count(), atTheMenu)
            << row.text.substr(0, 24) << " was not built";
    }

    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_INTRO));
    app.RunFrames(2);
    CTextFastPlane* rules = TextAt(kRulesX, kIntroLayer);
    ASSERT_NE(rules, nullptr);
    CFontTextWidget::Options options;
    options.fontSize = 20;
    options.faceIndex = FACE_P_MINCHO;
    options.lineHeight = 25;
    CFontTextWidget widget(CParamTable::GetString("SCORE_RULE"), 0, 0, options);
    EXPECT_EQ(PlanePixels(*rules), PlanePixels(*widget.GetPlane()));
}

// The result window's pictures are found in the first frame of the wait for the hand to land
// and built by the spare builder beside the loop, not in a frame: they are all built while the
// loop stands between two frames. The window still shows them (its pixels are checked by the
// result window's tests).
TEST_F(QuestionPanelsTest, TheResultWindowsPicturesAreBuiltBesideTheLoopDuringTheWait) {
    CSharedPictures::Clear();
    app.Start();
    ASSERT_TRUE(ToTheRules(app));
    ASSERT_TRUE(app.App().GetSpareBuilder().WaitUntilBuilt(kBuildWaitMs));
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_WAIT_READY));
    ASSERT_EQ(app.App().GetSpareWorkCount(), 0u);
    // The builder is held until the frame has been looked at, so that what the frame queued
    // cannot be built (and leave the count) before it is counted.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    app.App().GetSpareBuilder().Queue([released] {
        released.wait_for(std::chrono::milliseconds(kBuildWaitMs));
        return CSpareBuilder::Take();
    });
    const size_t before = CSharedPictures::Count();
    app.RunFrames(1);
    const size_t waiting = app.App().GetSpareWorkCount();
    const size_t queued = CSharedPictures::Count();
    release.set_value();
    ASSERT_GT(waiting, 3u) << "the window's pictures wait to be built";
    EXPECT_EQ(queued, before) << "nothing built in the frame";
    ASSERT_TRUE(app.App().GetSpareBuilder().WaitUntilBuilt(kBuildWaitMs));
    EXPECT_EQ(app.App().GetSpareWorkCount(), 0u);
    EXPECT_GT(CSharedPictures::Count(), queued) << "built with the loop standing still";
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    app.Tap(DIK_1);
    app.RunFrames(1);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
}

// The frame that lays out the rules page renders no text and decodes no picture: its texts, its
// buttons' faces, the faces of the keypad's text buttons and the view plates' title were built
// beside the loop while the title and the menu waited, and its pictures decoded. (It rendered
// the label of every keypad button, the seventeen pictures of which show none, and the faces of
// its own buttons.)
TEST_F(QuestionPanelsTest, TheRulesPageOpensWithoutRenderingOrDecoding) {
    auto counting = std::make_unique<CountingRaster>();
    CountingRaster* raster = counting.get();
    platform::SetTextRaster(std::move(counting));
    CSharedPictures::Clear();
    app.Start();
    ASSERT_TRUE(ToTheMenu(app));
    ASSERT_TRUE(app.App().GetSpareBuilder().WaitUntilBuilt(kBuildWaitMs));
    app.RunFrames(1);
    ASSERT_EQ(app.App().GetSpareWorkCount(), 0u);
    const int lines = raster->Lines();
    const size_t pending = app.App().GetImageManager().GetPendingCount();
    const size_t shared = CSharedPictures::Count();
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_INTRO));
    EXPECT_EQ(raster->Lines(), lines) << "lines of text rendered";
    EXPECT_EQ(app.App().GetImageManager().GetPendingCount(), pending) << "pictures decoded";
    EXPECT_EQ(CSharedPictures::Count(), shared) << "pictures built";
    app.Finish();
    CSharedPictures::Clear();
    platform::SetTextRaster(nullptr);
}

// The problem file is surveyed in the rules page's first frame of waiting, not in the frame
// that lays out the first question; the next test surveys it again.
TEST_F(QuestionPanelsTest, TheProblemFileIsSurveyedWhileTheRulesPageWaits) {
    app.Start();
    ASSERT_TRUE(ToTheRules(app));
    CTableScene* scene = Questions();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->problemsSurveyed);
    EXPECT_EQ(scene->surveyStatus, PROBLEM_FILE_OK);
    EXPECT_GT(scene->problemFile.GetRecordCount(), 0);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    EXPECT_FALSE(scene->problemsSurveyed) << "the survey was used for this test";
    EXPECT_EQ(scene->problemList.size(), static_cast<size_t>(kQuestionsPerTest));
}

// The clock ticks every frame and, with the centre's blinking marker, is all that changes while
// the player thinks: each frame recomposes (and presents) those boxes alone. The answer display
// was rendered anew every frame, which recomposed its area every frame too; it is rendered
// again when the answer reads differently, and shows again on the next question after it was
// hidden.
TEST_F(QuestionPanelsTest, AWaitingQuestionRecomposesItsClockAndBlinkingMarkerAlone) {
    ASSERT_TRUE(ToTheFirstQuestion());
    app.RunFrames(10);
    // 45 frames: the seconds change once at least, the marker three times.
    for (int frame = 0; frame < 45; ++frame) {
        ASSERT_TRUE(app.RunFrames(1));
        const std::vector<RECT>& rects = app.App().GetSpriteRenderer().GetDirtyRegion().Rects();
        EXPECT_FALSE(rects.empty()) << "frame " << frame << ": the clock changed";
        const RECT boxes[] = {Widened(BoxOfLayer(kClockLayer)), Widened(BoxOfLayer(kCentreLayer))};
        for (const RECT& rect : rects) {
            const bool inside =
                std::any_of(std::begin(boxes), std::end(boxes), [&](const RECT& box) {
                    return rect.left >= box.left && rect.top >= box.top &&
                           rect.right <= box.right && rect.bottom <= box.bottom;
                });
            EXPECT_TRUE(inside) << "frame " << frame << ": " << rect.left << "," << rect.top << " "
                                << rect.right << "," << rect.bottom << " changed";
        }
    }
    CTextFastPlane* answer = TextAt(kAnswerX, kAnswerLayer);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetFont().GetText(), "       0");

    app.Tap(DIK_7);
    app.RunFrames(1);
    answer = TextAt(kAnswerX, kAnswerLayer);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetFont().GetText(), "       7") << "a typed digit shows";
    app.RunFrames(1);
    EXPECT_EQ(TextAt(kAnswerX, kAnswerLayer), answer) << "and stays the same picture";

    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
    EXPECT_EQ(TextAt(kAnswerX, kAnswerLayer), nullptr) << "hidden under the result";
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    app.RunFrames(1);
    answer = TextAt(kAnswerX, kAnswerLayer);
    ASSERT_NE(answer, nullptr) << "the second question shows the answer display again";
    EXPECT_EQ(answer->GetFont().GetText(), "       0");
}

// The clock's texts of a time, as the player reads them: the seconds with their dot kept in
// place by a margin of blanks, the hundredths with a last digit of 5 rounded down and a carry
// into the seconds, an hour or more as dashes.
TEST(AnswerTimeTest, TheClockReadsTheSecondsAndTheHundredths) {
    // clang-format off
    const struct { int32_t ms; const char* seconds; const char* hundredths; bool overAnHour; } rows[] = {
        {0, "    0.", "00", false},
        {12996, "   13.", "00", false},
        {1005, "    1.", "00", false},
        {1006, "    1.", "01", false},
        {9994, "    9.", "99", false},
        {99999, "  100.", "00", false},
        {123456, "  123.", "46", false},
        {1234567, " 1234.", "57", false},
        {3599994, " 3599.", "99", false},
        {3600000, "-- -- --", "", true},
        {-1, "-- -- --", "", true},
    };
    // clang-format on
    for (const auto& row : rows) {
        const AnswerTimeTexts texts = FormatAnswerTime(row.ms);
        EXPECT_EQ(texts.seconds, row.seconds) << row.ms;
        EXPECT_EQ(texts.hundredths, row.hundredths) << row.ms;
        EXPECT_EQ(texts.overAnHour, row.overAnHour) << row.ms;
    }
}

// The hundredths read one of a hundred texts, each rendered once per run and shared: every
// picture the clock shows is the text renderer's own for the time elapsed, pixel for pixel,
// also when a text comes round again and its picture is reused.
TEST_F(QuestionPanelsTest, TheClockShowsTheTextRenderersPicturesOfTheTime) {
    ASSERT_TRUE(ToTheFirstQuestion());
    std::map<std::string, std::vector<uint32_t>> references;
    std::map<std::string, CFastPlane*> hundredthsPlanes;
    int reused = 0;
    // 120 frames of 33 or 34 ms: four seconds, most hundredths twice or more.
    for (int frame = 0; frame < 120; ++frame) {
        ASSERT_TRUE(app.RunFrames(1));
        CTableScene* scene = Questions();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->state, QS_ENTER_ANSWER);
        const AnswerTimeTexts texts =
            FormatAnswerTime(static_cast<int32_t>(app.App().GetPlayClockMs() - scene->time));
        struct Shown {
            int x, fontSize;
            const std::string& text;
        };
        const Shown shown[] = {{kSecondsX, 40, texts.seconds},
                               {kHundredthsX, 30, texts.hundredths}};
        for (const Shown& part : shown) {
            CTextFastPlane* plane = TextAt(part.x, kClockLayer);
            ASSERT_NE(plane, nullptr) << "frame " << frame << " x " << part.x;
            EXPECT_EQ(plane->GetFont().GetText(), part.text) << "frame " << frame;
            const std::string key = part.text + "/" + std::to_string(part.fontSize);
            if (!references.count(key)) references[key] = Rendered(part.text, part.fontSize);
            EXPECT_EQ(PlanePixels(*plane), references[key])
                << "frame " << frame << " \"" << part.text << "\"";
        }
        CFastPlane* hundredths = TextAt(kHundredthsX, kClockLayer);
        const auto known = hundredthsPlanes.find(texts.hundredths);
        if (known == hundredthsPlanes.end()) {
            hundredthsPlanes[texts.hundredths] = hundredths;
        } else {
            EXPECT_EQ(known->second, hundredths) << "\"" << texts.hundredths << "\" again";
            ++reused;
        }
    }
    // Frames of 33, 33 and 34 ms step through thirty texts in turn.
    EXPECT_GE(hundredthsPlanes.size(), 30u);
    EXPECT_GT(reused, 60) << "texts came round again";
}

}  // namespace
