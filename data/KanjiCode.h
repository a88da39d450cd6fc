#pragma once

#include <string>

// Encoding codes of ConvertKanjiCode. As an input code, KANJI_UNKNOWN detects the
// encoding from the text; KANJI_JIS also lets 0xE0..0xEF pick Shift-JIS or EUC by detection.
enum KanjiCode {
    KANJI_UNKNOWN = 0,
    KANJI_JIS = 1,
    KANJI_SJIS = 2,
    KANJI_EUC = 3,
};

// Converts the text in place between JIS (ISO-2022-JP), Shift-JIS and EUC-JP. Half-width
// katakana are widened, and a following half-width sound mark is merged into the letter.
void ConvertKanjiCode(std::string& text, int outputCode, int inputCode);
// The same on a copy: returns the converted text.
std::string ConvertedKanjiCode(std::string text, int outputCode, int inputCode);

// KANJI_JIS when an ESC comes before any byte 0x81..0x9F, else KANJI_SJIS when such a byte
// occurs, else KANJI_EUC.
int DetectKanjiCode(const std::string& text);

// KANJI_SJIS when the text holds a byte 0x81..0x9F, else KANJI_EUC.
int DetectEightBitCode(const std::string& text);
