#pragma once

#include <cstdint>
#include <string>

#include "screens/table/TableGeometry.h"
#include "screens/table/WallView.h"  // TablePoint

class CGameApp;
class CSeatStats;
class CTableState;
class CTextFastPlane;

// The centre of the 768 x 768 table area at the left of the screen.
inline constexpr int kTableCentre = TABLE_SIZE / 2;
// Sprite angles in 1/1024 turns; table position i uses i quarter turns.
inline constexpr int kQuarterTurn = 256;
// The seat record's sex value of a male player.
inline constexpr int kMaleSex = 1;

// The process-wide switches and flags of the table screens; nothing in the program sets
// them, tests and the demo do.
struct TableSwitches {
    uint8_t autoPlay = 0;        // the post-match screen decides by itself after its deadline
    uint8_t autoContinue = 0;    // ... and continues whenever it may
    uint8_t transitionLog = 0;   // every decision automatic, logged to the transition log
    uint8_t quickDecision = 0;   // a ten-second badge, a coin toss on timeout
    uint8_t seatRefresh = 0;     // the info panel rebuilds its seat items every update
    uint8_t remainingDraws = 0;  // the info panel keeps its remaining-draws message current
};
TableSwitches& TableFlags();

// A screen point of a seat item: the local point (u, v), an offset from the table centre as
// seen from position 0, turned to table position 0..3.
TablePoint TurnLocalPoint(int position, int u, int v);
// The unit screen vector of the local direction (1, 0) at a position.
TablePoint TurnedStep(int position);

// The seat whose view the table shows: the table's mode when it names a seat, else 0.
int ViewpointSeat(const CTableState& table);
// The seat shown at a table position (0 bottom .. 3 left) from the viewpoint seat.
int SeatAtPosition(const CTableState& table, int position);

// The font faces of the table pieces, in the shell's numbering.
enum TableFace : int {
    FACE_MINCHO = 0,
    FACE_P_MINCHO = 1,
    FACE_GOTHIC = 2,
    FACE_P_GOTHIC = 3,
    FACE_UI_GOTHIC = 4
};

// What a text plane is rendered with; colours are 0x00RRGGBB, shadowColour -1 for none.
struct TextStyle {
    int size = 20;
    uint32_t colour = 0xFFFFFF;
    int32_t shadowColour = 0;
    int shadowX = 0;
    int shadowY = 0;
    int face = FACE_GOTHIC;
    int weight = 0;      // 0: the settings' default
    int lineHeight = 0;  // 0: the size
};
// White text with a black shadow under it, of a size, face and weight.
TextStyle LabelStyle(int size, int face, int weight);
// Releases the plane's surface, sets the text (Shift-JIS) and the style and renders it as a
// 32-bit alpha text plane.
void RenderText(CTextFastPlane& plane, const std::string& text, const TextStyle& style);
// The width and height of a plane's rendered text (0 x 0 when it has none).
void TextSize(CTextFastPlane& plane, int& width, int& height);

// Sound effects through the application's effect list (PlaySe of the shell plays one once);
// nothing when it has none.
void PlayTableSeMode(CGameApp* app, int number, int mode);
void PlayTableSeForSeat(CGameApp* app, int number, int position);
void StopTableSe(CGameApp* app, int number);

// Builds the player card of a table position (made when missing) from a seat's record.
void BuildSeatCard(int position, const CSeatStats& stats);

// Appends one Shift-JIS line ("\n" ends it; written CR LF) to the transition log in the
// user's state folder. A log that cannot be opened drops the line.
inline constexpr char kTransitionLogName[] = "logintest.log";
void AppendTransitionLog(const std::string& line);

// The millisecond clock of the countdowns and timers.
uint32_t TableClockMs();

// "%d" of a negative number, "%u" of any other.
std::string IntToString(int value);
// The full-width digit of 0..9.
std::string FullWidthDigit(int digit);

// The event messages the table screens queue for the online service: every one carries the
// same constant and the next program-wide message number.
inline constexpr int32_t kEventMessageConstant = 67106;
uint32_t& EventMessageNumber();
// Encodes one message (kind, value, the current time, the constant, the message number) and
// appends it to text; the number goes up by one. A message the codec refuses is not
// appended: false.
bool AppendEventMessage(std::string& text, int kind, int32_t value, const int32_t* ints,
                        const uint8_t* bytes, const std::string& body = std::string());
