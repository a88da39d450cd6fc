/*
 * Pins the exact output of each blit operation for single pixels across the colour types, then
 * compares the two forms of the XRGB8888 blend at a rate. OnePixelBlits writes each row's source
 * and destination bytes into 1 by 1 surfaces and sets the colour key on the source. It then runs
 * BlitCell with the row's operation and rates at the default position and compares the destination
 * pixel byte for byte. BlendRateXRGB8888Forms takes one cell's routine and its withoutMmx form and
 * runs each through BlitWith. BuildBlendTables runs once before the suite.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "tests/draw/blit/BlitCellRunner.h"

namespace {

// Shared by both tests; it holds no state of its own.
class EffectValues : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite() { BuildBlendTables(); }
};

// One source pixel drawn onto one destination pixel at given rates: the worked values of every
// operation, as the pixel layouts publish them.
struct ValueCase {
    // Passed to SCOPED_TRACE so a failing row names itself.
    const char* name;
    // The group comments in the table give each operation's number, for example Add and Sub under
    // operations 2 and 3.
    BlitEffect op;
    // Cast to uint8_t at the call, so every row keeps it within 0..255; rows of operations without
    // a rate pass 0. For 16-bit words, the RGB565 rows expect rates 224 and 255 both to add
    // fourteen fifteenths of white, and rate 31 to add nothing.
    int rate;
    // Non-zero only in rows of the two-rate operations. RGB888 white onto white at rates 128 and
    // 127 stays white, while rates 128 and 128 wrap to black.
    int rate2;
    // Also fixes how many bytes the source pixel holds. In AddBGR888OntoARGB8888ByColour, channels
    // are matched by colour, not by position. BGR888 red 200 lands on ARGB8888 byte 2 and
    // saturates with 100 to 255. Green 10 + 250 also saturates, and blue 60 + 100 gives 160 in
    // byte 0.
    int sourceType;
    // Bytes in memory order, with a 16-bit word stored low byte first. So {0xE0, 0x07} is the
    // RGB565 word 0x07E0, and copied to RGB555 it is expected as {0xE0, 0x03}. The cell types add
    // an alpha byte and a fourth byte. Only the alpha's low four bits count: 0x1F behaves as 15 in
    // the rows marked Fault.
    std::vector<uint8_t> source;
    // Set on the source view before the blit; every row of an operation without a key leaves it 0.
    // KeyXByte255IsDrawn and KeyXByte0IsSkipped share the key 0x00FF8040 and the colour bytes
    // 0x40, 0x80, 0xFF, and only the one whose X byte is 0 is skipped. So the XRGB8888 X byte
    // takes part in the comparison, while KeyIgnoresAlpha shows an ARGB8888 alpha byte does not.
    uint32_t key;
    int destinationType;
    // Starting bytes. Many rows use 5 or 9 so that a skipped pixel or a kept byte stands apart
    // from a written one.
    std::vector<uint8_t> destination;
    // One whole destination pixel. In AddAlpha128Halves, 200 at alpha 128 adds 200 * 128 / 255,
    // about 100, onto 10 for 110. SubXRGB8888FromARGB8888 scales 255, 128, 10 by alpha 128 to 128,
    // 64, 5 and subtracts them from 200, 100, 50, giving 72, 36, 45. With rate 128 as well, the
    // factor becomes 128 * 128 / 255 = 64, giving 136, 68, 48.
    std::vector<uint8_t> expected;
};

// clang-format off
const ValueCase kValueCases[] = {
    // Operations 0, 1 and 10.
    {"RGB565WhiteToRGB888", BlitEffect::Copy, 0, 0, RGB565, {0xFF, 0xFF}, 0, RGB888, {0, 0, 0}, {0xF8, 0xFC, 0xF8}},
    {"RGB565WhiteToXRGB8888", BlitEffect::Copy, 0, 0, RGB565, {0xFF, 0xFF}, 0, XRGB8888, {9, 9, 9, 9}, {0xF8, 0xFC, 0xF8, 0}},
    {"RGB565GreenToRGB555", BlitEffect::Copy, 0, 0, RGB565, {0xE0, 0x07}, 0, RGB555, {0, 0}, {0xE0, 0x03}},
    {"RGB555WhiteToRGB565", BlitEffect::Copy, 0, 0, RGB555, {0xFF, 0x7F}, 0, RGB565, {0, 0}, {0xDF, 0xFF}},
    {"RGB555Bit15IgnoredToRGB565", BlitEffect::Copy, 0, 0, RGB555, {0x00, 0x80}, 0, RGB565, {1, 1}, {0, 0}},
    {"OpaqueCellToARGB8888", BlitEffect::Copy, 0, 0, ARGB4565, {0x00, 0xF8, 15, 0}, 0, ARGB8888, {0, 0, 0, 0}, {0, 0, 248, 240}},
    {"ARGB8888ToCell565KeepsByte3", BlitEffect::Copy, 0, 0, ARGB8888, {64, 128, 255, 128}, 0, ARGB4565, {0, 0, 0, 0x77}, {0x08, 0xFC, 8, 0x77}},
    {"ARGB8888ToCell555", BlitEffect::Copy, 0, 0, ARGB8888, {64, 128, 255, 128}, 0, ARGB4555, {0, 0, 0, 0x77}, {0x08, 0x7E, 8, 0x77}},
    {"XByteNeverCarriedToARGB8888", BlitEffect::Copy, 0, 0, XRGB8888, {1, 2, 3, 171}, 0, ARGB8888, {0, 0, 0, 0}, {1, 2, 3, 255}},
    {"XByteNeverCarriedToXBGR8888", BlitEffect::Copy, 0, 0, XRGB8888, {1, 2, 3, 171}, 0, XBGR8888, {0, 0, 0, 9}, {3, 2, 1, 0}},
    {"RGB888ToBGR888", BlitEffect::Copy, 0, 0, RGB888, {10, 20, 30}, 0, BGR888, {0, 0, 0}, {30, 20, 10}},
    {"RGB888ToXRGB8888", BlitEffect::Copy, 0, 0, RGB888, {10, 20, 30}, 0, XRGB8888, {9, 9, 9, 9}, {10, 20, 30, 0}},
    {"SameTypeARGB8888KeepsAlpha", BlitEffect::Copy, 0, 0, ARGB8888, {1, 2, 3, 4}, 0, ARGB8888, {0, 0, 0, 0}, {1, 2, 3, 4}},
    {"SameTypeCellKeepsByte3", BlitEffect::Copy, 0, 0, ARGB4555, {1, 2, 3, 4}, 0, ARGB4555, {0, 0, 0, 9}, {1, 2, 3, 9}},
    {"KeyXByte255IsDrawn", BlitEffect::ColorKey, 0, 0, XRGB8888, {64, 128, 255, 255}, 0x00FF8040, XRGB8888, {0, 0, 0, 0}, {64, 128, 255, 255}},
    {"KeyXByte0IsSkipped", BlitEffect::ColorKey, 0, 0, XRGB8888, {64, 128, 255, 0}, 0x00FF8040, XRGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"KeyIgnoresAlpha", BlitEffect::ColorKey, 0, 0, ARGB8888, {64, 128, 255, 18}, 0x00FF8040, ARGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"KeyBlueOffByOneIsDrawn", BlitEffect::ColorKey, 0, 0, ARGB8888, {65, 128, 255, 18}, 0x00FF8040, ARGB8888, {5, 5, 5, 5}, {65, 128, 255, 18}},
    {"KeyIgnoresCellAlpha", BlitEffect::ColorKey, 0, 0, ARGB4565, {0x08, 0xFC, 3, 0}, 0x80FF8040, ARGB4565, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"KeyRGB555Bit15IsDrawn", BlitEffect::ColorKey, 0, 0, RGB555, {0x1F, 0xFC}, 0x00FF00FF, RGB555, {5, 5}, {0x1F, 0xFC}},
    {"KeyDroppedBitsSelectBlack", BlitEffect::ColorKey, 0, 0, RGB565, {0, 0}, 0x00070307, RGB565, {5, 5}, {5, 5}},
    {"KeyedCellFromRGB565", BlitEffect::ColorKey, 0, 0, RGB565, {0x34, 0x12}, 0, ARGB4565, {0, 0, 0, 9}, {0x34, 0x12, 15, 9}},
    // Red 16, green 33, blue 16: each channel maximum * 8 / 15.
    {"AlphaCell8WhiteOverBlack", BlitEffect::AlphaBlend, 0, 0, ARGB4565, {0xFF, 0xFF, 8, 0}, 0, RGB565, {0, 0}, {0x30, 0x84}},
    {"AlphaCell0LeavesThePixel", BlitEffect::AlphaBlend, 0, 0, ARGB4565, {0xFF, 0xFF, 0, 0}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"AlphaCell15CopiesTheWord", BlitEffect::AlphaBlend, 0, 0, ARGB4555, {0x34, 0x12, 15, 0}, 0, RGB555, {0xFF, 0x7F}, {0x34, 0x12}},
    {"AlphaEqualColoursKeepTheXByte", BlitEffect::AlphaBlend, 0, 0, ARGB8888, {1, 2, 3, 100}, 0, XRGB8888, {1, 2, 3, 77}, {1, 2, 3, 77}},
    {"AlphaZeroClearsTheXByte", BlitEffect::AlphaBlend, 0, 0, ARGB8888, {1, 2, 3, 0}, 0, XRGB8888, {1, 2, 4, 77}, {1, 2, 4, 0}},
    {"AlphaOverClearSourceMakesOpaque", BlitEffect::AlphaBlend, 0, 0, ARGB8888, {9, 9, 9, 0}, 0, ARGB8888, {1, 2, 3, 100}, {1, 2, 3, 255}},
    {"AlphaOverBothClearLeaves", BlitEffect::AlphaBlend, 0, 0, ARGB8888, {9, 9, 9, 0}, 0, ARGB8888, {1, 2, 3, 0}, {1, 2, 3, 0}},
    {"AlphaCellOverLowersAlpha", BlitEffect::AlphaBlend, 0, 0, ARGB4565, {9, 9, 0, 0}, 0, ARGB4565, {1, 2, 1, 7}, {1, 2, 0, 7}},
    // Operations 2 and 3.
    {"Add565GreenAndRedSaturateAlone", BlitEffect::Add, 0, 0, RGB565, {0x44, 0x29}, 0, RGB565, {0x83, 0xF7}, {0xE7, 0xFF}},
    {"Add565AlphaCell15Adds14Fifteenths", BlitEffect::Add, 0, 0, ARGB4565, {0xFF, 0xFF, 15, 0}, 0, RGB565, {0, 0}, {0x5C, 0xE7}},
    {"Add565AlphaCell1AddsNothing", BlitEffect::Add, 0, 0, ARGB4565, {0xFF, 0xFF, 1, 0}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"Add555AlphaCell15AddsTheWhole", BlitEffect::Add, 0, 0, ARGB4555, {0xFF, 0x7F, 15, 0}, 0, RGB555, {0, 0}, {0xFF, 0x7F}},
    {"Sub555KeepsBit15", BlitEffect::Sub, 0, 0, RGB555, {0x01, 0x80}, 0, RGB555, {0x10, 0x80}, {0x0F, 0x80}},
    {"AddAlpha255Unscaled", BlitEffect::Add, 0, 0, ARGB8888, {200, 0, 0, 255}, 0, XRGB8888, {10, 10, 10, 9}, {210, 10, 10, 9}},
    {"AddAlpha0AddsNothing", BlitEffect::Add, 0, 0, ARGB8888, {200, 200, 200, 0}, 0, XRGB8888, {10, 10, 10, 9}, {10, 10, 10, 9}},
    {"AddAlpha128Halves", BlitEffect::Add, 0, 0, ARGB8888, {200, 0, 0, 128}, 0, XRGB8888, {10, 10, 10, 9}, {110, 10, 10, 9}},
    {"AddXBytesSum", BlitEffect::Add, 0, 0, XRGB8888, {1, 1, 1, 0x10}, 0, XRGB8888, {1, 1, 1, 0x20}, {2, 2, 2, 0x30}},
    {"SubXBytesWrap", BlitEffect::Sub, 0, 0, XBGR8888, {1, 1, 1, 0x20}, 0, XBGR8888, {5, 5, 5, 0x10}, {4, 4, 4, 0xF0}},
    {"AddCellKeepsAlpha", BlitEffect::Add, 0, 0, RGB565, {0x10, 0x84}, 0, ARGB4565, {0x10, 0x84, 7, 0x77}, {0xFF, 0xFF, 7, 0x77}},
    {"SubCellToBlackKeepsAlpha", BlitEffect::Sub, 0, 0, ARGB4565, {0xFF, 0xFF, 3, 0}, 0, ARGB4565, {0x34, 0x12, 7, 0x77}, {0, 0, 7, 0x77}},
    {"AddCell555ClearsBit15", BlitEffect::Add, 0, 0, RGB555, {0x01, 0x00}, 0, ARGB4555, {0x00, 0x80, 7, 0}, {0x01, 0x00, 7, 0}},
    {"SubOpaqueToBlack", BlitEffect::Sub, 0, 0, XRGB8888, {255, 255, 255, 0}, 0, ARGB8888, {1, 2, 3, 4}, {0, 0, 0, 255}},
    {"AddClearAlphaSourceCountsInFull", BlitEffect::Add, 0, 0, ARGB8888, {100, 0, 0, 0}, 0, ARGB8888, {10, 10, 10, 4}, {110, 10, 10, 255}},
    {"AddBGR888OntoARGB8888ByColour", BlitEffect::Add, 0, 0, BGR888, {200, 10, 60}, 0, ARGB8888, {100, 250, 100, 9}, {160, 255, 255, 255}},
    // XBGR8888 minus ABGR8888 writes 0 to the X byte; its XRGB8888 twin keeps it.
    {"SubXBGR8888FromABGR8888", BlitEffect::Sub, 0, 0, ABGR8888, {255, 128, 10, 128}, 0, XBGR8888, {200, 100, 50, 77}, {72, 36, 45, 0}},
    {"SubXRGB8888FromARGB8888", BlitEffect::Sub, 0, 0, ARGB8888, {255, 128, 10, 128}, 0, XRGB8888, {200, 100, 50, 77}, {72, 36, 45, 77}},
    {"SubXBGR8888ClearSourceStillZeroes", BlitEffect::Sub, 0, 0, ABGR8888, {255, 128, 10, 0}, 0, XBGR8888, {200, 100, 50, 77}, {200, 100, 50, 0}},
    // Operations 4 and 5: the key is compared before any scaling.
    {"AddKey565FromMagenta", BlitEffect::AddColorKey, 0, 0, RGB565, {0x1F, 0xF8}, 0x00FF00FF, ARGB4565, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"AddKey565DroppedBitsSameWord", BlitEffect::AddColorKey, 0, 0, RGB565, {0x1F, 0xF8}, 0x00FA03FA, ARGB4565, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"AddKeyCellSkippedWhateverAlpha", BlitEffect::AddColorKey, 0, 0, ARGB4565, {0x1F, 0xF8, 15, 0}, 0x00FF00FF, ARGB4565, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"AddKeyCellAlpha1AddsBlack", BlitEffect::AddColorKey, 0, 0, ARGB4565, {0xFF, 0xFF, 1, 0}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"AddKeyXRGB8888XByteBreaksTheKey", BlitEffect::AddColorKey, 0, 0, XRGB8888, {1, 2, 3, 0x12}, 0x00030201, ARGB8888, {10, 10, 10, 4}, {11, 12, 13, 255}},
    {"AddKeyXRGB8888KeySkippedKeepsAlpha", BlitEffect::AddColorKey, 0, 0, XRGB8888, {1, 2, 3, 0}, 0x00030201, ARGB8888, {10, 10, 10, 4}, {10, 10, 10, 4}},
    {"AddKeyXBytesSum", BlitEffect::AddColorKey, 0, 0, XRGB8888, {1, 2, 3, 0x12}, 0x00030201, XRGB8888, {10, 10, 10, 4}, {11, 12, 13, 0x16}},
    {"SubKeyXBGR8888FromABGR8888Skipped", BlitEffect::SubColorKey, 0, 0, ABGR8888, {3, 2, 1, 77}, 0x00030201, XBGR8888, {10, 10, 10, 4}, {10, 10, 10, 4}},
    {"SubKeyXBGR8888FromABGR8888ZeroesX", BlitEffect::SubColorKey, 0, 0, ABGR8888, {255, 128, 10, 128}, 0x00030201, XBGR8888, {200, 100, 50, 77}, {72, 36, 45, 0}},
    {"SubKeyXRGB8888FromARGB8888KeepsX", BlitEffect::SubColorKey, 0, 0, ARGB8888, {255, 128, 10, 128}, 0x00030201, XRGB8888, {200, 100, 50, 77}, {72, 36, 45, 77}},
    // Operations 6 and 7: the rate levels and the rate times the alpha.
    {"AddRate555Rate255AddsTheWhole", BlitEffect::AddRate, 255, 0, RGB555, {0xFF, 0x7F}, 0, RGB555, {0, 0}, {0xFF, 0x7F}},
    {"AddRate565Rate255Adds14Fifteenths", BlitEffect::AddRate, 255, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0, 0}, {0x5C, 0xE7}},
    {"AddRate565Rate224AsRate255", BlitEffect::AddRate, 224, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0, 0}, {0x5C, 0xE7}},
    {"AddRate565Rate31AddsNothing", BlitEffect::AddRate, 31, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"AddRate555Rate16AddsOneFifteenth", BlitEffect::AddRate, 16, 0, RGB555, {0xFF, 0x7F}, 0, RGB555, {0, 0}, {0x42, 0x08}},
    {"AddRateXRGB8888Rate128KeepsX", BlitEffect::AddRate, 128, 0, XRGB8888, {200, 0, 0, 0x55}, 0, XRGB8888, {10, 10, 10, 0x11}, {110, 10, 10, 0x11}},
    {"AddRateXRGB8888FromAlpha128", BlitEffect::AddRate, 128, 0, ARGB8888, {200, 0, 0, 128}, 0, XRGB8888, {10, 10, 10, 0x11}, {60, 10, 10, 0x11}},
    {"AddRateCell15Rate128To565IsLevel6", BlitEffect::AddRate, 128, 0, ARGB4565, {0xFF, 0xFF, 15, 0}, 0, RGB565, {0, 0}, {0x2C, 0x63}},
    {"AddRateCell15Rate128To555IsLevel7", BlitEffect::AddRate, 128, 0, ARGB4555, {0xFF, 0x7F, 15, 0}, 0, RGB555, {0, 0}, {0xCE, 0x39}},
    {"AddRateCell555KeepsAlphaClearsBit15", BlitEffect::AddRate, 255, 0, RGB555, {0x01, 0x00}, 0, ARGB4555, {0x00, 0x80, 7, 0x77}, {0x01, 0x00, 7, 0x77}},
    {"AddRate555KeepsBit15", BlitEffect::AddRate, 255, 0, RGB555, {0x01, 0x00}, 0, RGB555, {0x00, 0x80}, {0x01, 0x80}},
    {"AddRateRate0StillOpaque", BlitEffect::AddRate, 0, 0, RGB888, {200, 200, 200}, 0, ARGB8888, {10, 10, 10, 4}, {10, 10, 10, 255}},
    {"AddRateBGR888RedToRedByte", BlitEffect::AddRate, 255, 0, BGR888, {100, 0, 0}, 0, ARGB8888, {0, 0, 0, 4}, {0, 0, 100, 255}},
    {"SubRateNeverWraps", BlitEffect::SubRate, 255, 0, RGB888, {200, 0, 0}, 0, RGB888, {100, 5, 5}, {0, 5, 5}},
    {"SubRateXBGR8888FromABGR8888Rate128", BlitEffect::SubRate, 128, 0, ABGR8888, {255, 128, 10, 128}, 0, XBGR8888, {200, 100, 50, 77}, {136, 68, 48, 0}},
    {"SubRateXBGR8888Rate0ZeroesX", BlitEffect::SubRate, 0, 0, ABGR8888, {255, 128, 10, 128}, 0, XBGR8888, {200, 100, 50, 77}, {200, 100, 50, 0}},
    {"SubRateXRGB8888FromARGB8888Rate128KeepsX", BlitEffect::SubRate, 128, 0, ARGB8888, {255, 128, 10, 128}, 0, XRGB8888, {200, 100, 50, 77}, {136, 68, 48, 77}},
    // Fault: a cell alpha byte above 15 scaled the rate by 16 * alpha unmasked.
    {"AddRateCellAlphaMasked", BlitEffect::AddRate, 255, 0, ARGB4555, {0xFF, 0x7F, 0x1F, 0}, 0, RGB555, {0, 0}, {0xFF, 0x7F}},
    // Operation 14: 16 levels between 16-bit words, the rate times the alpha for alpha sources.
    {"BlendRate565Rate15LeavesTheDestination", BlitEffect::BlendRate, 15, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"BlendRate565Rate240CopiesTheSource", BlitEffect::BlendRate, 240, 0, RGB565, {0x34, 0x12}, 0, RGB565, {0, 0}, {0x34, 0x12}},
    {"BlendRate565Rate128WhiteOverBlack", BlitEffect::BlendRate, 128, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0, 0}, {0x30, 0x84}},
    {"BlendRateCell15Rate128IsLevel7", BlitEffect::BlendRate, 128, 0, ARGB4565, {0xFF, 0xFF, 15, 0}, 0, RGB565, {0, 0}, {0xAE, 0x73}},
    {"BlendRateCell0LeavesTheDestination", BlitEffect::BlendRate, 255, 0, ARGB4565, {0xFF, 0xFF, 0, 0}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"BlendRateOpaqueEvenAtRate0", BlitEffect::BlendRate, 0, 0, XRGB8888, {1, 2, 3, 0}, 0, ARGB8888, {4, 5, 6, 7}, {4, 5, 6, 255}},
    {"BlendRateEqualColourKeepsAlpha", BlitEffect::BlendRate, 0, 0, XRGB8888, {4, 5, 6, 0}, 0, ARGB8888, {4, 5, 6, 7}, {4, 5, 6, 7}},
    {"BlendRateCrossedEqualBytesBlend", BlitEffect::BlendRate, 255, 0, BGR888, {10, 20, 30}, 0, ARGB8888, {10, 20, 30, 5}, {30, 20, 10, 255}},
    {"BlendRateCellRate255CopiesTheWord", BlitEffect::BlendRate, 255, 0, RGB565, {0x34, 0x12}, 0, ARGB4565, {0xFF, 0xFF, 9, 0x77}, {0x34, 0x12, 9, 0x77}},
    {"BlendRateCellRate0KeepsTheWord", BlitEffect::BlendRate, 0, 0, RGB565, {0x34, 0x12}, 0, ARGB4565, {0xCD, 0xAB, 9, 0x77}, {0xCD, 0xAB, 9, 0x77}},
    {"BlendRateXBGR8888Rate128", BlitEffect::BlendRate, 128, 0, XBGR8888, {255, 0, 0, 0}, 0, XBGR8888, {0, 0, 0, 9}, {128, 0, 0, 0}},
    // Fault: a cell alpha byte above 15 indexed the rate by 16 * alpha unmasked.
    {"BlendRateCellAlphaMasked", BlitEffect::BlendRate, 255, 0, ARGB4565, {0xFF, 0xFF, 0x1F, 0}, 0, RGB565, {0, 0}, {0xFF, 0xFF}},
    // Operation 15: the key on the unscaled source, then the step of operation 14.
    {"BlendRateKeySkippedAtRate255", BlitEffect::BlendRateColorKey, 255, 0, RGB565, {0x1F, 0xF8}, 0x00FF00FF, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"BlendRateKeyAlphaNotCompared", BlitEffect::BlendRateColorKey, 255, 0, ARGB8888, {64, 128, 255, 18}, 0x00FF8040, XRGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"BlendRateKeyCellAlphaNotCompared", BlitEffect::BlendRateColorKey, 255, 0, ARGB4565, {0x1F, 0xF8, 9, 0}, 0x00FF00FF, ARGB4565, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"BlendRateKeyXByteBreaksTheKey", BlitEffect::BlendRateColorKey, 255, 0, XRGB8888, {1, 2, 3, 0x80}, 0x00030201, XRGB8888, {5, 5, 5, 5}, {1, 2, 3, 0}},
    {"BlendRateKeyBit15BreaksTheKey", BlitEffect::BlendRateColorKey, 255, 0, RGB555, {0x1F, 0xFC}, 0x00FF00FF, RGB555, {0, 0}, {0x1F, 0x7C}},
    {"BlendRateKeyRate0MakesOpaque", BlitEffect::BlendRateColorKey, 0, 0, XRGB8888, {1, 2, 3, 0}, 0x00FFFFFF, ARGB8888, {4, 5, 6, 7}, {4, 5, 6, 255}},
    // Operation 16: sums wrap, 16-bit words carry from channel to channel.
    {"TwoRates565Levels8And7", BlitEffect::BlendTwoRates, 0x80, 0x70, RGB565, {0xFF, 0xFF}, 0, RGB565, {0xFF, 0xFF}, {0xDE, 0xF7}},
    {"TwoRates565RedCarryIsLost", BlitEffect::BlendTwoRates, 0xF0, 0xF0, RGB565, {0x00, 0x80}, 0, RGB565, {0x00, 0x80}, {0x00, 0x00}},
    {"TwoRates565BlueCarriesIntoGreen", BlitEffect::BlendTwoRates, 0xF0, 0xF0, RGB565, {0x10, 0x00}, 0, RGB565, {0x10, 0x00}, {0x20, 0x00}},
    {"TwoRates565RedWraps", BlitEffect::BlendTwoRates, 0xF0, 0xF0, RGB565, {0x00, 0xF8}, 0, RGB565, {0x00, 0xF8}, {0x00, 0xF0}},
    {"TwoRates555RedCarrySetsBit15", BlitEffect::BlendTwoRates, 0xF0, 0xF0, RGB555, {0x00, 0x7C}, 0, RGB555, {0x00, 0x7C}, {0x00, 0xF8}},
    {"TwoRates888FullWraps", BlitEffect::BlendTwoRates, 255, 255, RGB888, {200, 200, 200}, 0, RGB888, {100, 100, 100}, {44, 44, 44}},
    {"TwoRates888HalvesWrapToBlack", BlitEffect::BlendTwoRates, 128, 128, RGB888, {255, 255, 255}, 0, RGB888, {255, 255, 255}, {0, 0, 0}},
    {"TwoRates888JustBelowStaysWhite", BlitEffect::BlendTwoRates, 128, 127, RGB888, {255, 255, 255}, 0, RGB888, {255, 255, 255}, {255, 255, 255}},
    {"TwoRatesCellSourceLevels", BlitEffect::BlendTwoRates, 255, 128, ARGB4565, {0xFF, 0xFF, 8, 0}, 0, RGB565, {0xFF, 0xFF}, {0xDE, 0xF7}},
    {"TwoRatesCellAlpha0AddsNothing", BlitEffect::BlendTwoRates, 255, 0, ARGB4565, {0xFF, 0xFF, 0, 0}, 0, RGB565, {0x34, 0x12}, {0, 0}},
    {"TwoRatesXKeepsColourClearsX", BlitEffect::BlendTwoRates, 0, 255, XRGB8888, {9, 9, 9, 9}, 0, XRGB8888, {1, 2, 3, 4}, {1, 2, 3, 0}},
    {"TwoRatesClearDestinationDropsItsColour", BlitEffect::BlendTwoRates, 255, 255, ARGB8888, {50, 50, 50, 255}, 0, ARGB8888, {100, 100, 100, 0}, {50, 50, 50, 255}},
    {"TwoRatesSourceAlphaHalves", BlitEffect::BlendTwoRates, 255, 0, ARGB8888, {200, 0, 0, 128}, 0, ARGB8888, {9, 9, 9, 9}, {100, 0, 0, 255}},
    {"TwoRatesCrossedBGR888", BlitEffect::BlendTwoRates, 255, 0, BGR888, {10, 20, 30}, 0, ARGB8888, {9, 9, 9, 9}, {30, 20, 10, 255}},
    {"TwoRatesCellCopiesTheWord", BlitEffect::BlendTwoRates, 255, 0, RGB565, {0x34, 0x12}, 0, ARGB4565, {0xFF, 0xFF, 9, 0x77}, {0x34, 0x12, 9, 0x77}},
    {"TwoRatesCellWrapsEachChannel", BlitEffect::BlendTwoRates, 255, 255, RGB565, {0xFF, 0xFF}, 0, ARGB4565, {0xFF, 0xFF, 15, 0x77}, {0x5C, 0xE7, 15, 0x77}},
    // Operation 17.
    {"TwoRatesKeySkipped", BlitEffect::BlendTwoRatesColorKey, 0, 0, ARGB8888, {64, 128, 255, 18}, 0x00FF8040, ARGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"TwoRatesKeyXByteBreaksTheKey", BlitEffect::BlendTwoRatesColorKey, 255, 0, XRGB8888, {1, 2, 3, 0x80}, 0x00030201, XRGB8888, {5, 5, 5, 5}, {1, 2, 3, 0}},
    {"TwoRatesKeyXByteBreaksTheKeyOntoAlpha", BlitEffect::BlendTwoRatesColorKey, 255, 0, XRGB8888, {1, 2, 3, 0x80}, 0x00030201, ABGR8888, {5, 5, 5, 5}, {3, 2, 1, 255}},
    {"TwoRatesKeyCellAlphaNotCompared", BlitEffect::BlendTwoRatesColorKey, 255, 255, ARGB4565, {0x1F, 0xF8, 3, 0}, 0x00FF00FF, ARGB4565, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"TwoRatesKeyRates0GiveBlack", BlitEffect::BlendTwoRatesColorKey, 0, 0, BGR888, {1, 2, 3}, 0x00FFFFFF, BGR888, {4, 5, 6}, {0, 0, 0}},
    // Operations 8 and 9: the rate levels of the 16-bit words, the key on the unscaled source.
    {"AddRateKey565Rate0LeavesTheDestination", BlitEffect::AddRateColorKey, 0, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"AddRateKey565Rate255Adds14Fifteenths", BlitEffect::AddRateColorKey, 255, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0, 0}, {0x5C, 0xE7}},
    {"AddRateKey555Rate255AddsTheWhole", BlitEffect::AddRateColorKey, 255, 0, RGB555, {0xFF, 0x7F}, 0, RGB555, {0, 0}, {0xFF, 0x7F}},
    {"AddRateKey565Rate1FIsLevel0", BlitEffect::AddRateColorKey, 0x1F, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0, 0}, {0, 0}},
    {"AddRateKey555Rate1FIsLevel1", BlitEffect::AddRateColorKey, 0x1F, 0, RGB555, {0xFF, 0x7F}, 0, RGB555, {0, 0}, {0x42, 0x08}},
    {"AddRateKey565Rate20IsLevel2", BlitEffect::AddRateColorKey, 0x20, 0, RGB565, {0xFF, 0xFF}, 0, RGB565, {0, 0}, {0x04, 0x21}},
    {"AddRateKey555Rate20IsLevel2", BlitEffect::AddRateColorKey, 0x20, 0, RGB555, {0xFF, 0x7F}, 0, RGB555, {0, 0}, {0x84, 0x10}},
    {"AddRateKey555KeepsBit15", BlitEffect::AddRateColorKey, 255, 0, RGB555, {0x01, 0x00}, 0, RGB555, {0x00, 0x80}, {0x01, 0x80}},
    {"AddRateKeyBGR888FullRate", BlitEffect::AddRateColorKey, 255, 0, BGR888, {200, 100, 50}, 0, BGR888, {100, 100, 100}, {255, 200, 150}},
    {"AddRateKeyXRGB8888KeepsTheXByte", BlitEffect::AddRateColorKey, 128, 0, XRGB8888, {200, 0, 0, 0x40}, 0, XRGB8888, {10, 10, 10, 0x11}, {110, 10, 10, 0x11}},
    {"AddRateKeyXRGB8888XByteBreaksTheKey", BlitEffect::AddRateColorKey, 255, 0, XRGB8888, {1, 2, 3, 0x40}, 0x00030201, XRGB8888, {10, 10, 10, 0}, {11, 12, 13, 0}},
    {"AddRateKeyXRGB8888KeyIsSkipped", BlitEffect::AddRateColorKey, 255, 0, XRGB8888, {1, 2, 3, 0}, 0x00030201, XRGB8888, {10, 10, 10, 9}, {10, 10, 10, 9}},
    {"SubRateKeyNeverWraps", BlitEffect::SubRateColorKey, 255, 0, XBGR8888, {200, 5, 0, 0}, 0, XBGR8888, {100, 10, 10, 7}, {0, 5, 10, 7}},
    // The same-type alpha pairs: a' = rate * alpha / 255 scales the colour, alpha becomes 255.
    {"AddRateKeyARGB8888RateTimesAlpha", BlitEffect::AddRateColorKey, 128, 0, ARGB8888, {200, 0, 0, 255}, 0, ARGB8888, {10, 10, 10, 7}, {110, 10, 10, 255}},
    {"AddRateKeyARGB8888ClearSourceMakesOpaque", BlitEffect::AddRateColorKey, 255, 0, ARGB8888, {200, 200, 200, 0}, 0, ARGB8888, {10, 10, 10, 7}, {10, 10, 10, 255}},
    {"AddRateKeyARGB8888KeySkippedWhateverAlpha", BlitEffect::AddRateColorKey, 255, 0, ARGB8888, {64, 128, 255, 18}, 0x00FF8040, ARGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"AddRateKeyABGR8888ByColour", BlitEffect::AddRateColorKey, 255, 0, ABGR8888, {200, 0, 0, 255}, 0, ABGR8888, {10, 10, 10, 7}, {210, 10, 10, 255}},
    {"SubRateKeyARGB8888ReadsTheRate", BlitEffect::SubRateColorKey, 128, 0, ARGB8888, {200, 0, 0, 255}, 0, ARGB8888, {150, 10, 10, 7}, {50, 10, 10, 255}},
    {"AddRateKeyCellKeySkippedWhateverAlpha", BlitEffect::AddRateColorKey, 255, 0, ARGB4565, {0x08, 0xFC, 3, 0}, 0x80FF8040, ARGB4565, {0x34, 0x12, 9, 0x77}, {0x34, 0x12, 9, 0x77}},
    // An opaque cell at rate 255: e = 240, level 14 for 565, 15 for 555; alpha and byte 3 stay.
    {"AddRateKeyCell565", BlitEffect::AddRateColorKey, 255, 0, ARGB4565, {0xFF, 0xFF, 15, 0}, 0, ARGB4565, {0, 0, 9, 0x77}, {0x5C, 0xE7, 9, 0x77}},
    {"AddRateKeyCell555ClearsBit15", BlitEffect::AddRateColorKey, 255, 0, ARGB4555, {0xFF, 0x7F, 15, 0}, 0, ARGB4555, {0, 0x80, 9, 0x77}, {0xFF, 0x7F, 9, 0x77}},
    // Fault: a cell alpha byte above 15 scaled the rate by 16 * alpha unmasked.
    {"AddRateKeyCellAlphaMasked", BlitEffect::AddRateColorKey, 255, 0, ARGB4555, {0xFF, 0x7F, 0x1F, 0}, 0, ARGB4555, {0, 0, 9, 0}, {0xFF, 0x7F, 9, 0}},
};
// clang-format on

TEST_F(EffectValues, OnePixelBlits) {
    // An ASSERT failure on a blit's return value ends the whole loop. A mismatched pixel is only
    // an EXPECT failure, so later rows still run.
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        // One pixel each, so the default position covers the whole surface and the blit has
        // exactly one pixel to write.
        TestPixels source(1, 1, c.sourceType), destination(1, 1, c.destinationType);
        // Copies as many bytes as the row lists, which is one pixel of its type.
        std::copy(c.source.begin(), c.source.end(), source.Pixel(0, 0));
        std::copy(c.destination.begin(), c.destination.end(), destination.Pixel(0, 0));
        // The key is carried by the source surface view, not by the operation.
        source.View().colorKey = c.key;
        // Default-constructed with no point, size or rectangles; the clip table's
        // WholeSourceAtOrigin row expects such a position to draw the whole source unscaled at 0,
        // 0.
        BlitPosition position;
        ASSERT_EQ(BlitCell(c.op, destination, source, position, static_cast<uint8_t>(c.rate),
                           static_cast<uint8_t>(c.rate2)),
                  0);
        // Compares expected.size() bytes from the pixel, so each row's expected vector decides how
        // much of the pixel is checked. SubXBytesWrap shows the X bytes of XBGR8888 wrapping, with
        // 0x10 - 0x20 giving 0xF0, while the colour bytes give 5 - 1 = 4.
        EXPECT_EQ(std::vector<uint8_t>(destination.Pixel(0, 0),
                                       destination.Pixel(0, 0) + c.expected.size()),
                  c.expected);
    }
}

// The two forms of the blend at a rate between XRGB8888 surfaces: the MMX form weighs by
// r / 256 and (255 - r) / 256 and writes equal colours too, the plain one by r / 255.
struct FormsCase {
    // The blend rate r, passed as the only rate.
    int rate;
    // Written to all three colour bytes of the source, whose X byte is 0x44.
    uint8_t source;
    // Written to all three colour bytes of the destination, whose X byte is 0x33.
    uint8_t destination;
    // Colour bytes expected from the MMX form. Rate 255 with 200 onto 0 gives 200 * 255 / 256 =
    // 199.2, so 199, and rate 128 with 255 onto 0 gives 127.5, so 127. At rate 77 the weights 77
    // and 178 sum to 255, so even 60 onto 60 drops to 59.
    uint8_t mmx;
    // Colour bytes expected from the plain form: 200 * 255 / 255 = 200, and 255 * 128 / 255 = 128.
    // In the rate 77 row source equals destination, so the pixel is skipped and 60 stays.
    uint8_t plain;
};

// clang-format off
const FormsCase kFormsCases[] = {
    {255, 200, 0, 199, 200},
    {0, 0, 50, 49, 50},
    {128, 255, 0, 127, 128},
    {77, 60, 60, 59, 60},
};
// clang-format on

TEST_F(EffectValues, BlendRateXRGB8888Forms) {
    // The BlendRate cell for XRGB8888 onto XRGB8888. Its routine field is run as the MMX form and
    // withoutMmx as the plain one.
    const BlitCellLookup cell =
        FindBlitCell(static_cast<int>(BlitEffect::BlendRate), XRGB8888, XRGB8888);
    for (const FormsCase& c : kFormsCases) {
        // Each case runs once per form on fresh surfaces.
        for (bool mmx : {true, false}) {
            SCOPED_TRACE("rate " + std::to_string(c.rate) + (mmx ? " MMX" : " plain"));
            TestPixels source(1, 1, XRGB8888), destination(1, 1, XRGB8888);
            // The X bytes 0x44 and 0x33 differ from every expected X value, so the result's X byte
            // shows whether the pixel was written.
            const uint8_t s[4] = {c.source, c.source, c.source, 0x44};
            const uint8_t d[4] = {c.destination, c.destination, c.destination, 0x33};
            std::copy(s, s + 4, source.Pixel(0, 0));
            std::copy(d, d + 4, destination.Pixel(0, 0));
            BlitPosition position;
            ASSERT_EQ(BlitWith(mmx ? cell.routine : cell.withoutMmx, destination, source, position,
                               static_cast<uint8_t>(c.rate)),
                      0);
            const uint8_t expected = mmx ? c.mmx : c.plain;
            // Only the plain form skips a pixel whose colour bytes already equal the source's, and
            // a skipped pixel keeps its X byte 0x33. Every written pixel, including the MMX form
            // writing equal colours, is expected to get X byte 0.
            const bool skipped = !mmx && c.source == c.destination;
            EXPECT_EQ(std::vector<uint8_t>(destination.Pixel(0, 0), destination.Pixel(0, 0) + 4),
                      std::vector<uint8_t>({expected, expected, expected,
                                            static_cast<uint8_t>(skipped ? 0x33 : 0)}));
        }
    }
}

}  // namespace
