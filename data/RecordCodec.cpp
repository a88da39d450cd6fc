/*
 * Turns bytes and 32-bit integers into text, six bits to a character, and reads them back; event
 * messages are built and parsed on top of that. A message is a 31-character header and then a
 * body. Characters 0..8 hold the kind, the text length, the integer count and the byte count, each
 * XORed with a mask derived from the key. Characters 9..30 hold four header integers, packed like
 * any others. The body is the packed integers, then the packed bytes, then the raw text, with
 * counts fixed per kind by kKindTable, so writer and reader must share that table.
 */
#include "data/RecordCodec.h"

#include <array>
#include <cstring>
#include <vector>

#include "data/LittleEndian.h"

namespace {

constexpr std::array<int32_t, 256> MakeReverseTable() {
    std::array<int32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = -1;
    }
    for (int d = 0; d < 64; ++d) {
        table[static_cast<unsigned char>(RecordCodec::kAlphabet[d])] = d;
    }
    return table;
}

constexpr std::array<int32_t, 256> kReverse = MakeReverseTable();

// One row per message kind with a body: how many integers and how many bytes follow the header.
// Kinds absent from kKindTable carry none, since KindCounts then gives 0 and 0.
struct KindEntry {
    int kind;
    int ints;
    int bytes;
};

constexpr KindEntry kKindTable[] = {
    {1, 0, 2},    {3, 1, 1},   {4, 0, 2},    {5, 0, 1},  {11, 0, 1},  {13, 0, 1},  {14, 0, 1},
    {15, 0, 2},   {16, 0, 2},  {18, 0, 4},   {19, 1, 4}, {20, 1, 1},  {21, 1, 1},  {22, 1, 1},
    {23, 1, 1},   {24, 1, 1},  {25, 1, 2},   {26, 0, 1}, {27, 1, 4},  {29, 0, 1},  {31, 1, 1},
    {32, 4, 0},   {33, 43, 0}, {34, 1, 0},   {35, 0, 2}, {36, 3, 0},  {37, 3, 0},  {38, 0, 1},
    {39, 49, 14}, {40, 0, 5},  {42, 58, 24}, {43, 4, 8}, {44, 4, 4},  {45, 0, 3},  {46, 0, 2},
    {47, 0, 2},   {49, 0, 2},  {50, 0, 2},   {52, 4, 4}, {53, 0, 15}, {54, 0, 16}, {55, 0, 1},
    {56, 0, 1},   {57, 0, 1},  {58, 1, 2},   {61, 0, 3}, {62, 0, 1},  {63, 0, 2},  {64, 0, 11},
    {65, 0, 6},   {67, 0, 2},  {68, 1, 2},   {69, 0, 7}, {70, 0, 10}, {72, 0, 1},  {73, 0, 2},
    {75, 0, 1},   {76, 0, 2},  {77, 0, 2},   {79, 0, 1}, {80, 0, 2},  {81, 0, 1},  {84, 7, 0},
    {87, 1, 0},
};

// The digit of a character, reading nothing at or after a NUL. Returns -1 outside the alphabet.
class DigitReader {
public:
    explicit DigitReader(const char* start) : m_text(start) {}
    // At the first NUL the reader stops for good without advancing, so later calls also give -1. A
    // non-alphabet character before the NUL is still consumed and counted.
    int Next() {
        if (m_ended) {
            return -1;
        }
        const unsigned char c = static_cast<unsigned char>(*m_text);
        if (c == 0) {
            m_ended = true;
            return -1;
        }
        ++m_text;
        ++m_consumed;
        return kReverse[c];
    }
    int Consumed() const { return m_consumed; }

private:
    int m_consumed = 0;
    const char* m_text;
    bool m_ended = false;
};

// Packs the bytes six bits to a character, least significant bit first.
char* PackBits(char* out, const uint8_t* bytes, int byteCount) {
    // The last character may carry fewer than six bits, with its high bits zero. One byte 0x05
    // gives digit 5 for bits 0..5 and digit 0 for bits 6..7: two characters.
    const int bits = 8 * byteCount;
    for (int start = 0; start < bits; start += 6) {
        int digit = 0;
        for (int j = 0; j < 6 && start + j < bits; ++j) {
            const int bit = start + j;
            digit |= ((bytes[bit / 8] >> (bit % 8)) & 1) << j;
        }
        *out++ = RecordCodec::kAlphabet[digit];
    }
    *out = '\0';
    return out;
}

