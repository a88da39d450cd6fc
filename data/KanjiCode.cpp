/*
 * Converts Japanese text between JIS, Shift-JIS and EUC-JP by decoding each two-byte character to
 * a JIS X 0208 row and cell pair and writing it again through KanjiWriter. ConvertKanjiCode walks
 * the bytes through a ScanState machine that follows escape sequences, shift-out katakana and the
 * lead byte of a pending pair. When the input code is not known, it asks DetectKanjiCode or
 * DetectEightBitCode about the whole text at the first ambiguous byte and keeps the answer for
 * later bytes. KanjiWriter remembers whether JIS two-byte mode is open and which katakana letter
 * was written last, so a following half-width sound mark can rewrite that letter in place. Finish
 * is the last call, since it closes an open JIS two-byte run and moves the text out.
 */
#include "data/KanjiCode.h"

#include <cstdint>

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kShiftOut = 0x0E;
constexpr uint8_t kShiftIn = 0x0F;

// JIS X 0208 codes of the half-width bytes 0xA0..0xDF.
constexpr uint16_t kWideKatakana[64] = {
    0x2121, 0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521,  // A0..A7
    0x2523, 0x2525, 0x2527, 0x2529, 0x2563, 0x2565, 0x2567, 0x2543,  // A8..AF
    0x213C, 0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D,  // B0..B7
    0x252F, 0x2531, 0x2533, 0x2535, 0x2537, 0x2539, 0x253B, 0x253D,  // B8..BF
    0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C,  // C0..C7
    0x254D, 0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E,  // C8..CF
    0x255F, 0x2560, 0x2561, 0x2562, 0x2564, 0x2566, 0x2568, 0x2569,  // D0..D7
    0x256A, 0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C,  // D8..DF
};

constexpr uint8_t kVoicedMarkByte = 0xDE;
constexpr uint8_t kSemiVoicedMarkByte = 0xDF;
// Row of the wide katakana in the row and cell codes; only letters of this row can take a merged
// sound mark.
constexpr uint8_t kKatakanaRow = 0x25;
constexpr uint8_t kLetterU = 0x26;
constexpr uint8_t kLetterVu = 0x74;

// Which half-width sound marks a katakana cell can absorb: MARKS_VOICED takes only the voiced
// mark, MARKS_BOTH takes the voiced or the semi-voiced mark.
enum Marks { MARKS_NONE = 0, MARKS_VOICED = 1, MARKS_BOTH = 2 };

// No cell that a merge produces (cell + 1, cell + 2 or kLetterVu) is listed here, so a second mark
// after a merged letter is widened on its own.
Marks MarksOf(uint8_t cell) {
    switch (cell) {
        case 0x26:
        case 0x2B:
        case 0x2D:
        case 0x2F:
        case 0x31:
        case 0x33:
        case 0x35:
        case 0x37:
        case 0x39:
        case 0x3B:
        case 0x3D:
        case 0x3F:
        case 0x41:
        case 0x44:
        case 0x46:
        case 0x48:
            return MARKS_VOICED;
        case 0x4F:
        case 0x52:
        case 0x55:
        case 0x58:
        case 0x5B:
            return MARKS_BOTH;
        default:
            return MARKS_NONE;
    }
}

// The SECOND states hold a lead byte in held until its trail arrives; KC_KATAKANA_IN_KANJI returns
// to KC_KANJI_FIRST on SI, while KC_KATAKANA returns to KC_PLAIN.
enum ScanState {
    KC_PLAIN,
    KC_ESCAPE,
    KC_KATAKANA,
    KC_KATAKANA_IN_KANJI,
    KC_KANJI_FIRST,
    KC_KANJI_SECOND,
    KC_SJIS_SECOND,
    KC_EUC_SECOND,
};

class KanjiWriter {
public:
    explicit KanjiWriter(int outputCode) : m_output(outputCode) {}

    // The marks of the pair are recorded before it is written, so that WriteHalfWidth can check
    // the letter it follows.
    void WriteWide(int c1, int c2) {
        const Marks marks = c1 == kKatakanaRow ? MarksOf(static_cast<uint8_t>(c2)) : MARKS_NONE;
        m_lastMarks = marks;
        m_lastCell = marks != MARKS_NONE ? c2 : 0;
        if (m_output == KANJI_JIS) {
            if (!m_kanjiMode) {
                m_text += "\x1B$B";
                m_kanjiMode = true;
            }
            Put(c1);
            Put(c2);
        } else if (m_output == KANJI_SJIS) {
            // Odd rows put cells on trail bytes from 0x40, even rows from 0x9F, and the step skips
            // 0x7F; row 0x30 and cell 0x21 give 0x9E, then 0x9F, with the lead ((0x30 - 0x21) >>
            // 1) + 0x81 = 0x88.
            int second = (c1 & 1) ? c2 + 0x1F : c2 + 0x7D;
            if (second >= 0x7F) {
                ++second;
            }
            // Two rows share one lead byte; from row 0x5F on, the leads start at 0xE0 ((0x5F -
            // 0x21) >> 1 = 0x1F, plus 0xC1).
            const int first = ((c1 - 0x21) >> 1) + (c1 < 0x5F ? 0x81 : 0xC1);
            Put(first);
            Put(second);
        } else {
            Put(c1 | 0x80);
            Put(c2 | 0x80);
        }
    }

