/*
 * Builds the welcome screen and the main menu from buttons in a button group, and polls the
 * group's pressed index on each Update. On the welcome screen, button 0 moves the phase to 2 and
 * the next Update sets done, while button 1 opens the shell link and clears the press so it can be
 * used again. The main menu gives a button, a dark box and a description label only to rows of
 * kEntries with hasButton, and requests the scene of the row that is pressed.
 */
#include "screens/drill/MenuScreens.h"

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/GameApp.h"
#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillCommon.h"

namespace {

// Image set of the welcome buttons; kContinueIndex and kLinkIndex pick the two images within it.
constexpr int kButtonSet = 34;
constexpr int kContinueIndex = 17;
constexpr int kLinkIndex = 18;
constexpr int kBannerSet = 3;
constexpr int kMenuX = 421;
constexpr int kMenuTop = 240;
constexpr int kMenuPitch = 70;
constexpr int kBoxLayer = 999;
constexpr int kLabelLayer = 1010;
constexpr int kTitleLayer = 1000;

// One menu row, indexed by CMainMenuScreen::Entry: Update reads kEntries[pressed].scene, so the
// table's order has to match that enum.
struct EntryRow {
    const char* label;
    int style;
    bool hasButton;
    const char* description;
    int scene;
};

// clang-format off
const EntryRow kEntries[CMainMenuScreen::ENTRY_COUNT] = {
    {"試験開始", 1, true, "<l0><s20><g>試験を始める\n", TEST},
    {"練習開始", 2, false, "", DRILL},
    {"符計算機", 2, false, "", FU_CALCULATOR},
    {"成績閲覧", 1, true, "<l0><s20><g>これまでの成績を見る\n", RECORDS},
    {"設定", 1, true, "<l0><s20><g>オプションを設定する\n", OPTIONS},
    {"終了", 3, true, "<l0><s20><g>ゲームを終了する\n", QUIT},
    {"DEBUG", 2, false, "", SCENE_NONE},
};
// clang-format on

}  // namespace

CMenuIntroScreen::CMenuIntroScreen() {
    CopyToBackground(GetOwner(), 48, 0, 0);
    group = new CButtonGroup(2, true, true);
    // Button i takes places[i] and indexes[i] and is added to the group as i, which Update reads
    // as 0 for continue and 1 for the link.
    const ButtonPosition places[2] = {{100, 50}, {646, 645}};
    const int indexes[2] = {kContinueIndex, kLinkIndex};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = AttachTo(
            this, CButton::CButtonFromImages(places[i], kButtonSet, indexes[i], kNoKey, kNoKey,
                                             group->ClickedByte(i), group->HoverByte(i)));
        group->AddButton(buttons[i], i);
    }
    AttachTo(this, group);
}

void CMenuIntroScreen::Update() {
    if (phase == 0) {
        pressed = group->pressed;
        if (pressed == 0) {
            phase = 2;
        } else if (pressed == 1) {
            OpenWithShell(Shell().cpLink);
            // Clearing both press values keeps the link from reopening on every following frame.
            pressed = -1;
            group->pressed = -1;
        }
    } else if (phase == 2) {
        done = 1;
    }
}

CMainMenuScreen::CMainMenuScreen() {
    CGameApp* app = GetOwner();
    CopyToBackground(app, 4, 1, 0);
    group = new CButtonGroup(ENTRY_COUNT, true, false);
    const ButtonSize size{220, 64};
    // Skipped rows do not advance y, so the four buttons land at 240, 310, 380 and 450.
    int y = kMenuTop;
    for (int entry = 0; entry < ENTRY_COUNT; ++entry) {
        const EntryRow& row = kEntries[entry];
        if (!row.hasButton) continue;
        buttons[entry] =
            AttachTo(this, new CButton({kMenuX, y}, SjisText(row.label), DIK_RETURN, kNoKey,
                                       group->ClickedByte(entry), group->HoverByte(entry), &size,
                                       22, row.style, 0, 0));
        // The group turns Enter into a press of the focused button.
        buttons[entry]->SetKeysEnabled(false);
        group->AddButton(buttons[entry], entry);
        // The box starts 2 above the button on layer 999, just under the title's 1000; the label
        // sits 15 below the button's top on 1010 plus labelLayerOffset.
        boxes[entry] = AttachTo(
            this, new CTextBoxWidget(121, y - 2, 515, 58, kBoxLayer, 0xFFFFFFFF, 0xE0000000));
        labels[entry] = AttachTo(this, new CTextLabel(128, y + 15, 196, SjisText(row.description),
                                                      kLabelLayer + labelLayerOffset));
        y += kMenuPitch;
    }
    AttachTo(this, group);
    AttachTo(this, new CHoverArea({122, 576}, kBannerSet, &linkClicked));
    AttachTo(this, new CTextLabel(320, 168, 600, SjisText("<l0><s36><g><b><#000000>メニュー</#>\n"),
                                  kTitleLayer));
    pressed = -1;
    group->pressed = -1;
}

void CMainMenuScreen::Update() {
    // While inactive is nonzero, neither presses nor the banner click are handled.
    if (inactive != 0) return;
    CGameApp* app = GetOwner();
    pressed = group->pressed;
    if (pressed == ENTRY_TEST) {
        // Seeding from the clock before the question set is reset gives each test a different
        // seed.
        platform::Srand(platform::NowMs());
        ResetQuestionSet(app->GetGameData()->questionSet);
        RequestScene(app, TEST);
    } else if (pressed == ENTRY_RECORDS || pressed == ENTRY_OPTIONS || pressed == ENTRY_QUIT) {
        RequestScene(app, kEntries[pressed].scene);
        group->pressed = -1;
    }
    // linkClicked is set by the hover area; clearing it first opens the link once per click.
    if (linkClicked != 0) {
        linkClicked = 0;
        OpenWithShell(Shell().cpLink);
    }
}