// Unpacks byteCount bytes from the text; returns the number of characters read, which
// stops short at a NUL.
int UnpackBits(const char* text, uint8_t* bytes, int byteCount) {
    if (byteCount <= 0) {
        return 0;
    }
    std::memset(bytes, 0, static_cast<size_t>(byteCount));
    const int bits = 8 * byteCount;
    DigitReader reader(text);
    for (int start = 0; start < bits; start += 6) {
        // A character outside the alphabet, or the end at a NUL, reads as -1, which the mask turns
        // into 63, so all of its bits become ones. The bytes were zeroed first because bits are
        // only ORed in.
        const int digit = reader.Next() & 63;
        for (int j = 0; j < 6 && start + j < bits; ++j) {
            const int bit = start + j;
            bytes[bit / 8] =
                static_cast<uint8_t>(bytes[bit / 8] | (((digit >> j) & 1) << (bit % 8)));
        }
    }
    return reader.Consumed();
}

// Squares the key with bit 0 forced on, modulo 2^32: key 2 gives 3 * 3 = 9, and keys 2 and 3 give
// the same square.
uint32_t KeySquare(int key) {
    const uint32_t k = static_cast<uint32_t>(key) | 1u;
    return k * k;
}

bool CountsValid(int textLength, int ints, int bytes) {
    return textLength >= 0 && ints >= 0 && bytes >= 0 &&
           textLength <= RecordCodec::kMaxTextLength && ints <= RecordCodec::kMaxInts &&
           bytes <= RecordCodec::kMaxBytes;
}

// The masks of the kind, text length, integer count and byte count fields of a key.
struct HeaderMasks {
    int kind;
    int textLength;
    int ints;
    int bytes;
};

// The kind mask is the low 12 bits of KeySquare, and each following mask is the previous one XORed
// with a fixed step, so one key fixes all four. For example, key 2 gives kind mask 9.
HeaderMasks MasksOf(int key) {
    HeaderMasks masks;
    masks.kind = static_cast<int>(KeySquare(key) & 4095);
    masks.textLength = masks.kind ^ RecordCodec::kMaskStep1;
    masks.ints = masks.textLength ^ RecordCodec::kMaskStep2;
    masks.bytes = masks.ints ^ RecordCodec::kMaskStep3;
    return masks;
}

struct HeaderFields {
    int kind;
    int textLength;
    int ints;
    int bytes;
};

// The fields sit at characters 0..1, 2..4, 5..6 and 7..8; only the text length has 18 bits.
HeaderFields DecodeFields(const char* message, int key) {
    const HeaderMasks masks = MasksOf(key);
    return HeaderFields{RecordCodec::DecodeEventKind(message, masks.kind),
                        RecordCodec::DecodeMasked18(message + 2, masks.textLength),
                        RecordCodec::DecodeMasked12(message + 5, masks.ints),
                        RecordCodec::DecodeMasked12(message + 7, masks.bytes)};
}

// A kind of 88 or a count of -1 also stands for a field with a character outside the alphabet, so
// these checks reject unreadable headers too.
bool FieldsValid(const HeaderFields& fields) {
    return fields.kind < RecordCodec::kKindCount &&
           CountsValid(fields.textLength, fields.ints, fields.bytes);
}

// For 1 integer, 1 byte and a 3-character text: 6 + 2 + 3 = 11 characters after the header.
size_t BodyLength(const HeaderFields& fields) {
    return static_cast<size_t>(RecordCodec::IntsTextLength(fields.ints)) +
           static_cast<size_t>(RecordCodec::BytesTextLength(fields.bytes)) +
           static_cast<size_t>(fields.textLength);
}

}  // namespace

int RecordCodec::BytesTextLength(int n) {
    static constexpr int kTail[3] = {0, 2, 3};
    if (n <= 0) {
        return 0;
    }
    // Three bytes are 24 bits, four characters, and a tail of one or two bytes needs 2 or 3 more.
    // Five bytes: 4 + 3 = 7.
    return 4 * (n / 3) + kTail[n % 3];
}

int RecordCodec::IntsTextLength(int n) {
    static constexpr int kTail[3] = {0, 6, 11};
    if (n <= 0) {
        return 0;
    }
    // Three integers are 96 bits, sixteen characters, and a tail of one or two integers takes 6 or
    // 11. The four header integers take 16 + 6 = 22 characters, filling 9..30.
    return 16 * (n / 3) + kTail[n % 3];
}

