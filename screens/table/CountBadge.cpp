/*
 * Thinking-time countdown measured in wall-clock milliseconds. CCountBadge owns a main
 * CCounterLabel and, when it has a bank, a bank label. Start begins a main count, and Update turns
 * the time elapsed since the start into whole seconds left and pushes them to the main label. Once
 * the main count is out and the bank is in use, the bank drains from bankStart under a looped
 * alarm. TimeUp sets the owner's flag. Without a bank the badge clears the owner's slot and kills
 * itself; with one it keeps running and writes what is left of the bank to the viewpoint seat's
 * thinkTime. Each update may also replace the bank with a pending value taken from the game data.
 */
#include "screens/table/CountBadge.h"

#include <algorithm>
#include <string>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Clock.h"
#include "sound/SeList.h"

namespace {

constexpr int kNormalSize = 40;
constexpr int kWarningSize = 56;
constexpr uint32_t kNormalColour = 0xFFFFFF;
constexpr uint32_t kWarningColour = 0x0000FF;
constexpr int kTwoDigitLimit = 100;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kLoopedMode = 1;

std::string CountText(int value) {
    // Values of 100 or more do not fit in two places and show as "**".
    return value >= kTwoDigitLimit ? "**" : HanText(value);
}

}  // namespace

CCounterLabel::CCounterLabel(int x, int y, int value, CBlinkSwitch* warningListener)
    : warningListener(warningListener), textPlane(std::make_unique<CTextFastPlane>()), x(x), y(y) {
    CFontSettings& font = textPlane->GetFont();
    font.SetTextF("%2d", std::max(value, 0));
    font.SetSize(kNormalSize);
    font.SetColor(TextColorRef(kNormalColour));
    font.SetShadowColor(0);
    font.SetShadowOffset(0, 0);
    font.SetFontName(SjisText("ＭＳ ゴシック"));
    textPlane->UpdateTextARGB();
    // The forced SetValue re-renders with the count text and colour; quiet starts true, so this
    // first value plays no tick.
    SetValue(value, true);
}

CCounterLabel::~CCounterLabel() = default;

void CCounterLabel::SetValue(int newValue, bool force) {
    newValue = std::max(newValue, 0);
    if (newValue == value && !force) return;
    value = newValue;
    // Values 1 to 3 are warnings, while 0 is not, so the blink is turned off when the count
    // reaches 0.
    const bool warning = value >= 1 && value <= kWarningLast;
    if (warning && !quiet) PlaySe(GetOwner(), kSeCountTick);
    if (warningListener != nullptr) warningListener->SetBlink(warning ? 1 : 0);
    layerToggle ^= 1;
    // Cleared after the first call, so every later warning value ticks.
    quiet = false;
    textPlane->Release();
    CFontSettings& font = textPlane->GetFont();
    font.SetText(CountText(value));
    if (value > kWarningLast) {
        font.SetColor(TextColorRef(kNormalColour));
    } else {
        // Once small, the label keeps the large size.
        font.SetSize(kWarningSize);
        font.SetColor(TextColorRef(kWarningColour));
    }
    textPlane->UpdateTextARGB();
}

void CCounterLabel::Draw() {
    // The layer alternates between LAYER and LAYER + 1.
    GetOwner()->GetSpriteRenderer().AddSprite(textPlane.get(), x, y, 0, LAYER + layerToggle);
}

CCountBadge::CCountBadge(int seconds, CCountBadge** ownerSlot, int x, int y, bool* timedOutFlag,
                         bool hasBank, bool* bankInUseFlag, CBlinkSwitch* warningListener)
    : ownerSlot(ownerSlot),
      x(x),
      y(y),
      bank(seconds),
      bankStart(seconds),
      timedOutFlag(timedOutFlag),
      bankInUseFlag(bankInUseFlag),
      hasBank(hasBank),
      warningListener(warningListener) {
    // With a bank, only the bank label exists and no count runs until Start.
    if (hasBank) {
        bankLabel =
            AttachTo(this, new CCounterLabel(x + kBankLabelOffset, y, bankStart, warningListener));
        return;
    }
    bank = 0;
    bankStart = 0;
    // Without a bank, the bank stays 0 and the count begins immediately.
    Start(seconds, false);
}

CCountBadge::~CCountBadge() {
    if (CSeList* list = EffectList(GetOwner())) list->StopSe(kSeCountAlarm);
}

