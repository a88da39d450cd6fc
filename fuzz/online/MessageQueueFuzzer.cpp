// Feeds outside bytes to the record protocol: the client queue's decoder in pieces of the
// fuzzer's choosing, the server's session table (in reads of those pieces, or of megabyte
// records grown from them), and a payload's trip through encoding and decoding, which must
// give it back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/MessageQueue.h"
#include "online/SessionTable.h"

namespace {

// The most connection handles the server side is fed on.
constexpr uint32_t kMaxHandles = 128;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void FeedInPieces(CMessageQueue& queue, const uint8_t* data, size_t size, size_t piece) {
    for (size_t at = 0; at < size; at += piece) {
        queue.Feed(data + at, std::min(piece, size - at));
    }
}

void Serve(const uint8_t* data, size_t size, size_t piece) {
    // Large reads, when the first byte has bits 5 and 6 set and the second is 0xFF (rare, as
    // such inputs are slow): a piece that leaves its record open (ends in a byte other than
    // zero) is read with that byte times 4 KiB more of it, so that few input bytes make the
    // megabyte records that fill the bound; and there are 128 handles, so that connections
    // let go can pile up.
    const bool largeReads = size > 1 && (data[0] & 0x60) == 0x60 && data[1] == 0xFF;
    const uint32_t handles = largeReads ? kMaxHandles : 4;
    // What the large reads add, in all: somewhat past the bound, so that one input stays quick.
    size_t fillerLeft = CSessionTable::kMaxHeldBytes + (8 << 20);
    std::string read;
    // Ids from a counter, so a run repeats exactly.
    uint32_t nextId = 0x20202020;
    CSessionTable table([&nextId](uint32_t& id) {
        id = nextId++;
        return true;
    });
    // The queue each live connection was given, as a server keeps it: the same one while the
    // connection lives (the sanitizer sees one freed under it). One let go is closed, unless
    // the first byte's top bit is set: then, as with a server that only calls Dispatch, its
    // handle comes back as a new connection, which the same queue serves.
    CMessageQueue* given[kMaxHandles] = {};
    bool letGo[kMaxHandles] = {};
    const bool closesLetGo = size == 0 || (data[0] & 0x80) == 0;
    table.SetConnectionCloser([&table, &given, &letGo, closesLetGo](uint32_t handle) {
        if (closesLetGo) {
            table.CloseConnection(handle);
            given[handle] = nullptr;
        } else {
            letGo[handle] = true;
        }
    });
    for (size_t at = 0; at < size; at += piece) {
        const uint32_t handle = data[at] % handles;
        const size_t length = std::min(piece, size - at);
        const bool newConnection = letGo[handle];
        letGo[handle] = false;
        read.assign(reinterpret_cast<const char*>(data + at), length);
        if (largeReads && data[at + length - 1] != 0) {
            const size_t more = std::min<size_t>(data[at + length - 1] * 4096, fillerLeft);
            read.append(more, 'f');
            fillerLeft -= more;
        }
        CMessageQueue* queue = table.Dispatch(handle, read.data(), read.size());
        if (queue == nullptr) {
            table.CloseConnection(handle);
        }
        Check(queue == nullptr || given[handle] == nullptr || queue == given[handle]);
        // A new connection on a handle let go that asks for a session gets one: its bytes are
        // a record of one byte, the request, and zeros.
        const std::size_t requestBytes = sizeof CMessageQueue::kSessionRequest;
        if (newConnection && length >= 2 + requestBytes && data[at + 1] == 0 &&
            std::equal(CMessageQueue::kSessionRequest,
                       CMessageQueue::kSessionRequest + requestBytes, data + at + 2) &&
            std::all_of(data + at + 2 + requestBytes, data + at + length,
                        [](uint8_t b) { return b == 0; })) {
            Check(queue != nullptr && table.SessionOf(handle) != 0);
        }
        given[handle] = queue;
        for (CMessageQueue* held : given) {
            Check(held == nullptr || held->PendingCount() <= CMessageQueue::kMaxMessages);
        }
        // What the bound is checked against covers what the queues hold, those kept for
        // connections let go too (counted afresh only after the large reads: it is slow).
        Check(!largeReads || table.HeldBytes() <= table.CountedBytes());
    }
    Check(table.HeldBytes() <= table.CountedBytes());
    Check(table.HeldBytes() <= CSessionTable::kMaxHeldBytes);
}

void Decode(const uint8_t* data, size_t size) {
    const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    CMessageQueue queue;
    FeedInPieces(queue, data, size, piece);
    Check(queue.IncomingBytes() <= CMessageQueue::kMaxBufferBytes + piece);
    Check(queue.ReplyCount() <= CMessageQueue::kMaxMessages);
    Check(queue.ReplyBytes() <= CMessageQueue::kMaxReplyBytes);
    queue.ExtractSessionId();
    std::string reply;
    for (int taken = 0; queue.HasReply() && taken < 4096; ++taken) {
        queue.TakeReply(reply);
    }
    queue.TakeReply(reply);
    uint8_t out[4096];
    queue.Encode(out, sizeof out, false);

    Serve(data, size, piece);
}

void RoundTrip(const uint8_t* data, size_t size) {
    std::string payload(reinterpret_cast<const char*>(data), size);
    payload.erase(std::remove(payload.begin(), payload.end(), '\0'), payload.end());
    CMessageQueue sender;
    Check(sender.AppendOutgoing(payload.data(), payload.size()));
    Check(sender.QueueOutgoing());
    std::string wire;
    uint8_t out[512];
    do {
        wire.append(reinterpret_cast<char*>(out), sender.Encode(out, sizeof out, true));
    } while (sender.HasEncoded());
    CMessageQueue receiver;
    FeedInPieces(receiver, reinterpret_cast<const uint8_t*>(wire.data()), wire.size(),
                 size > 0 ? 1 + data[size - 1] % 97 : 1);
    Check(receiver.HasReply());
    std::string reply;
    receiver.TakeReply(reply);
    Check(reply == payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode(data, size);
    RoundTrip(data, size);
    return 0;
}
