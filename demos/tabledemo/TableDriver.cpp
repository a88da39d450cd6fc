/*
 * Runs a table of four seats from frame updates. Update drives a step machine through dealing, CPU
 * turns, the player's draw and turn, call offers and the pause after a hand, and the other methods
 * are its transitions. CPU seats draw, discard by ChooseDiscard scores and may declare reach. The
 * player's seat goes through the hand panel, whose commandResult, discardedTile and passed fields
 * are polled each frame and reset once used. Every change is announced through the table state's
 * Broadcast calls, and Draw renders the rivers and the other seats' concealed tiles from that same
 * state.
 */
#include "demos/tabledemo/TableDriver.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "mahjong/ComController.h"
#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"
#include "screens/table/HandPanel.h"
#include "screens/table/InGameMenu.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/TableCommon.h"

namespace {

// A CPU seat acts only after this many Update calls in its turn.
constexpr int kCpuFrames = 6;
// How many frames a finished hand stays on screen before the next deal.
constexpr int kHandOverFrames = 150;
constexpr int kRiverColumns = 6;
constexpr int kSmallTileWidth = 30;
constexpr int kSmallTileHeight = 40;
constexpr int kRiverLayer = 30;
constexpr int kHiddenTileWidth = 28;
constexpr int kPlayer = 0;

const char* const kPlayerNames[4] = {"あなた", "下家CPU", "対面CPU", "上家CPU"};

// The river of a seat: six tiles a row from the centre outwards, turned to the seat.
TablePoint RiverPoint(int position, int index) {
    // Index 7 gives column 1, row 1, which is the local point (-60, 160) before it is turned to
    // the seat.
    const int column = index % kRiverColumns;
    const int row = index / kRiverColumns;
    return TurnLocalPoint(position, -90 + kSmallTileWidth * column, 120 + kSmallTileHeight * row);
}

}  // namespace

CTableDriver::CTableDriver(bool autoplay) : m_table(GlobalTableState()), m_autoplay(autoplay) {
    m_table.mode = 0;
    m_table.LinkListeners();
    // An existing wall in the global table state is reused; a new one is created only when none
    // exists.
    if (m_table.wall == nullptr) m_table.CreateWall();
    m_table.CreateAllSeatControllers();
    for (int seat = 0; seat < 4; ++seat) {
        CSeatStats& stats = m_table.stats[seat];
        stats.name = SjisText(kPlayerNames[seat]);
        // Points are kept in hundreds: ShowScores shows 250 as 25000.
        stats.points = 250;
        stats.level = 3 + seat;
        stats.flags = seat * 4;
        stats.medals = seat;
        stats.sex = seat % 2 == 0 ? 1 : 2;
    }
    // The panel keeps the addresses of m_phase, m_rolling and m_dice, so the dice written in
    // StartHand reach it without a call.
    m_info = AttachTo(this, new CInfoPanel(false, &m_phase, &m_rolling, m_dice, true));
    m_info->RefreshSeats();
    m_info->SetFirstDealerMarker(0);
    m_menu = AttachTo(this, new CInGameMenu(false));
    // The menu toggle starts out as the autoplay flag. From then on Update reads it each frame, so
    // the menu decides.
    m_menu->state[CInGameMenu::OPTION_TOGGLE] = autoplay ? 1 : 0;
    m_table.referee.dealer = 0;
    m_table.referee.handNumber = 0;
    m_table.BroadcastRoundStart();
    m_table.BroadcastGameStart();
}

CTableDriver::~CTableDriver() = default;

void CTableDriver::ShowScores() {
    int32_t scores[4];
    // Scores go by screen position: position i shows the seat that SeatAtPosition maps it to.
    for (int i = 0; i < 4; ++i) scores[i] = m_table.stats[SeatAtPosition(m_table, i)].points * 100;
    m_info->SetSeatScores(scores);
}