char* RecordCodec::EncodeBytes(char* out, int n, const uint8_t* bytes) {
    return PackBits(out, bytes, n);
}

char* RecordCodec::EncodeInts(char* out, int n, const int32_t* ints) {
    // Integers go through little-endian bytes, so the text does not depend on the host's byte
    // order. A negative n packs nothing and writes only the NUL.
    std::vector<uint8_t> little(4 * static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        WriteLittle32(little.data() + 4 * i, static_cast<uint32_t>(ints[i]));
    }
    return PackBits(out, little.data(), static_cast<int>(little.size()));
}

const char* RecordCodec::DecodeBytes(const char* text, int n, uint8_t* out) {
    const int used = UnpackBits(text, out, n);
    // The 0 after the values is written even when n is 0, so out needs at least one element.
    out[n > 0 ? n : 0] = 0;
    return text + used;
}

const char* RecordCodec::DecodeInts(const char* text, int n, int32_t* out) {
    std::vector<uint8_t> little(4 * static_cast<size_t>(n > 0 ? n : 0));
    const int used = UnpackBits(text, little.data(), static_cast<int>(little.size()));
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<int32_t>(ReadLittle32(little.data() + 4 * i));
    }
    out[n > 0 ? n : 0] = 0;
    return text + used;
}

void RecordCodec::KindCounts(int kind, int* n, int* m) {
    *n = 0;
    *m = 0;
    for (const KindEntry& entry : kKindTable) {
        if (entry.kind == kind) {
            *n = entry.ints;
            *m = entry.bytes;
            return;
        }
    }
}

void RecordCodec::EncodeMasked12(char* out, int value, int mask) {
    // Only the low 12 bits survive: two characters, high six bits first.
    const int coded = (value ^ mask) & 0xFFF;
    out[0] = kAlphabet[coded >> 6];
    out[1] = kAlphabet[coded & 63];
}

void RecordCodec::EncodeEventKind(char* out, int kind, int mask) {
    EncodeMasked12(out, kind, mask);
}

void RecordCodec::EncodeMasked18(char* out, int value, int mask) {
    // The mask covers only the low 12 of the 18 bits, so the top six bits, the first character,
    // are written unmasked.
    const int coded = (value ^ (mask & 0xFFF)) & 0x3FFFF;
    out[0] = kAlphabet[coded >> 12];
    out[1] = kAlphabet[(coded >> 6) & 63];
    out[2] = kAlphabet[coded & 63];
}

int RecordCodec::DecodeMasked12(const char* text, int mask) {
    DigitReader reader(text);
    const int high = reader.Next();
    // The second character is read only when the first is a digit, so a NUL in first place stops
    // reading there.
    const int low = high < 0 ? -1 : reader.Next();
    if (high < 0 || low < 0) {
        return -1;
    }
    const int value = ((high << 6) | low) ^ (mask & 0xFFF);
    return value >= 4096 ? -1 : value;
}

int RecordCodec::DecodeMasked18(const char* text, int mask) {
    DigitReader reader(text);
    int value = 0;
    for (int i = 0; i < 3; ++i) {
        const int digit = reader.Next();
        if (digit < 0) {
            return -1;
        }
        value = (value << 6) | digit;
    }
    value ^= mask & 0xFFF;
    return value >= (1 << 18) ? -1 : value;
}

int RecordCodec::DecodeEventKind(const char* text, int mask) {
    const int kind = DecodeMasked12(text, mask);
    return kind < 0 || kind >= kKindCount ? kKindCount : kind;
}

