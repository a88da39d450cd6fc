/*
 * Compresses and expands the LZSS stream that CLZSSCodec describes. Encode slides a window over
 * the ring held in State and keeps a binary search tree of the ring positions' strings for each
 * first byte. InsertNode finds the longest earlier match while it adds the newest position, and
 * DeleteNode drops the position about to be overwritten, so the trees hold only strings still in
 * the window. Decode needs no ring: CopyReference turns each ring position into a distance back in
 * the output. The ToArray methods wrap Decode and Encode around owning arrays.
 */
#include "data/LZSSCodec.h"

#include <climits>
#include <cstring>

struct CLZSSCodec::State {
    // The bytes after the ring mirror its first 17 positions so that a comparison of up to
    // 18 bytes never has to wrap.
    std::uint8_t ring[kRingSize + kLongestMatch - 1];
    // Positions 0..kRingSize-1 are ring positions; index kRingSize is kNone, a spare slot that
    // takes the writes made through a missing child. A parent of kNone marks a position that is in
    // no tree.
    int parent[kRingSize + 1];
    int left[kRingSize + 1];
    // Positions kRingSize + 1 + c hold the root of the tree of strings starting with byte c.
    int right[kRingSize + 257];
    // Set by InsertNode to the longest match met while inserting: a ring position and a length of
    // 0..18.
    int matchPosition;
    int matchLength;
};

namespace {

// Writes the bytes of the reference b0 b1 at out + produced, cut to the total; returns the
// new output length. The ring is never kept: a ring position last written d bytes ago
// (1 <= d <= 4096) is the output byte d places back, or the ring's initial 0 when the output
// is shorter.
std::uint32_t CopyReference(unsigned b0, unsigned b1, std::uint8_t* out, std::uint32_t produced,
                            std::uint32_t total) {
    constexpr unsigned kRingMask = CLZSSCodec::kRingSize - 1;
    // Bytes 0xAB and 0x92 give position 0x9AB and a count of 2 + 3 = 5.
    const unsigned position = b0 | ((b1 & 0xF0u) << 4);
    std::uint32_t count = (b1 & 0x0Fu) + CLZSSCodec::THRESHOLD + 1;
    const unsigned write = (CLZSSCodec::kFirstPosition + produced) & kRingMask;
    // This is the distance from the position about to be written back to the referenced position:
    // at produced 10 the write lands on 4088, so a reference to 4080 gives 8, the output byte at
    // index 2.
    const std::uint32_t distance = ((write - position - 1) & kRingMask) + 1;
    // A reference that runs past the expanded length is cut, so the output ends exactly at total.
    if (count > total - produced) {
        count = total - produced;
    }
    // Ring positions not yet written hold zeros, so the part of the copy that reaches before the
    // output's start is zero-filled, and the rest then reads from out.
    if (distance > produced) {
        std::uint32_t zeros = distance - produced;
        if (zeros > count) {
            zeros = count;
        }
        std::memset(out + produced, 0, zeros);
        produced += zeros;
        count -= zeros;
    }
    std::uint8_t* to = out + produced;
    const std::uint8_t* from = to - distance;
    if (distance >= count) {
        std::memcpy(to, from, count);
    } else {
        // The copy reads bytes it has just written: a repeating pattern.
        for (std::uint32_t k = 0; k < count; ++k) {
            to[k] = from[k];
        }
    }
    return produced + count;
}

}  // namespace

CLZSSCodec::CLZSSCodec() : m_state(std::make_unique<State>()) {}

CLZSSCodec::~CLZSSCodec() = default;

int CLZSSCodec::Decode(const std::uint8_t* source, std::uint32_t sourceLength,
                       std::uint8_t*& output, std::uint32_t expandedLength, bool allocate) {
    if (expandedLength == 0) {
        return DECODE_EMPTY;
    }
    std::uint8_t* out = allocate ? new std::uint8_t[expandedLength] : output;
    const std::uint32_t total = expandedLength;
    std::uint32_t produced = 0;
    std::uint32_t in = 0;
    unsigned flags = 0;
    for (;;) {
        // Loading a flag byte sets bits 8 and up, so bit 8 is still 1 after each of the first
        // seven shifts and clear after the eighth, which asks for the next flag byte; the initial
        // 0 loads the first one.
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= sourceLength) {
                break;
            }
            flags = source[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= sourceLength) {
                break;
            }
            // produced needs no bound check here, since the loop returns as soon as it reaches
            // total.
            out[produced++] = source[in++];
        } else {
            // A reference needs both of its bytes; one stray byte at the end counts as truncation.
            if (sourceLength - in < 2) {
                break;
            }
            produced = CopyReference(source[in], source[in + 1], out, produced, total);
            in += 2;
        }
        // Source bytes left over after the expanded length are ignored.
        if (produced == total) {
            if (allocate) {
                output = out;
            }
            return DECODE_OK;
        }
    }
    // Without allocate, the caller's buffer keeps what was written before the stream ran out.
    if (allocate) {
        delete[] out;
        output = nullptr;
    }
    return DECODE_TRUNCATED;
}