void CTableDriver::StartHand() {
    // The previous hand's panel is killed before a new one is attached.
    if (m_hand != nullptr) m_hand->Kill();
    m_table.BroadcastRoundStart();
    m_table.wall->Reset();
    m_table.referee.dice[0] = 1 + m_table.wall->RandomBelow(6);
    m_table.referee.dice[1] = 1 + m_table.wall->RandomBelow(6);
    m_dice[0] = m_table.referee.dice[0];
    m_dice[1] = m_table.referee.dice[1];
    m_table.observer.SetWallBreak(true);
    std::array<std::vector<Tile>, 4> dealt;
    m_table.wall->Deal(dealt);
    m_table.BroadcastHandBegin();
    const int dealer = m_table.referee.dealer;
    // Deal k goes to the seat that stats[dealer].seatAt lists at k.
    for (int k = 0; k < 4; ++k) m_table.BroadcastDeal(m_table.stats[dealer].seatAt[k], dealt[k]);
    // The wall break index is fixed here, and every normal draw of the hand is counted from it.
    m_breakIndex = m_table.observer.breakPosition.Index(0);
    m_normalDraws = 0;
    m_replacementDraws = 0;
    m_turnFlag = 0;
    m_hand = AttachTo(this, new CHandPanel(m_info, &m_turnFlag, 0));
    m_hand->autoSort = m_menu->state[CInGameMenu::OPTION_TOGGLE_2] == 0 ? 1 : 0;
    const std::vector<Tile>& mine = m_table.controllers[kPlayer]->hand;
    // Only the first 13 tiles go to the panel.
    for (size_t i = 0; i < mine.size() && i < 13; ++i) m_hand->DealTile(mine[i]);
    m_hand->RefreshTileInfo(nullptr);
    m_hand->SetAutoPlay(m_autoplay);
    m_hand->SetLocked(false);
    m_hand->AutoSortIfEnabled();
    m_info->UpdateRoundText();
    m_info->ShowMessage(false, std::string());
    ShowScores();
    TableFlags().remainingDraws = 1;
    m_seat = dealer;
    if (dealer == kPlayer) {
        // The dealer's fourteenth tile is its first draw.
        m_hand->OnOwnDraw(mine.back(), true, false, false, false);
        m_turnFlag = 1;
        m_step = PLAYER_TURN;
    } else {
        m_step = CPU_TURN;
        m_wait = kCpuFrames;
        // The dealer CPU plays at once. m_step is set before the call because CpuTurn ends by
        // choosing the next step, and that choice must stand.
        CpuTurn(dealer);
    }
}

Tile CTableDriver::DrawFor(int seat) {
    Tile tile;
    if (m_table.referee.rinshan &&
        m_replacementDraws < static_cast<int>(m_table.wall->rinshanTiles.size())) {
        tile = m_table.wall->rinshanTiles[m_replacementDraws++];
    } else {
        tile = m_table.wall->wallTiles[WrapWallIndex(m_breakIndex + 53 + m_normalDraws++)];
    }
    m_table.BroadcastDraw(seat, tile);
    return tile;
}

void CTableDriver::CpuTurn(int seat) {
    CComController& me = *m_table.controllers[seat];
    m_info->ShowTurnMarker(true, seat);
    // A size of 1 modulo 3 means the seat has not drawn yet. 13 tiles draw, while a dealer's 14 (2
    // modulo 3) go straight to the discard.
    if (me.hand.size() % 3 == 1) {
        if (m_table.observer.liveTiles <= 0) {
            FinishDraw();
            return;
        }
        DrawFor(seat);
    }
    if (me.actions & ACTION_TSUMO) {
        m_info->ShowSeatBalloon(seat, 5, 1);
        FinishWin({seat}, -1);
        return;
    }
    // The last tile is the fallback discard, and it is always the discard for a seat in reach.
    Tile discard = me.hand.back();
    bool reach = false;
    if (m_table.melds[seat].reach == 0) {
        std::vector<int> scores;
        CComPlayer::ChooseDiscard(scores, me.hand);
        int best = -1;
        for (size_t i = 0; i < me.hand.size(); ++i) {
            if (me.noDiscardKinds.test(KindOf(me.hand[i]))) continue;
            // The lowest score wins, and ties go to the earlier tile. When every kind is barred,
            // best stays -1 and the fallback is kept.
            if (best < 0 || scores[i] < scores[best]) best = static_cast<int>(i);
        }
        if (best >= 0) discard = me.hand[best];
        std::vector<int> rest(me.hand.begin(), me.hand.end());
        // Only one copy of the chosen tile is removed before the rest is checked.
        rest.erase(std::find(rest.begin(), rest.end(), discard));
        // Reach needs no calls, at least 10 points (1000 as shown), four or more live tiles, and
        // zero shanten after the discard.
        reach = m_table.melds[seat].noCall && m_table.stats[seat].points >= 10 &&
                m_table.observer.liveTiles >= 4 && CalcShanten(rest) == 0;
    }
    if (reach) {
        m_info->ShowSeatBalloon(seat, 3, 1);
        // Reach is announced before the discard it goes with.
        m_table.BroadcastReach(seat);
    }
    m_table.BroadcastDiscard(seat, 0, discard);
    AfterDiscard(seat, discard);
}

