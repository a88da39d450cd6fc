/*
 * Speech balloons and the slot that holds one per table position. CBalloonSlot::Show plays the
 * phrase's voice for the seat at that position, kills a balloon it still holds, and attaches a new
 * CSpeechBalloon with the phrase text from the parameter table. It then counts kShowUpdates
 * updates and kills the balloon. The balloon sits at a distance from the table centre along its
 * position's direction, turned a quarter turn per position, and also kills itself when its own
 * lifetime runs out.
 */
#include "screens/table/Balloon.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SpriteRenderer.h"
#include "data/ParamTable.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kBalloonImage = 14;
constexpr int kKindCount = 3;
constexpr int kDefaultKind = 1;
constexpr int kFarthest = 343;
constexpr int kBottomExtraPull = 24;
constexpr int kFirstVoice = 6;
constexpr int kFemaleVoiceOffset = 18;
// The direction of each table position from the centre.
constexpr int kDirX[4] = {0, 1, 0, -1};
constexpr int kDirY[4] = {1, 0, -1, 0};

}  // namespace

int BalloonVoiceEffect(int phrase, int kind, bool male) {
    if (phrase < 0 || phrase > CBalloonSlot::kLastVoicedPhrase) return -1;
    // Each phrase has three voices, one per kind, and the non-male set starts 18 entries later:
    // phrase 2, kind 1, not male gives 3*2 + 6 + 1 + 18 = 31.
    return 3 * phrase + kFirstVoice + kind + (male ? 0 : kFemaleVoiceOffset);
}

CSpeechBalloon::CSpeechBalloon(const std::string& text, int position, int kind, int lifetime,
                               int pull)
    : lifetime(lifetime),
      position(position & 3),
      angle((position & 3) * kQuarterTurn),
      kind(kind),
      m_textPlane(std::make_unique<CTextFastPlane>()) {
    TextStyle style;
    // Kinds 0, 1 and 2 give text sizes 24, 36 and 48.
    style.size = (kind + 2) * 12;
    style.face = FACE_GOTHIC;
    style.weight = 700;
    RenderText(*m_textPlane, text, style);
    int width = 0;
    int height = 0;
    if (CImageManager* images = CImageManager::Current()) {
        if (CFastPlane* picture = images->Get(kBalloonImage, kind, 0)) {
            // A failed size query counts as width 0, which puts the balloon at the full distance
            // less the pull.
            if (picture->GetSize(width, height) != 0) width = 0;
        }
    }
    // A 200-pixel-wide picture with no pull gives 343 - 100 = 243; at position 1 that is x =
    // centre + 243, y = centre.
    int distance = kFarthest - width / 2 - pull;
    if (pull != 0 && this->position == 0) distance -= kBottomExtraPull;
    x = kTableCentre + distance * kDirX[this->position];
    y = kTableCentre + distance * kDirY[this->position];
}

CSpeechBalloon::~CSpeechBalloon() = default;

void CSpeechBalloon::Update() {
    // A lifetime of L kills the balloon on the (L+1)th update.
    if (--lifetime < 0) Kill();
}

void CSpeechBalloon::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    renderer.AddSprite(app->GetImageManager().Get(kBalloonImage, kind, 0), x, y, angle,
                       kPictureLayer);
    renderer.AddSprite(m_textPlane.get(), x, y, angle, kTextLayer);
}

void CBalloonSlot::Show(int kind, int phrase, int lifetime, int pull) {
    if (kind < 0 || kind >= kKindCount) kind = kDefaultKind;
    const CTableState& table = GlobalTableState();
    const bool male = table.stats[SeatAtPosition(table, position)].sex == kMaleSex;
    const int voice = BalloonVoiceEffect(phrase, kind, male);
    if (voice >= 0) PlayTableSeForSeat(GetOwner(), voice, position);
    // Only a balloon whose countdown is still running is killed here; at 0, Update has already
    // killed it and cleared the pointer.
    if (countdown > 0 && balloon != nullptr) balloon->Kill();
    // A balloon that outlived the slot's hold would leave the slot pointing at a deleted task.
    if (lifetime < kShowUpdates) lifetime = kShowUpdates;
    balloon =
        AttachTo(this, new CSpeechBalloon(CParamTable::GetStringIndexed("SERIF_STRING", phrase),
                                          position, kind, lifetime, pull));
    countdown = kShowUpdates;
}

void CBalloonSlot::Update() {
    if (countdown <= 0) return;
    // The slot's kill comes first, because Show raised the balloon's lifetime to at least
    // kShowUpdates.
    if (--countdown == 0 && balloon != nullptr) {
        balloon->Kill();
        balloon = nullptr;
    }
}
