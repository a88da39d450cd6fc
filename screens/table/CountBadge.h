#pragma once

#include <cstdint>
#include <memory>

#include "app/TaskObject.h"

class CBlinkSwitch;
class CTextFastPlane;

// One small count as a text sprite: white, turning to a larger blue figure for the last three
// seconds, with a tick for each of them.
class CCounterLabel : public CTaskObject {
public:
    static constexpr int32_t LAYER = 2015;
    static constexpr int32_t kWarningLast = 3;

    // Shows the value (a negative one as 0); the first value never ticks.
    CCounterLabel(int x, int y, int value, CBlinkSwitch* warningListener);
    ~CCounterLabel() override;

    // Shows a new value; the same value again does nothing unless forced.
    void SetValue(int value, bool force);
    void Draw() override;

    int GetValue() const { return value; }
    CTextFastPlane* GetPlane() const { return textPlane.get(); }

    CBlinkSwitch* warningListener;
    std::unique_ptr<CTextFastPlane> textPlane;
    int32_t x;
    int32_t y;
    // Flipped at every change, so the renderer sees a new sprite.
    int32_t layerToggle = 0;
    int32_t value = 0;
    bool quiet = true;
};

// The thinking-time countdown: the main count and, for a seat with a reserve (the bank), the
// bank that runs once the main count is out. Sets the owner's flag when the time is up.
class CCountBadge : public CTaskObject {
public:
    static constexpr int32_t LAYER = 2000;
    static constexpr int32_t kMainIconSet = 31;
    static constexpr int32_t kBankIconSet = 32;
    static constexpr int32_t kIconHalf = 32;
    static constexpr int32_t kBankLabelOffset = 66;
    // A pending bank value is taken only in this range.
    static constexpr int32_t kBankLimit = 99;

    // With a bank, seconds is the bank and no count starts; without, a count of seconds
    // starts at once.
    CCountBadge(int seconds, CCountBadge** ownerSlot, int x, int y, bool* timedOutFlag,
                bool hasBank, bool* bankInUseFlag, CBlinkSwitch* warningListener);
    // Stops the running-out sound.
    ~CCountBadge() override;

    // A new main count.
    void Start(int seconds, bool useBank);
    void Update() override;
    void Draw() override;

    CCountBadge** ownerSlot;
    int32_t x;
    int32_t y;
    uint32_t lastTick = 0;
    uint32_t startTime = 0;
    int32_t remaining = 0;
    int32_t total = 10;
    int32_t bank = 0;
    int32_t bankStart = 0;
    bool* timedOutFlag;
    bool* bankInUseFlag;
    bool running = false;
    bool hasBank;
    bool alarmOn = false;
    bool useBank = false;
    CCounterLabel* mainLabel = nullptr;
    CCounterLabel* bankLabel = nullptr;
    CBlinkSwitch* warningListener;

private:
    void TakePendingBank();
    void TimeUp();
    void WriteBankToSeat() const;
};

// Sound effects of the badge: the tick of the last seconds, the running-out sound of the bank
// (looped) and the start of a count.
inline constexpr int kSeCountTick = 105;
inline constexpr int kSeCountAlarm = 106;
inline constexpr int kSeCountStart = 115;