void CTableDriver::AfterDiscard(int seat, Tile tile) {
    std::vector<int> winners;
    // The three other seats are checked in turn order after the discarder. The player's ron is
    // offered through OfferDiscard instead.
    for (int step = 1; step < 4; ++step) {
        const int other = (seat + step) % 4;
        if (other != kPlayer && (m_table.controllers[other]->actions & ACTION_RON))
            winners.push_back(other);
    }
    if (!winners.empty()) {
        for (int w : winners) m_info->ShowSeatBalloon(w, 4, 1);
        FinishWin(winners, seat);
        return;
    }
    // Only CPU discards are offered to the player. When an offer is made, the driver waits in
    // OFFER and does not move to the next seat.
    if (seat != kPlayer && OfferDiscard(seat, tile)) return;
    NextSeat((seat + 1) % 4);
}

bool CTableDriver::OfferDiscard(int discarder, Tile tile) {
    const int actions = m_table.controllers[kPlayer]->actions;
    int mask = 0;
    if (actions & ACTION_RON) mask |= 1 << HAND_RON;
    // A player in reach is offered only ron.
    if (m_table.melds[kPlayer].reach == 0) {
        // Chi only from the seat just before the player: a discard by seat 3 gives (3 + 1) % 4 =
        // 0.
        if ((actions & ACTION_CHI) && (discarder + 1) % 4 == kPlayer) mask |= 1 << HAND_CHI;
        if (actions & ACTION_PON) mask |= 1 << HAND_PON;
    }
    if (mask == 0) return false;
    m_offered = tile;
    m_offerFrom = (discarder - kPlayer + 4) % 4;
    // The meld count is recorded so that Offer can tell when a call has been laid down.
    m_meldsBefore = m_hand->melds.size();
    // Cancel is always added to the choices.
    m_hand->OnCallOffer(tile, m_offerFrom, mask | 1 << HAND_CANCEL);
    m_step = OFFER;
    return true;
}

void CTableDriver::NextSeat(int seat) {
    m_seat = seat;
    if (seat == kPlayer) {
        m_step = PLAYER_DRAW;
    } else {
        m_step = CPU_TURN;
        m_wait = kCpuFrames;
    }
}

void CTableDriver::PlayerTurn() {
    // Tsumo is checked before the discard, so it wins over one chosen on the same frame.
    if (m_hand->commandResult & (1 << HAND_TSUMO)) {
        m_hand->commandResult = 0;
        m_info->ShowSeatBalloon(kPlayer, 5, 1);
        FinishWin({kPlayer}, -1);
        return;
    }
    // No discard yet: the same check runs again on the next frame.
    if (m_hand->discardedTile == kNoTile) return;
    const Tile tile = m_hand->discardedTile;
    if ((m_hand->commandResult & (1 << HAND_REACH)) && m_table.melds[kPlayer].reach == 0) {
        m_info->ShowSeatBalloon(kPlayer, 3, 1);
        m_table.BroadcastReach(kPlayer);
    }
    m_hand->commandResult = 0;
    m_table.BroadcastDiscard(kPlayer, 0, tile);
    AfterDiscard(kPlayer, tile);
}

void CTableDriver::Offer() {
    // m_seat is still the discarder here, so play moves on to the seat after it.
    if (m_hand->passed != 0) {
        m_hand->passed = 0;
        NextSeat((m_seat + 1) % 4);
        return;
    }
    if (m_hand->commandResult & (1 << HAND_RON)) {
        m_hand->commandResult = 0;
        m_info->ShowSeatBalloon(kPlayer, 4, 1);
        FinishWin({kPlayer}, m_seat);
        return;
    }
    // No new meld yet: the offer keeps waiting on the next frame.
    if (m_hand->melds.size() == m_meldsBefore) return;
    // The call is laid down: the table hears of it and the player discards.
    const CMentsu& meld = m_hand->melds.back();
    std::vector<Tile> two;
    bool skipped = false;
    // The first copy of the called tile and empty slots are skipped. A pon of three equal tiles
    // leaves the two the player held.
    for (Tile t : meld.ctt) {
        if (t == kNoTile) continue;
        if (!skipped && t == m_offered) {
            skipped = true;
            continue;
        }
        two.push_back(t);
    }
    // Every meld type other than SHUNTSU is announced as a pon.
    const bool chi = meld.typ == SHUNTSU;
    m_info->ShowSeatBalloon(kPlayer, chi ? 0 : 1, 1);
    if (chi) {
        m_table.BroadcastChi(kPlayer, m_offered, 0, two.data());
    } else {
        m_table.BroadcastPon(kPlayer, m_offered, 0, two.data());
    }
    m_hand->commandResult = 0;
    m_seat = kPlayer;
    m_turnFlag = 1;
    // After a call the player discards without drawing, so the step is PLAYER_TURN, not
    // PLAYER_DRAW.
    m_step = PLAYER_TURN;
}

