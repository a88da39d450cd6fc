#include "app/ShellGlobals.h"

#include "mahjong/TableState.h"

namespace {

ShellGlobals g_shell;

}  // namespace

ShellGlobals& Shell() {
    return g_shell;
}

void ResetShellGlobals() {
    g_shell = ShellGlobals();
}

// Made on first use: their constructors read the mahjong engine's own tables, whose
// construction order against this file is not fixed.
CTableState& GlobalTableState() {
    static CTableState table;
    return table;
}

std::list<std::unique_ptr<CTableState>>& GameRecordList() {
    static std::list<std::unique_ptr<CTableState>> list;
    return list;
}

int ViewpointSeat() {
    const int mode = GlobalTableState().mode;
    return mode >= 0 && mode < 4 ? mode : 0;
}
