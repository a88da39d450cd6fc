#pragma once

#include <string>

class CTableState;

// Status codes of DecodeDealRecord.
enum DealRecordStatus : int {
    DEAL_RECORD_OK = 0,
    DEAL_RECORD_SHORT = 1,       // shorter than its deal block
    DEAL_RECORD_BAD_VALUES = 2,  // a seat, round, hand or tile count out of range
};

// Characters of a record up to the end of its deal block.
constexpr int kDealRecordBlockEnd = 541;
constexpr int kDealBlockBytes = 402;

// Fills a table from a dealt-game record: mode, wall, referee values, players, event log and
// the optional player sections; with startGame it starts a game and deals from the wall.
// A refused record leaves the table as it was.
int DecodeDealRecord(CTableState& table, const std::string& record, bool startGame,
                     bool readSections);

// Copies a table member by member, recreating the wall and the controllers; every copied
// listener refers to the target.
void CopyTableState(CTableState& target, const CTableState& source);
