/*
 * Asks once for per-seat values. On each frame, if the values have arrived, it moves them from the
 * game data into the table state and then requests the follow-on scene.
 */
#include "screens/table/SeatValueTask.h"

#include "app/GameApp.h"
#include "app/GameData.h"
#include "app/SceneManager.h"
#include "app/ShellGlobals.h"
#include "mahjong/TableState.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kRequestKind = 14;
constexpr uint8_t kRequestByte = 3;
constexpr int32_t kValuesArrivedScene = 17;

}  // namespace

bool CopyPlayerScores(CGameData& data, CTableState& table) {
    // The pending flag is cleared before copying, so each arrival is copied once.
    if (data.seatValuesPending == 0) return false;
    data.seatValuesPending = 0;
    for (int seat = 0; seat < 4; ++seat) {
        CSeatStats& stats = table.stats[seat];
        stats.levelAfter = data.seatValues[0][seat];
        stats.thinkTime = data.seatValues[1][seat];
        stats.yakumanPoints = data.seatValues[2][seat];
    }
    return true;
}

CSeatValueTask::CSeatValueTask() {
    CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
    // A non-empty record text means a message already waits, so none is added.
    if (!data->recordText.empty()) return;
    const uint8_t bytes[1] = {kRequestByte};
    AppendEventMessage(data->recordText, kRequestKind, data->eventValue, nullptr, bytes);
}

void CSeatValueTask::Update() {
    bool copied = false;
    {
        CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
        // The lock is released before the scene request.
        copied = CopyPlayerScores(*data.Get(), GlobalTableState());
    }
    if (copied) RequestScene(GetOwner(), kValuesArrivedScene);
}
