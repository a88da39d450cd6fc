/*
 * Runs the options scene: a title, a text plane showing the sound-effect volume, and four buttons
 * in a choice widget whose pressed index Update reads each frame. The volume starts from the
 * effect list's level when there is one, moves by one within 0..kMaxVolume, is written back to the
 * list and re-rendered into the plane, which Draw then centres between the two volume buttons.
 * Erasing asks for confirmation, deletes the statistics file through EraseStatistics and reports
 * the outcome in a message box.
 */
#include "screens/drill/OptionScene.h"

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/GameApp.h"
#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "data/PlayStats.h"
#include "draw/TextFastPlane.h"
#include "platform/Files.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/MessageBox.h"
#include "sound/SeList.h"

namespace {

constexpr int kVolumeY = 300;
constexpr int kVolumeLayer = 505;
constexpr char kEraseCaption[] = "成績消去";

// The values match the rows of kChoices and the index each button gets in the choice widget.
enum Choice : int { CHOICE_QUIETER = 0, CHOICE_LOUDER = 1, CHOICE_ERASE = 2, CHOICE_MENU = 3 };

struct ChoiceRow {
    const char* label;
    ButtonPosition position;
    ButtonSize size;
    int style;
    int key;
};

// clang-format off
const ChoiceRow kChoices[4] = {
    {"音量を下げる(←)", {80, 300}, {224, 48}, 1, DIK_LEFT},
    {"音量を上げる(→)", {468, 300}, {224, 48}, 1, DIK_RIGHT},
    {"成績をクリアする", {240, 420}, {288, 48}, 1, kNoKey},
    {"メニューに戻る(ESC)", {240, 540}, {288, 48}, 3, DIK_ESCAPE},
};
// clang-format on

}  // namespace

// A failed removal still counts as erased when no file exists afterwards, as when none was ever
// written; the session is reset in both cases.
bool EraseStatistics(CPlayStats& stats) {
    const std::string& path = stats.FilePath();
    const bool erased = platform::RemoveFile(path) || !platform::FileExists(path);
    stats.ResetSession();
    return erased;
}

COptionScene::COptionScene() {
    CGameApp* app = GetOwner();
    AttachTo(this, new CTextLabel(320, 168, 600,
                                  SjisText("<l0><s36><g><b><#000000>オプション設定</#>\n"), 1000));
    // Without an effect list the level keeps its default of kMaxVolume.
    if (CSeList* list = EffectList(app)) volumeLevel = list->volumeLevel;
    volumePlane = std::make_unique<CTextFastPlane>();
    // The font is set up before ShowVolume renders with it.
    CFontSettings& font = volumePlane->GetFont();
    font.SetSize(36);
    font.SetColor(0);
    font.SetShadowColor(0);
    font.SetShadowOffset(0, 0);
    font.SetFontName(SjisText("ＭＳ ゴシック"));
    font.SetWeight(FW_BOLD);
    ShowVolume();
    choice = new CChoiceWidget(4);
    for (int i = 0; i < 4; ++i) {
        const ChoiceRow& row = kChoices[i];
        CButton* button =
            AttachTo(this, new CButton(row.position, SjisText(row.label), row.key, kNoKey,
                                       choice->ClickedByte(i), choice->HoverByte(i), &row.size, 24,
                                       row.style, 0, 0));
        choice->AddButton(button, i);
    }
    AttachTo(this, choice);
}

COptionScene::~COptionScene() = default;

void COptionScene::ShowVolume() {
    // The plane is released and re-rendered with the new text, then measured; Draw centres it
    // using volumeWidth.
    volumePlane->Release();
    volumePlane->GetFont().SetTextF("%s %d", SjisText("音量").c_str(), volumeLevel);
    volumePlane->UpdateTextARGB();
    volumePlane->GetSize(volumeWidth, volumeHeight);
}

void COptionScene::EraseRecords() {
    const std::string question = "今までの全ての成績が消去されます。\nよろしいですか？";
    // Answering no leaves the records untouched.
    if (!platform::AskYesNo(kEraseCaption, question)) return;
    const bool erased = EraseStatistics(GetOwner()->GetGameData()->playStats);
    platform::ShowMessageBox(kEraseCaption,
                             erased ? "消去しました。" : "成績を消去できませんでした。",
                             erased ? platform::MESSAGE_BOX_PLAIN : platform::MESSAGE_BOX_WARNING);
}

void COptionScene::Update() {
    pressed = choice->pressed;
    switch (pressed) {
        case CHOICE_QUIETER:
        case CHOICE_LOUDER:
            volumeLevel += pressed == CHOICE_QUIETER ? -1 : 1;
            // Clamped to 0..kMaxVolume: at 9, louder gives 10 and is held at 9; at 0, quieter
            // gives -1 and is held at 0.
            volumeLevel = volumeLevel < 0 ? 0 : volumeLevel > kMaxVolume ? kMaxVolume : volumeLevel;
            if (CSeList* list = EffectList(GetOwner())) list->volumeLevel = volumeLevel;
            ShowVolume();
            // Each change switches the plane's layer between 505 and 506.
            layerToggle ^= 1;
            // Clearing the press keeps the next frame from applying the same press again.
            choice->pressed = -1;
            break;
        case CHOICE_ERASE:
            choice->pressed = -1;
            EraseRecords();
            break;
        case CHOICE_MENU:
            RequestScene(GetOwner(), MENU);
            break;
        default:
            break;
    }
}

void COptionScene::Draw() {
    // Centred in the room between the two volume buttons that the focus arrow of the right one
    // leaves free: centred on the table, it ran into that arrow.
    const ChoiceRow& quieter = kChoices[CHOICE_QUIETER];
    // With the quieter button at x 80 and 224 wide, roomLeft is 304, and the plane's left edge is
    // (304 + roomRight - volumeWidth) / 2.
    const int roomLeft = quieter.position.x + quieter.size.width;
    const int roomRight = kChoices[CHOICE_LOUDER].position.x - kFocusArrowLeft;
    GetOwner()->GetSpriteRenderer().AddRotatedSprite(volumePlane.get(),
                                                     (roomLeft + roomRight - volumeWidth) / 2,
                                                     kVolumeY, 0, kVolumeLayer + layerToggle, 1);
}
