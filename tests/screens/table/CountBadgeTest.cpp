/*
 * These tests drive counter labels and count badges under a bare root task, on a manual clock.
 * Each test attaches its widget to the root, advances the clock a second at a time and runs one
 * frame of task logic. It then checks the shown values, the flags the badge writes through the
 * pointers it was given, and whether the badge cleared its owner's slot. A badge that ends itself
 * stays a child of the root until the sweep removes killed tasks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Button.h"
#include "app/SjisText.h"
#include "app/TaskObject.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "platform/Clock.h"
#include "screens/table/CountBadge.h"

namespace {

// Keeps every blink value the label passes on, in order, so a test can read the latest one.
class RecordingSwitch : public CBlinkSwitch {
public:
    void SetBlink(uint8_t blink) override { calls.push_back(blink); }
    std::vector<int> calls;
};

// Badges and labels under a root task outside any application, on a clock the test moves.
class CountBadgeTest : public ::testing::Test {
protected:
    // The manual clock is installed before the root task is made, and cleared only after the root
    // is destroyed.
    void SetUp() override {
        platform::SetClock(&clock);
        root = new CTaskObject;
        CTaskRoot::Instance()->SetRootTask(root);
    }
    void TearDown() override {
        CTaskRoot::Destroy();
        platform::SetClock(nullptr);
    }
    void Frame() { RunTaskLogic(root); }
    void SweepKilled() { SweepKilledTasks(CTaskRoot::Get()); }

    // Starts at 5000 ms; the tests only move it forward.
    platform::ManualClock clock{5000};
    CTaskObject* root = nullptr;
};

TEST_F(CountBadgeTest, LabelTextsColoursAndSizes) {
    RecordingSwitch listener;
    auto* label = CTaskObject::AttachTo(root, new CCounterLabel(10, 20, 7, &listener));
    CFontSettings& font = label->GetPlane()->GetFont();
    // clang-format off
    struct Row { int value; const char* text; int size; uint32_t colour; int blink; };
    // Values above 99 show as two asterisks and negatives show as zero. From 3 the font grows to
    // 56 and turns blue, and it keeps size 56 after that, although 9 turns white again. Only 3
    // blinks in this sequence.
    const Row rows[] = {
        {7, "７", 40, 0xFFFFFF, 0},
        {42, "42", 40, 0xFFFFFF, 0},
        {150, "**", 40, 0xFFFFFF, 0},
        {3, "３", 56, 0x0000FF, 1},
        {0, "０", 56, 0x0000FF, 0},
        {-4, "０", 56, 0x0000FF, 0},
        {9, "９", 56, 0xFFFFFF, 0},  // once small, the size stays
    };
    // clang-format on
    for (const Row& row : rows) {
        // Each forced SetValue must flip layerToggle, so its value is taken first.
        const int toggle = label->layerToggle;
        label->SetValue(row.value, true);
        EXPECT_EQ(font.GetText(), SjisText(row.text)) << row.value;
        EXPECT_EQ(font.GetFontHeight(), row.size) << row.value;
        EXPECT_EQ(font.GetColor(), TextColorRef(row.colour)) << row.value;
        EXPECT_EQ(listener.calls.back(), row.blink) << row.value;
        EXPECT_NE(label->layerToggle, toggle) << row.value;
    }
    // The same value again without force changes nothing.
    const size_t calls = listener.calls.size();
    const int toggle = label->layerToggle;
    label->SetValue(9, false);
    EXPECT_EQ(listener.calls.size(), calls);
    EXPECT_EQ(label->layerToggle, toggle);
}

TEST_F(CountBadgeTest, ACountWithoutBankRunsDownThenRemovesItself) {
    bool timedOut = false;
    CCountBadge* slot = nullptr;
    // The badge gets the address of slot so that it can write null there when its count ends.
    slot = CTaskObject::AttachTo(
        root, new CCountBadge(10, &slot, 100, 200, &timedOut, false, nullptr, nullptr));
    ASSERT_NE(slot->mainLabel, nullptr);
    EXPECT_EQ(slot->mainLabel->GetValue(), 10);
    std::vector<int> shown;
    // The loop stops once the badge has nulled slot. That happens on the tenth second, so 0 is
    // never recorded.
    for (int second = 1; second <= 10 && slot != nullptr; ++second) {
        clock.Advance(1000);
        Frame();
        if (slot != nullptr) shown.push_back(slot->mainLabel->GetValue());
    }
    EXPECT_EQ(shown, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(slot, nullptr);
    // The badge has killed itself but stays under the root until this sweep.
    SweepKilled();
    EXPECT_EQ(root->GetChildCount(), 0u);
}

TEST_F(CountBadgeTest, TheBankRunsOnceTheMainCountIsOut) {
    bool timedOut = false;
    bool bankInUse = false;
    CCountBadge* slot = nullptr;
    auto* badge = CTaskObject::AttachTo(
        root, new CCountBadge(5, &slot, 100, 200, &timedOut, true, &bankInUse, nullptr));
    EXPECT_EQ(badge->mainLabel, nullptr);
    ASSERT_NE(badge->bankLabel, nullptr);
    // A main count of 2 with the bank: after two seconds the main label reaches 0, the bank of 5
    // takes over and bankInUse is set.
    badge->Start(2, true);
    clock.Advance(2000);
    Frame();
    EXPECT_TRUE(bankInUse);
    EXPECT_EQ(badge->mainLabel->GetValue(), 0);
    EXPECT_EQ(badge->bankLabel->GetValue(), 5);
    std::vector<int> bank;
    for (int i = 0; i < 5; ++i) {
        clock.Advance(1000);
        Frame();
        bank.push_back(badge->bankLabel->GetValue());
    }
    EXPECT_EQ(bank, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_FALSE(timedOut);
    // The emptied bank ends the count at the next update.
    Frame();
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(bankInUse);
    EXPECT_EQ(badge->mainLabel, nullptr);
    EXPECT_FALSE(badge->running);
    EXPECT_EQ(badge->bankStart, 0);
    // A count without the bank hides the bank label until the time is up.
    timedOut = false;
    badge->Start(1, false);
    EXPECT_FALSE(badge->bankLabel->IsAlive());
    clock.Advance(1000);
    Frame();
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(badge->bankLabel->IsAlive());
}

TEST_F(CountBadgeTest, TheOwnersFlagEndsTheCountAtOnce) {
    bool timedOut = false;
    CCountBadge* slot = nullptr;
    slot = CTaskObject::AttachTo(
        root, new CCountBadge(10, &slot, 0, 0, &timedOut, false, nullptr, nullptr));
    clock.Advance(1000);
    Frame();
    ASSERT_NE(slot, nullptr);
    // Setting the owner's flag from outside ends the badge at the next frame, though nine seconds
    // remain.
    timedOut = true;
    Frame();
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
