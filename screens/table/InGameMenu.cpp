/*
 * Builds one push button per shown entry, each bound to its own state and pressed slots plus the
 * shared dim and hover bytes. Update then acts on every entry pressed this frame: help opens the
 * page, quit requests the scene, and the option entries change state for the table screen to read.
 * The short menu ends at the quit entry, so it has only two buttons and the option cases cannot be
 * reached.
 */
#include "screens/table/InGameMenu.h"

#include <string>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "data/ParamTable.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kToggleSound = 104;
constexpr int kCycleHigh = 2;

struct EntryRow {
    int x;
    int y;
    int pictureBase;
    int key;
};
// clang-format off
constexpr EntryRow kEntries[CInGameMenu::kEntryCount] = {
    {814, 168, 0, DIK_F1},
    {814, 216, 4, kNoKey},
    {814, 312, 6, DIK_F5},
    {814, 360, 8, DIK_F7},
    {846, 432, 13, DIK_F8},
    {814, 472, 11, DIK_F9},
};
// clang-format on

}  // namespace

std::string HelpPageAddress() {
    return std::string(PRODUCT_SITE) + CParamTable::GetString("URL_S_HELP");
}

CInGameMenu::CInGameMenu(bool shortMenu) : lastEntry(shortMenu ? QUIT : OPTION_TOGGLE_2) {
    // The cycle entry starts at its high value. The second toggle starts from the game data's
    // option byte, and off when there is no owner.
    state[OPTION_CYCLE] = kCycleHigh;
    state[OPTION_TOGGLE_2] =
        GetOwner() != nullptr && GetOwner()->GetGameData()->optionByte != 0 ? 1 : 0;
    for (int entry = 0; entry <= lastEntry; ++entry) {
        const EntryRow& row = kEntries[entry];
        buttons[entry] =
            AttachTo(this, new CPushButton({row.x, row.y}, row.pictureBase, entry, 0, row.key,
                                           &state[entry], &pressed[entry], &dimAll, &hovered));
    }
}

void CInGameMenu::Update() {
    CGameApp* app = GetOwner();
    for (int entry = 0; entry <= lastEntry; ++entry) {
        if (pressed[entry] == 0) continue;
        switch (entry) {
            case HELP:
                OpenWithShell(HelpPageAddress());
                break;
            case QUIT:
                RequestScene(app, QUIT);
                break;
            case OPTION_TOGGLE:
                state[OPTION_TOGGLE] ^= 1;
                PlaySe(app, kToggleSound);
                break;
            case OPTION_CYCLE:
                // Cycles 1, 2, then back to 1; from 0, which the select entry leaves, it goes to
                // 1. Choosing it clears select, and choosing select zeroes it, so the two stay
                // exclusive.
                state[OPTION_CYCLE] =
                    state[OPTION_CYCLE] >= kCycleHigh ? 1 : state[OPTION_CYCLE] + 1;
                state[OPTION_SELECT] = 0;
                PlaySe(app, kToggleSound);
                break;
            case OPTION_SELECT:
                state[OPTION_SELECT] = 1;
                state[OPTION_CYCLE] = 0;
                PlaySe(app, kToggleSound);
                break;
            case OPTION_TOGGLE_2:
                state[OPTION_TOGGLE_2] ^= 1;
                PlaySe(app, kToggleSound);
                break;
            default:
                break;
        }
    }
}
