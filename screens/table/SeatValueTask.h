#pragma once

#include "app/TaskObject.h"

class CGameData;
class CTableState;

// Waits for new per-seat values in the game data, copies them into the table's seat records
// and requests scene 17. On creation it queues a request of kind 14 unless one waits.
class CSeatValueTask : public CTaskObject {
public:
    CSeatValueTask();
    void Update() override;
};

// Copies the pending values A, B and C of every seat into the seat's record (the value after
// the flag count, the time bank and the value after it); false when none were pending.
bool CopyPlayerScores(CGameData& data, CTableState& table);