void CTableDriver::FinishWin(const std::vector<int>& winners, int loser) {
    m_table.BroadcastWin(winners, false);
    m_winners = winners;
    m_hand->SetLocked(true);
    m_turnFlag = 0;
    // Only the first winner is passed to the hint and named in the text.
    m_info->ShowNextHandHint(winners.front(), loser);
    char text[96];
    // For example "win by seat 2 on a discard", or "self-drawn" when loser is -1.
    std::snprintf(text, sizeof text, "win by seat %d %s", winners.front(),
                  loser >= 0 ? "on a discard" : "self-drawn");
    m_lastResult = text;
    m_step = HAND_OVER;
    m_wait = kHandOverFrames;
}

void CTableDriver::FinishDraw() {
    m_table.BroadcastExhaustiveDraw();
    m_winners.clear();
    m_hand->SetLocked(true);
    m_turnFlag = 0;
    m_info->ShowNextHandHint(-1, -1);
    m_lastResult = "exhaustive draw";
    m_step = HAND_OVER;
    m_wait = kHandOverFrames;
}

void CTableDriver::Update() {
    // The menu toggle overrides the constructor's flag on every frame.
    const bool autoplay = m_menu->state[CInGameMenu::OPTION_TOGGLE] != 0;
    if (m_hand != nullptr && autoplay != (m_hand->autoPlay != 0)) m_hand->SetAutoPlay(autoplay);
    if (m_hand != nullptr)
        m_hand->autoSort = m_menu->state[CInGameMenu::OPTION_TOGGLE_2] == 0 ? 1 : 0;
    switch (m_step) {
        case DEAL:
            StartHand();
            break;
        case CPU_TURN:
            // With kCpuFrames at 6, the CPU acts on the sixth Update of its turn.
            if (--m_wait <= 0) CpuTurn(m_seat);
            break;
        case PLAYER_DRAW: {
            if (m_table.observer.liveTiles <= 0) {
                FinishDraw();
                break;
            }
            m_info->ShowTurnMarker(true, kPlayer);
            const Tile tile = DrawFor(kPlayer);
            // The fourth argument is true when the tile just drawn was the last live one.
            m_hand->OnOwnDraw(tile, true, false, m_table.observer.liveTiles == 0, false);
            m_turnFlag = 1;
            m_step = PLAYER_TURN;
            break;
        }
        case PLAYER_TURN:
            PlayerTurn();
            break;
        case OFFER:
            Offer();
            break;
        case HAND_OVER:
            // m_wait equals kHandOverFrames only before its first decrement, so the count, the
            // report and the settlement happen once per hand.
            if (m_wait == kHandOverFrames) {
                ++m_handsFinished;
                std::printf("tabledemo: hand %d finished: %s\n", m_handsFinished,
                            m_lastResult.c_str());
                std::fflush(stdout);
                // The settlement shows at once, while the hand lies open.
                for (auto& stats : m_table.stats) {
                    // handDelta is zeroed after it is added so it is not applied twice.
                    stats.points += stats.handDelta;
                    stats.handDelta = 0;
                }
                ShowScores();
            }
            if (--m_wait <= 0) {
                m_winners.clear();
                // Back to DEAL, so the next Update calls StartHand.
                m_step = DEAL;
            }
            break;
    }
}

void CTableDriver::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    for (int position = 0; position < 4; ++position) {
        const int seat = SeatAtPosition(m_table, position);
        const std::vector<Tile>& river = m_table.discards[seat].shownDiscards;
        int index = 0;
        for (Tile discard : river) {
            const TablePoint p = RiverPoint(position, index++);
            // The tiles are turned a quarter turn for each position.
            renderer.AddSprite(images.GetTile(discard, 1, 0, 0), p.x, p.y, position * kQuarterTurn,
                               kRiverLayer);
        }
        // Position 0 gets only its river.
        if (position == 0) continue;
        // The other seats' concealed tiles along their edges, centred: backs up, a winner's
        // hand face up once the hand is over.
        const std::vector<Tile>& hand = m_table.controllers[seat]->hand;
        const bool shown = m_step == HAND_OVER &&
                           std::find(m_winners.begin(), m_winners.end(), seat) != m_winners.end();
        const int count = static_cast<int>(hand.size());
        for (int i = 0; i < count; ++i) {
            const TablePoint p =
                TurnLocalPoint(position, kHiddenTileWidth * (2 * i + 1 - count) / 2, 300);
            const Tile face = shown ? hand[static_cast<size_t>(i)] : kNoTile;
            renderer.AddSprite(images.GetTile(face, 1, 0, 0), p.x, p.y, position * kQuarterTurn,
                               kRiverLayer);
        }
    }
}
