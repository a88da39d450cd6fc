#pragma once

#include "data/MessageRecord.h"
#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"

// The message form of a meld: the keys are the names of its fields.
class CMentsuMessage final : public CMessageRecord {
public:
    CMentsuMessage() = default;
    explicit CMentsuMessage(const CMentsu& value) : meld(value) {}

    void WriteMessage(MessageDict& dict) const override;
    // A missing key reads as 0; a missing "ctt" leaves the tiles as they are.
    void ReadMessage(MessageDict& dict) override;

    CMentsu meld;
};

// The message form of a hand result; its five melds are nested messages under "mentsu0"
// to "mentsu4".
class CHandResultMessage final : public CMessageRecord {
public:
    CHandResultMessage() = default;
    explicit CHandResultMessage(const CHandResult& value) : result(value) {}

    void WriteMessage(MessageDict& dict) const override;
    // A missing meld key leaves that meld as it was; the tiles of "c_pai" are appended to
    // those already held; "yaku" replaces the set, and numbers outside 0..55 name no yaku
    // and are skipped.
    void ReadMessage(MessageDict& dict) override;

    CHandResult result;
};
