/*
 * Checks how CDirectDrawSurfaceManager::GetSurfaceType classifies pixel formats, and which
 * messages it reports while doing so. Each table row gives a format, the type code expected back
 * and the exact lines an ErrorCapture should collect. Recognised layouts must report nothing. A
 * null format must give -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/DirectDrawSurfaceManager.h"
#include "draw/blit/SurfaceType.h"
#include "tests/engine/ErrorCapture.h"

namespace {

// One table row: the format handed to GetSurfaceType, the expected type code and the expected
// captured lines in order.
struct FormatCase {
    const char* name;
    SurfacePixelFormat format;
    int type;
    std::vector<std::string> messages;
};

// clang-format off
const FormatCase kCases[] = {
    {"Palette", {true, 8, 1, 2, 3}, Palette8, {}},
    {"RGB565", {true, 16, 0xF800, 0x07E0, 0x001F}, RGB565, {}},
    {"RGB555", {true, 16, 0x7C00, 0x03E0, 0x001F}, RGB555, {}},
    {"RGB888", {true, 24, 0xFF0000, 0xFF00, 0xFF}, RGB888, {}},
    {"BGR888", {true, 24, 0xFF, 0xFF00, 0xFF0000}, BGR888, {}},
    {"XRGB8888", {true, 32, 0xFF0000, 0xFF00, 0xFF}, XRGB8888, {}},
    {"XBGR8888", {true, 32, 0xFF, 0xFF00, 0xFF0000}, XBGR8888, {}},
    {"Unknown16", {true, 16, 0xF00, 0xF0, 0xF}, SURFACE_UNRECOGNISED, {"CDirectDrawSurfaceManager::16bppの不明ピクセルフォーマット検出", "BMask=0xf00 BMask=0xf0 BMask=0xf"}},
    {"UnknownBitCount", {true, 15, 1, 2, 3}, SURFACE_UNRECOGNISED, {"CDirectDrawSurfaceManager::bpp不明のピクセルフォーマット検出", "nBpp=15 BMask=0x1 BMask=0x2 BMask=0x3"}},
    {"Undescribed", {false, 32, 0, 0, 0}, SURFACE_NONE, {"CDirectDrawSurfaceManager::GetSurfaceTypeでGetSurfaceDescに失敗"}},
};
// clang-format on

TEST(SurfaceFormats, ClassifyAndReport) {
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        int type = 0;
        {
            // The capture lives only inside this block, so the messages are read before it ends
            // and each case starts with none.
            ErrorCapture capture;
            type = CDirectDrawSurfaceManager::GetSurfaceType(&c.format);
            lines = capture.Messages();
        }
        EXPECT_EQ(type, c.type);
        // Comparing whole vectors checks that recognised formats produce no message at all, not
        // merely the right type.
        EXPECT_EQ(lines, c.messages);
    }
}

// A null format pointer is its own case, separate from the SURFACE_NONE row, and must return -1.
TEST(SurfaceFormats, NoSurfaceIsMinusOne) {
    EXPECT_EQ(CDirectDrawSurfaceManager::GetSurfaceType(nullptr), -1);
}

}  // namespace