int CLZSSCodec::DecodeToArray(const std::uint8_t* source, std::uint32_t sourceLength,
                              COwningPtr<std::uint8_t>& array, std::uint32_t expandedLength) {
    // An existing array is filled in place and never resized; otherwise a new array goes to it
    // only on DECODE_OK.
    if (!array.IsNull()) {
        // The element checks raise the exception when the array is too short.
        array.Get(expandedLength > 0 ? static_cast<int>(expandedLength - 1) : 0);
        std::uint8_t* target = array.GetRaw();
        return Decode(source, sourceLength, target, expandedLength, false);
    }
    if (expandedLength > INT_MAX) {
        return DECODE_TOO_LARGE;
    }
    std::uint8_t* output = nullptr;
    const int result = Decode(source, sourceLength, output, expandedLength, true);
    if (result == DECODE_OK) {
        array.Reset(output, true, static_cast<int>(expandedLength), true);
    }
    return result;
}

// With an array already present, Encode runs without a buffer: only the result and
// compressedLength come out, and the array is left as it was.
int CLZSSCodec::EncodeToArray(const std::uint8_t* source, COwningPtr<std::uint8_t>& array,
                              std::uint32_t sourceLength, std::uint32_t& compressedLength) {
    std::uint8_t* output = nullptr;
    const bool allocate = array.IsNull();
    const int result = Encode(source, output, sourceLength, compressedLength, allocate);
    if (result == ENCODE_OK && allocate) {
        array.Reset(output, true, static_cast<int>(compressedLength), true);
    }
    return result;
}

// Child links are set whenever a position is inserted, so only the root slots and the parents need
// a reset.
void CLZSSCodec::ResetTrees() {
    State& st = *m_state;
    for (int i = kRingSize + 1; i <= kRingSize + 256; ++i) {
        st.right[i] = kNone;
    }
    for (int i = 0; i < kRingSize; ++i) {
        st.parent[i] = kNone;
    }
}

void CLZSSCodec::InsertNode(int r) {
    State& st = *m_state;
    const std::uint8_t* key = &st.ring[r];
    int p = kRingSize + 1 + key[0];
    // Starting at 1 sends the first step right, where a root hangs from its slot.
    int comparison = 1;
    st.right[r] = st.left[r] = kNone;
    st.matchLength = 0;
    for (;;) {
        if (comparison >= 0) {
            if (st.right[p] == kNone) {
                st.right[p] = r;
                st.parent[r] = p;
                return;
            }
            p = st.right[p];
        } else {
            if (st.left[p] == kNone) {
                st.left[p] = r;
                st.parent[r] = p;
                return;
            }
            p = st.left[p];
        }
        // Byte 0 is equal for every node of this tree, so i ends as the number of equal leading
        // bytes, at most 18.
        int i = 1;
        for (; i < kLongestMatch; ++i) {
            comparison = key[i] - st.ring[p + i];
            if (comparison != 0) {
                break;
            }
        }
        // On equal lengths the node met first stays the match.
        if (i > st.matchLength) {
            st.matchPosition = p;
            st.matchLength = i;
            if (i >= kLongestMatch) {
                break;
            }
        }
    }
    // An equal string: r takes p's place, which keeps the tree holding the newest copy.
    st.parent[r] = st.parent[p];
    st.left[r] = st.left[p];
    st.right[r] = st.right[p];
    st.parent[st.left[p]] = r;
    st.parent[st.right[p]] = r;
    if (st.right[st.parent[p]] == p) {
        st.right[st.parent[p]] = r;
    } else {
        st.left[st.parent[p]] = r;
    }
    st.parent[p] = kNone;
}

void CLZSSCodec::DeleteNode(int p) {
    State& st = *m_state;
    // Positions never inserted, or replaced by an equal string, are skipped.
    if (st.parent[p] == kNone) {
        return;
    }
    int q;
    if (st.right[p] == kNone) {
        q = st.left[p];
    } else if (st.left[p] == kNone) {
        q = st.right[p];
    } else {
        // With two children, the rightmost node of the left subtree, the next smaller string,
        // takes p's place after its own left subtree moves up into its old spot.
        q = st.left[p];
        if (st.right[q] != kNone) {
            do {
                q = st.right[q];
            } while (st.right[q] != kNone);
            st.right[st.parent[q]] = st.left[q];
            st.parent[st.left[q]] = st.parent[q];
            st.left[q] = st.left[p];
            st.parent[st.left[p]] = q;
        }
        st.right[q] = st.right[p];
        st.parent[st.right[p]] = q;
    }
    st.parent[q] = st.parent[p];
    // A root's parent is its root slot, which links only through right, so a root always takes the
    // first branch.
    if (st.right[st.parent[p]] == p) {
        st.right[st.parent[p]] = q;
    } else {
        st.left[st.parent[p]] = q;
    }
    st.parent[p] = kNone;
}

