#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CTableState;

// The process-wide values of the shell. They live for the whole process; ResetShellGlobals
// returns them to their start values (the entry does so before each run).
struct ShellGlobals {
    static constexpr std::size_t kLinkSize = 256;  // a link keeps at most 255 characters

    // Scene switching.
    uint32_t frameCounter = 0;      // advanced once per frame by the scene switch
    uint8_t pointerOverButton = 0;  // set by any button under the mouse during logic
    uint8_t forcedHand = 0;         // the caption bar's drag strip wants the hand cursor
    std::string recordFileName;     // set by the record-file scene

    // Start-up and shutdown.
    std::string cpLink;          // opened by the caption bar's banner and the menus
    std::string thanksLink;      // opened at exit unless the exit-page flag is set
    uint8_t exitPageFlag = 0;    // a crash report was written: open no link at exit
    uint8_t fatalError = 0;      // a fatal error ended the loop: the run ends with an error
    uint8_t windowFailed = 0;    // the window could not be made: the run ends with an error
    uint8_t recordFileFlag = 0;  // selects the text of the crash box
    int32_t mouseClickTime = 0;  // seconds since 1970 of the last mouse press
};

ShellGlobals& Shell();
void ResetShellGlobals();

// The process-wide table state that the record-file and snapshot scenes copy into, and the
// list of recorded table states (nothing in the trainer adds to it). The global game record
// is the mahjong engine's (GlobalGameRecord).
CTableState& GlobalTableState();
// The seat whose view the table shows (the table state's mode; 0 in a live game).
int ViewpointSeat();
std::list<std::unique_ptr<CTableState>>& GameRecordList();