    // Any single byte closes JIS two-byte mode first and ends the chance of merging a sound mark
    // into the letter before it.
    void WriteSingle(uint8_t byte) {
        LeaveKanjiMode();
        m_text.push_back(static_cast<char>(byte));
        m_lastMarks = MARKS_NONE;
    }

    // A sound mark right after a letter that can take it replaces that letter's two bytes; any
    // other byte in 0xA0..0xDF is widened through kWideKatakana, and a byte outside that range
    // writes nothing.
    void WriteHalfWidth(uint8_t byte) {
        if (byte == kVoicedMarkByte && m_lastMarks != MARKS_NONE) {
            // A letter at cell 0x2B followed by 0xDE becomes cell 0x2C; the letter at kLetterU
            // becomes kLetterVu rather than cell + 1.
            ReplaceLast(m_lastCell == kLetterU ? kLetterVu : m_lastCell + 1);
        } else if (byte == kSemiVoicedMarkByte && m_lastMarks == MARKS_BOTH) {
            ReplaceLast(m_lastCell + 2);
        } else if (byte >= 0xA0 && byte <= 0xDF) {
            const uint16_t code = kWideKatakana[byte - 0xA0];
            WriteWide(code >> 8, code & 0xFF);
        }
    }

    // The text is moved out, so nothing should be written after this call.
    std::string Finish() {
        LeaveKanjiMode();
        return std::move(m_text);
    }

private:
    void Put(int byte) { m_text.push_back(static_cast<char>(byte & 0xFF)); }

    void LeaveKanjiMode() {
        if (m_output == KANJI_JIS && m_kanjiMode) {
            m_text += "\x1B(B";
            m_kanjiMode = false;
        }
    }

    // The marked letter was the last thing written, as two bytes in every encoding.
    void ReplaceLast(int cell) {
        m_text.resize(m_text.size() - 2);
        WriteWide(kKatakanaRow, cell);
    }

    // Anything other than KANJI_JIS or KANJI_SJIS writes EUC-JP.
    int m_output;
    std::string m_text;
    // True from an emitted ESC $ B until the next single byte or Finish; JIS output only.
    bool m_kanjiMode = false;
    Marks m_lastMarks = MARKS_NONE;
    // Cell of the last wide letter when it can take a mark, else 0.
    int m_lastCell = 0;
};

// The detectors and ConvertKanjiCode all take a byte in this range as a Shift-JIS lead.
bool IsSjisOnlyLead(uint8_t byte) {
    return byte >= 0x81 && byte <= 0x9F;
}

}  // namespace

int DetectKanjiCode(const std::string& text) {
    for (const char c : text) {
        const uint8_t byte = static_cast<uint8_t>(c);
        if (byte == kEsc) {
            return KANJI_JIS;
        }
        if (IsSjisOnlyLead(byte)) {
            return KANJI_SJIS;
        }
    }
    return KANJI_EUC;
}

int DetectEightBitCode(const std::string& text) {
    for (const char c : text) {
        if (IsSjisOnlyLead(static_cast<uint8_t>(c))) {
            return KANJI_SJIS;
        }
    }
    return KANJI_EUC;
}

