#pragma once

#include <cstdint>
#include <string>

#include "data/MessageRecord.h"
#include "mahjong/WallState.h"

// The message form of a wall position: "y", "t" and the flag "u". Reading keeps the old
// position when "y" is not a side 0..4 or "t" not a stack 0..16.
class CWallPositionMessage final : public CMessageRecord {
public:
    static constexpr int kLastWallSide = 4;
    static constexpr int kLastWallStack = 16;

    CWallPositionMessage() = default;
    explicit CWallPositionMessage(const CWallPosition& value) : position(value) {}

    void WriteMessage(MessageDict& dict) const override;
    void ReadMessage(MessageDict& dict) override;

    CWallPosition position;
};

// A player's profile record: number, name, area and a nested block of small counters. The
// name and area travel in EUC-JP and are held in Shift-JIS.
class CPlayerProfile final : public CMessageRecord {
public:
    uint32_t no = 0;
    std::string nm;
    std::string ar;
    int lv = 0, ex = 0, w = 0, w2 = 0, ht = 0, md = 0, bl = 0, mf = 0, sc = 0;
    std::string cp;

    void WriteMessage(MessageDict& dict) const override;
    void ReadMessage(MessageDict& dict) override;
};
