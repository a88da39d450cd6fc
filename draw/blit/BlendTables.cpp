/*
 * Fills the process-wide lookup tables that the blitters read. StartBlendTables may begin the four
 * blend tables on a worker thread. BuildBlendTables, under the same mutex, then either waits for
 * that work or fills the tables on the caller's thread, and only it sets g_filled, so the tables
 * are only sure to be complete once BuildBlendTables has returned. The palette table is separate,
 * and each call rebuilds it from the entries passed.
 */
#include "draw/blit/BlendTables.h"

#include <cstdlib>
#include <future>
#include <mutex>
#include <system_error>

uint8_t MulDiv255Table[256][256];
uint8_t MulInv255Table[256][256];
uint16_t Level565Table[16][65536];
uint16_t Level555Table[16][65536];
uint8_t Rgb555ToPaletteTable[32768];

namespace {

// The tables hold constants: they are filled once per process.
std::mutex g_lock;
// Valid from a successful start until BuildBlendTables calls get(), which leaves it invalid again;
// after that, g_filled alone stops any further start.
std::future<void> g_filling;
bool g_filled = false;

void FillBlendTables() {
    for (int a = 0; a < 256; ++a) {
        for (int x = 0; x < 256; ++x) {
            // Truncating division: a = 128 with x = 255 gives 128, while a = 1 with x = 254 gives
            // 0.
            MulDiv255Table[a][x] = static_cast<uint8_t>(a * x / 255);
            MulInv255Table[a][x] = static_cast<uint8_t>(x * (255 - a) / 255);
        }
    }
    for (int level = 0; level < 16; ++level) {
        // scaled[c] = c * level / 15 for every channel value of up to six bits.
        int scaled[64];
        for (int c = 0; c < 64; ++c) {
            // For example, c = 31 at level 8 gives 248 / 15 = 16; since the result never exceeds
            // c, it stays inside its channel's bit field.
            scaled[c] = c * level / 15;
        }
        for (int r = 0; r < 32; ++r) {
            for (int g = 0; g < 64; ++g) {
                for (int b = 0; b < 32; ++b) {
                    Level565Table[level][r << 11 | g << 5 | b] =
                        static_cast<uint16_t>(scaled[r] << 11 | scaled[g] << 5 | scaled[b]);
                }
            }
        }
        for (int r = 0; r < 32; ++r) {
            for (int g = 0; g < 32; ++g) {
                for (int b = 0; b < 32; ++b) {
                    const int c = r << 10 | g << 5 | b;
                    const auto v =
                        static_cast<uint16_t>(scaled[r] << 10 | scaled[g] << 5 | scaled[b]);
                    Level555Table[level][c] = v;
                    Level555Table[level][c + 32768] = v;
                }
            }
        }
    }
}

}  // namespace

void StartBlendTables() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_filled || g_filling.valid()) return;
    try {
        g_filling = std::async(std::launch::async, FillBlendTables);
    } catch (const std::system_error&) {
        // No thread to spare: BuildBlendTables fills them itself.
    }
}

void BuildBlendTables() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_filled) return;
    if (g_filling.valid()) {
        g_filling.get();
    } else {
        FillBlendTables();
    }
    g_filled = true;
}

void BuildRgb555ToPaletteTable(const PaletteEntry* entries, int count) {
    if (entries == nullptr || count <= 0) {
        return;
    }
    if (count > 256) {
        count = 256;
    }
    for (int c = 0; c < 32768; ++c) {
        const int r = (c >> 10 & 31) * 8, g = (c >> 5 & 31) * 8, b = (c & 31) * 8;
        int best = 0;
        int bestDistance = 1 << 30;
        for (int j = 0; j < count; ++j) {
            // Strict less-than keeps the first of equally near entries.
            const int distance = std::abs(r - entries[j].red) + std::abs(g - entries[j].green) +
                                 std::abs(b - entries[j].blue);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = j;
            }
        }
        Rgb555ToPaletteTable[c] = static_cast<uint8_t>(best);
    }
}