void CCountBadge::Start(int seconds, bool withBank) {
    // Stops the alarm of an earlier count before playing the start sound.
    if (CSeList* list = EffectList(GetOwner())) list->StopSe(kSeCountAlarm);
    PlaySe(GetOwner(), kSeCountStart);
    total = std::max(seconds, 0);
    startTime = platform::NowMs();
    lastTick = startTime;
    // TimeUp kills the main label of a banked badge, so the next Start creates a fresh one.
    if (mainLabel == nullptr) {
        mainLabel = AttachTo(this, new CCounterLabel(x, y, total, warningListener));
    } else {
        mainLabel->SetValue(total, false);
    }
    running = true;
    alarmOn = false;
    useBank = withBank;
    // A count that does not use the bank hides the bank label; TimeUp shows it again.
    if (!useBank && bankLabel != nullptr) bankLabel->SetAlive(false);
}

void CCountBadge::TakePendingBank() {
    CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
    const int pending = data->pendingBank;
    // The pending value is consumed on every read; only values 0 to 99 replace the bank.
    data->pendingBank = -1;
    if (pending < 0 || pending > kBankLimit) return;
    bank = pending;
    bankStart = pending;
    WriteBankToSeat();
}

void CCountBadge::WriteBankToSeat() const {
    GlobalTableState().stats[static_cast<size_t>(ViewpointSeat())].thinkTime = bank;
}

void CCountBadge::Update() {
    if (hasBank && GetOwner() != nullptr) TakePendingBank();
    if (!running) return;
    const bool stopped = *timedOutFlag;
    lastTick = platform::NowMs();
    // With total 10 and 3500 ms elapsed, remaining is 10 - 3 = 7. The uint32_t difference stays
    // correct when the millisecond counter wraps.
    remaining = total - static_cast<int32_t>((lastTick - startTime) / kMillisecondsPerSecond);
    if (remaining > 0 && !stopped) {
        mainLabel->SetValue(remaining, false);
        return;
    }
    // The bank drains by the seconds past zero: bankStart 20 and remaining -5 give bank 15. The
    // alarm starts only once per count.
    if (remaining <= 0 && hasBank && useBank && bank > 0) {
        if (!alarmOn) {
            alarmOn = true;
            if (CSeList* list = EffectList(GetOwner()))
                list->PlaySeMode(kSeCountAlarm, kLoopedMode);
        }
        bank = std::max(0, bankStart + remaining);
        if (bankLabel != nullptr) bankLabel->SetValue(bank, false);
        remaining = 0;
        if (bankInUseFlag != nullptr) *bankInUseFlag = true;
        // If the owner's flag is set, control falls through to TimeUp, which records the bank
        // left.
        if (!stopped) {
            mainLabel->SetValue(0, false);
            return;
        }
    }
    // Reached when the owner's flag is set, or when the main count is out with no bank to use.
    TimeUp();
}

void CCountBadge::TimeUp() {
    *timedOutFlag = true;
    if (CSeList* list = EffectList(GetOwner())) list->StopSe(kSeCountAlarm);
    if (!hasBank) {
        // The owner's pointer is cleared before Kill so the owner does not keep a reference to a
        // dying badge.
        if (ownerSlot != nullptr) *ownerSlot = nullptr;
        running = false;
        Kill();
        return;
    }
    if (mainLabel != nullptr) {
        mainLabel->Kill();
        mainLabel = nullptr;
    }
    if (useBank) {
        if (bankInUseFlag != nullptr) *bankInUseFlag = false;
        alarmOn = false;
        // The drained bank becomes the start of the next bank run.
        bankStart = bank;
        WriteBankToSeat();
    } else if (bankLabel != nullptr) {
        bankLabel->SetAlive(true);
    }
    running = false;
    useBank = false;
}

void CCountBadge::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    // The main icon's top-left is 32 pixels left of and above (x, y); the bank icon sits to its
    // right.
    renderer.AddRotatedSprite(images.Get(kMainIconSet, 0, 0), x - kIconHalf, y - kIconHalf, 0,
                              LAYER, 1);
    if (hasBank) {
        renderer.AddRotatedSprite(images.Get(kBankIconSet, 0, 0), x + kIconHalf, y - kIconHalf, 0,
                                  LAYER, 1);
    }
}
