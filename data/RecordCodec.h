#pragma once

#include <cstdint>

// Keyed text codec: bytes and 32-bit integers as printable text, six bits to a character
// of the codec's own alphabet, and event messages whose 31-character header hides its
// fields under masks derived from a key carried in the header.
class RecordCodec {
public:
    // The alphabet and the three 12-bit mask constants serve every writer and reader.
    static constexpr char kAlphabet[65] =
        "CaiTL5F3yXqBrIzEmxOj2D1woQGusW9nYVMg78_AH6KSNUhbZPdJ0-fRkpc4evtl";
    static constexpr int kMaskStep1 = 0x5A3;
    static constexpr int kMaskStep2 = 0x9C6;
    static constexpr int kMaskStep3 = 0x2F1;

    static constexpr int kHeaderLength = 31;
    static constexpr int kKindCount = 88;          // kinds 0..87; 88 marks an invalid kind
    static constexpr int kMaxTextLength = 262143;  // the largest value of an 18-bit field
    static constexpr int kMaxInts = 256;
    static constexpr int kMaxBytes = 1024;

    static int BytesTextLength(int n);
    static int IntsTextLength(int n);

    // Write the text and a terminating NUL; return the position of the NUL.
    static char* EncodeBytes(char* out, int n, const uint8_t* bytes);
    static char* EncodeInts(char* out, int n, const int32_t* ints);
    // Read the text of n values into out, which holds n + 1 (a 0 follows the values);
    // return the position after the text read. A NUL ends the reading early: it and every
    // character after it count as outside the alphabet, and nothing past it is read.
    static const char* DecodeBytes(const char* text, int n, uint8_t* out);
    static const char* DecodeInts(const char* text, int n, int32_t* out);

    // Returns true when it refuses: a kind outside 0..87, or a text, integer or byte count
    // over its limit. The header is written in every case; a refused message has no body.
    static bool EncodeEventMessage(char* out, int kind, int valueA, int key, int valueC, int valueD,
                                   const int32_t* ints, const uint8_t* bytes, const char* text);
    static void DecodeEventHeader(const char* message, unsigned length, int* kind, int* valueA,
                                  int* key, int* valueC, int* valueD);
    // Returns true on failure. ints holds n + 1, bytes m + 1 and text L + 1 of the message.
    static bool DecodeEventMessage(const char* message, unsigned length, int* kind, int* valueA,
                                   int* key, int* valueC, int* valueD, int32_t* ints,
                                   uint8_t* bytes, char* text);
    // Where the message after this one starts, or null when this one is invalid or is the
    // last (followed by "." or the end of the text).
    static const char* NextEventMessage(const char* message);

    // Single header fields, high bits first, XORed with mask. The decoders give 88 (kind)
    // or -1 for a field with a character outside the alphabet.
    static int DecodeEventKind(const char* text, int mask);
    static int DecodeMasked12(const char* text, int mask);
    static int DecodeMasked18(const char* text, int mask);
    static void EncodeEventKind(char* out, int kind, int mask);
    static void EncodeMasked12(char* out, int value, int mask);
    static void EncodeMasked18(char* out, int value, int mask);

    // n and m of a message kind; kinds outside 0..87 carry none.
    static void KindCounts(int kind, int* n, int* m);
};