void ConvertKanjiCode(std::string& text, int outputCode, int inputCode) {
    KanjiWriter writer(outputCode);
    // The detected code replaces inputCode at the first ambiguous byte; detection scans the whole
    // text, not only the bytes seen so far.
    int input = inputCode;
    ScanState state = KC_PLAIN;
    // A lead byte that is still held when the text ends is dropped.
    int held = 0;
    const size_t size = text.size();
    auto byteAt = [&](size_t i) { return static_cast<uint8_t>(text[i]); };

    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = byteAt(i);
        switch (state) {
            case KC_PLAIN:
                // Bytes that no branch below takes, such as other control bytes and SI, are
                // dropped.
                if (c == 0x01 || c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7F)) {
                    writer.WriteSingle(c);
                } else if (c == 0x80 || c == 0xA0) {
                    writer.WriteSingle(' ');
                } else if (c == kShiftOut) {
                    state = KC_KATAKANA;
                } else if (c == kEsc) {
                    state = KC_ESCAPE;
                } else if (IsSjisOnlyLead(c)) {
                    held = c;
                    state = KC_SJIS_SECOND;
                } else if (c >= 0xA1 && c <= 0xDF) {
                    if (input == KANJI_UNKNOWN) {
                        input = DetectKanjiCode(text);
                    }
                    if (input == KANJI_EUC) {
                        held = c;
                        state = KC_EUC_SECOND;
                    } else {
                        writer.WriteHalfWidth(c);
                    }
                } else if (c >= 0xE0 && c <= 0xEF) {
                    // A KANJI_JIS input is switched here to the detected eight-bit code, which
                    // then also decides how later bytes 0xA1..0xDF are read.
                    if (input == KANJI_UNKNOWN || input == KANJI_JIS) {
                        input = DetectEightBitCode(text);
                    }
                    held = c;
                    state = input == KANJI_SJIS ? KC_SJIS_SECOND : KC_EUC_SECOND;
                } else if (c >= 0xF0) {
                    held = c;
                    state = KC_EUC_SECOND;
                }
                break;

            case KC_ESCAPE: {
                // c is the first byte after ESC.
                if (c == 0) {
                    state = KC_PLAIN;
                    --i;
                    break;
                }
                // An ESC with only one byte after it drops both bytes.
                if (i + 1 >= size) {
                    state = KC_PLAIN;
                    break;
                }
                const uint8_t second = byteAt(++i);
                if (c == '$' && second == 'B') {
                    state = KC_KANJI_FIRST;
                } else if (c == '(' && second == 'I') {
                    state = KC_KATAKANA;
                } else {
                    // Any other sequence, ESC ( B included, leaves all three bytes out of the
                    // output.
                    state = KC_PLAIN;
                }
                break;
            }

            case KC_KATAKANA:
            case KC_KATAKANA_IN_KANJI:
                // Shifted katakana arrive as 0x20..0x5F; setting the high bit gives the half-width
                // bytes 0xA0..0xDF.
                if (c >= 0x20 && c <= 0x5F) {
                    writer.WriteHalfWidth(static_cast<uint8_t>(c | 0x80));
                } else if (c == kShiftIn) {
                    state = state == KC_KATAKANA_IN_KANJI ? KC_KANJI_FIRST : KC_PLAIN;
                } else if (c == kEsc) {
                    state = KC_ESCAPE;
                } else {
                    // Any other byte ends katakana mode and is dropped.
                    state = KC_PLAIN;
                }
                break;

            case KC_KANJI_FIRST:
            case KC_KANJI_SECOND:
                // In two-byte mode every byte other than SO and ESC is half of a pair, control
                // bytes included; SO or ESC drops a pending first byte.
                if (c == kShiftOut) {
                    state = KC_KATAKANA_IN_KANJI;
                } else if (c == kEsc) {
                    state = KC_ESCAPE;
                } else if (state == KC_KANJI_FIRST) {
                    held = c;
                    state = KC_KANJI_SECOND;
                } else {
                    writer.WriteWide(held, c);
                    state = KC_KANJI_FIRST;
                }
                break;

            case KC_SJIS_SECOND: {
                // Lead 0x88 and trail 0x9F: row 2 * 0x17 + 1 = 0x2F, trail 0x9E reaches 0x9E, so
                // cell 0x21 and row 0x30; lead 0x81, trail 0x40 gives row 0x21, cell 0x21.
                int row = held <= 0x9F ? 2 * (held - 0x71) + 1 : 2 * (held - 0xB1) + 1;
                int trail = c > 0x7F ? c - 1 : c;
                int cell;
                if (trail >= 0x9E) {
                    cell = trail - 0x7D;
                    ++row;
                } else {
                    cell = trail - 0x1F;
                }
                writer.WriteWide(row, cell);
                state = KC_PLAIN;
                break;
            }

            case KC_EUC_SECOND:
                // EUC-JP pairs are JIS pairs with the high bit set, so clearing it recovers the
                // row and the cell.
                writer.WriteWide(held & 0x7F, c & 0x7F);
                state = KC_PLAIN;
                break;
        }
    }
    // Finish closes an open JIS two-byte run before the converted text replaces the input.
    text = writer.Finish();
}

std::string ConvertedKanjiCode(std::string text, int outputCode, int inputCode) {
    ConvertKanjiCode(text, outputCode, inputCode);
    return text;
}