int CLZSSCodec::Encode(const std::uint8_t* source, std::uint8_t*& output,
                       std::uint32_t sourceLength, std::uint32_t& compressedLength, bool allocate) {
    if (sourceLength <= 16) {
        if (allocate) {
            output = nullptr;
        }
        return ENCODE_NOT_SMALLER;
    }
    State& st = *m_state;
    // The stream must end below limit: a 100-byte input must compress to 91 bytes or fewer.
    const std::uint32_t limit = sourceLength - 8;
    std::uint8_t* out = allocate ? new std::uint8_t[limit] : nullptr;
    std::uint32_t codeSize = 0;

    ResetTrees();
    // The zero-filled ring, mirror included, matches the decoder's view of a ring that starts as
    // zeros.
    std::memset(st.ring, 0, sizeof(st.ring));
    std::uint8_t group[1 + 2 * 8];
    unsigned groupSize = 1;
    unsigned mask = 1;
    group[0] = 0;

    // s is where the next input byte goes, always kLongestMatch positions past r and so the oldest
    // position in the window; 4078 + 18 wraps to 0.
    int s = 0;
    int r = kFirstPosition;
    std::uint32_t next = 0;
    int len = 0;
    // Fills the look-ahead at r with up to 18 bytes; len counts the bytes still to code.
    while (len < kLongestMatch && next < sourceLength) {
        st.ring[r + len++] = source[next++];
    }
    // Inserts the 18 zero-filled positions before r, so leading runs of zeros can be coded as
    // references into them.
    for (int i = 1; i <= kLongestMatch; ++i) {
        InsertNode(r - i);
    }
    // Inserting r sets the match for the first byte to code.
    InsertNode(r);

    // Frees the buffer of an allocating call; compressedLength is left unchanged.
    auto refuse = [&]() {
        delete[] out;
        if (allocate) {
            output = nullptr;
        }
        return ENCODE_NOT_SMALLER;
    };
    // Appends the finished group; false once the stream is no longer smaller than the limit.
    auto emitGroup = [&]() {
        codeSize += groupSize;
        if (codeSize >= limit) {
            return false;
        }
        // Without an output buffer only the size is counted.
        if (out != nullptr) {
            std::memcpy(out + codeSize - groupSize, group, groupSize);
        }
        return true;
    };

    while (len > 0) {
        if (st.matchLength > len) {
            st.matchLength = len;
        }
        // A match of THRESHOLD bytes or fewer is written as one literal with its flag bit set, and
        // a matchLength of 1 moves on by one byte.
        if (st.matchLength <= THRESHOLD) {
            st.matchLength = 1;
            group[0] |= static_cast<std::uint8_t>(mask);
            group[groupSize++] = st.ring[r];
        } else {
            // Position 0x9AB and length 5 give the bytes 0xAB and 0x92.
            group[groupSize++] = static_cast<std::uint8_t>(st.matchPosition);
            group[groupSize++] = static_cast<std::uint8_t>(((st.matchPosition >> 4) & 0xF0) |
                                                           (st.matchLength - (THRESHOLD + 1)));
        }
        mask <<= 1;
        // After eight items the group is full: its flag byte plus 8 to 16 bytes.
        if (mask == 0x100) {
            if (!emitGroup()) {
                return refuse();
            }
            group[0] = 0;
            groupSize = 1;
            mask = 1;
        }
        // Each step drops the oldest position from the trees, stores a new input byte there,
        // mirrors it past the ring's end when it falls in the first 17 positions, and inserts the
        // new look-ahead start, which sets the match for the next round.
        const int last = st.matchLength;
        int i = 0;
        for (; i < last && next < sourceLength; ++i) {
            DeleteNode(s);
            const std::uint8_t c = source[next++];
            st.ring[s] = c;
            if (s < kLongestMatch - 1) {
                st.ring[s + kRingSize] = c;
            }
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            InsertNode(r);
        }
        // Once the input is used up the look-ahead shrinks instead; positions are still deleted,
        // but nothing is inserted once no byte is left to code.
        for (; i < last; ++i) {
            DeleteNode(s);
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            if (--len != 0) {
                InsertNode(r);
            }
        }
    }
    // The last partial group is written when it holds any item, and it too must stay below limit.
    if (groupSize > 1 && !emitGroup()) {
        return refuse();
    }
    compressedLength = codeSize;
    if (allocate) {
        output = out;
    }
    return ENCODE_OK;
}