bool RecordCodec::EncodeEventMessage(char* out, int kind, int valueA, int key, int valueC,
                                     int valueD, const int32_t* ints, const uint8_t* bytes,
                                     const char* text) {
    // The key is stored plain in the second header integer so a reader can recompute s. valueA is
    // hidden under s and valueC under s * s, both modulo 2^32, while valueD is stored plain.
    const uint32_t s = KeySquare(key);
    const int32_t header[4] = {static_cast<int32_t>(static_cast<uint32_t>(valueA) ^ s), key,
                               static_cast<int32_t>(static_cast<uint32_t>(valueC) ^ (s * s)),
                               valueD};
    // The integers are packed first. The NUL that PackBits leaves at character 31 ends a bodiless
    // header, and a body overwrites it.
    EncodeInts(out + 9, 4, header);

    const HeaderMasks masks = MasksOf(key);
    EncodeEventKind(out, kind, masks.kind);

    const size_t fullLength = text != nullptr ? std::strlen(text) : 0;
    const bool textTooLong = fullLength > static_cast<size_t>(kMaxTextLength);
    // A text too long for the field is refused; its header claims the longest text, so
    // that the bodiless message never decodes.
    const int textLength = textTooLong ? kMaxTextLength : static_cast<int>(fullLength);
    EncodeMasked18(out + 2, textLength, masks.textLength);
    int n = 0;
    int m = 0;
    KindCounts(kind, &n, &m);
    EncodeMasked12(out + 5, n, masks.ints);
    EncodeMasked12(out + 7, m, masks.bytes);

    // For a kind outside range, KindCounts gave 0 and 0; every refusal leaves the header alone
    // with its NUL.
    if (textTooLong || kind < 0 || kind >= kKindCount || !CountsValid(textLength, n, m)) {
        return true;
    }
    char* at = out + kHeaderLength;
    at = EncodeInts(at, n, ints);
    at = EncodeBytes(at, m, bytes);
    std::memcpy(at, text, static_cast<size_t>(textLength));
    at[textLength] = '\0';
    return false;
}

void RecordCodec::DecodeEventHeader(const char* message, unsigned length, int* kind, int* valueA,
                                    int* key, int* valueC, int* valueD) {
    // Too short a header leaves every output but kind untouched.
    if (length < static_cast<unsigned>(kHeaderLength)) {
        *kind = 0;
        return;
    }
    // Five elements because DecodeInts writes a 0 after the four values.
    int32_t header[5];
    DecodeInts(message + 9, 4, header);
    const uint32_t s = KeySquare(header[1]);
    *valueA = static_cast<int32_t>(static_cast<uint32_t>(header[0]) ^ s);
    *key = header[1];
    *valueC = static_cast<int32_t>(static_cast<uint32_t>(header[2]) ^ (s * s));
    *valueD = header[3];
    *kind = DecodeEventKind(message, static_cast<int>(s & 4095));
}

bool RecordCodec::DecodeEventMessage(const char* message, unsigned length, int* kind, int* valueA,
                                     int* key, int* valueC, int* valueD, int32_t* ints,
                                     uint8_t* bytes, char* text) {
    if (length < static_cast<unsigned>(kHeaderLength)) {
        return true;
    }
    DecodeEventHeader(message, length, kind, valueA, key, valueC, valueD);
    // An unreadable kind stops decoding before the count fields are read.
    if (*kind == kKindCount) {
        return true;
    }
    // The count masks depend on the key, so the fields are decoded again with the key just read.
    const HeaderFields fields = DecodeFields(message, *key);
    if (!FieldsValid(fields)) {
        return true;
    }
    // The body the header claims must fit inside length before any of it is decoded or copied.
    if (length < kHeaderLength + BodyLength(fields)) {
        return true;
    }
    const char* at = message + kHeaderLength;
    at = DecodeInts(at, fields.ints, ints);
    at = DecodeBytes(at, fields.bytes, bytes);
    std::memcpy(text, at, static_cast<size_t>(fields.textLength));
    text[fields.textLength] = '\0';
    return false;
}

const char* RecordCodec::NextEventMessage(const char* message) {
    // There must be 31 characters before any NUL; otherwise the header fields would run past the
    // end of the text.
    if (strnlen(message, kHeaderLength) < static_cast<size_t>(kHeaderLength)) {
        return nullptr;
    }
    int32_t header[5];
    DecodeInts(message + 9, 4, header);
    const HeaderFields fields = DecodeFields(message, header[1]);
    if (!FieldsValid(fields)) {
        return nullptr;
    }
    // The body must lie inside the text: a NUL within it ends the text early.
    const char* body = message + kHeaderLength;
    const size_t bodyLength = BodyLength(fields);
    if (strnlen(body, bodyLength) < bodyLength) {
        return nullptr;
    }
    const char* next = body + bodyLength;
    // A following "." or NUL ends the run. Any other character is taken as the start of the next
    // message, whose own checks run on the next call.
    return *next == '.' || *next == '\0' ? nullptr : next;
}
