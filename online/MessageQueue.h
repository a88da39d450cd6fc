#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

// The framing layer of the online game protocol. Each direction of the connection is a run
// of records ended by a zero byte (single zero bytes between them are filler):
//   session request   0x10 0x10 0x10 0x10
//   session id        the four id bytes, lowest first
//   message           session text, 'p', number, '$', payload length, '$', payload
//   acknowledgement   session text, "a0$", length of L, '$', L = the numbers (PutIntVector)
// The session text is the four id bytes, or "****" before an id is known. Messages are kept
// and resent until acknowledged; received ones are handed out in number order.
// Every buffer and table has a bound; what would pass it is dropped (and so, for a received
// message, not acknowledged and sent again by the peer). Received messages are kept only
// within kMaxMessages numbers of the next one to hand out, and always with room for that
// next one, so no run of later numbers can shut it out. Feeding costs time in proportion to
// the bytes fed, however they are split. A queue whose connection is gone can be retired:
// emptied, it takes nothing more, so what its user still does with it costs no memory.
// Single-threaded.
class CMessageQueue {
public:
    // Bound of each byte buffer (received, being built, encoded), and of one payload.
    static constexpr std::size_t kMaxBufferBytes = 1 << 20;
    // Bound of the unacknowledged, the received and the to-be-acknowledged messages each.
    static constexpr std::size_t kMaxMessages = 1024;
    // Bound of the payload bytes of all received messages together.
    static constexpr std::size_t kMaxReplyBytes = 4 * kMaxBufferBytes;
    static constexpr char kNoSessionText[] = "****";
    // The session request record, which a client sends before its first message.
    static constexpr uint8_t kSessionRequest[] = {0x10, 0x10, 0x10, 0x10, 0x00};

    CMessageQueue() = default;

    // Adds payload bytes to the message being built; false (nothing added) when it would
    // pass the bound or holds a zero byte, which no record may carry, or the queue is retired.
    bool AppendOutgoing(const void* bytes, std::size_t n);
    // Files the message being built under the next number; false (kept) while the
    // unacknowledged messages are at their bound, or the queue is retired.
    bool QueueOutgoing();
    // Writes up to max bytes of records to dst and returns their count: the session-id
    // record when due (not with force), else what is left encoded, else the pending messages
    // (all of them once per clock second, otherwise the newest) and the acknowledgements,
    // else a single zero byte.
    std::size_t Encode(uint8_t* dst, std::size_t max, bool force);
    // Decodes received bytes; an incomplete record waits for the rest. A retired queue
    // ignores them.
    void Feed(const void* bytes, std::size_t n);
    // Whether the received bytes end in an incomplete record, and the clock time at which
    // its first bytes were fed.
    bool HasIncompleteRecord() const { return m_incompleteSinceMs.has_value(); }
    uint32_t IncompleteSinceMs() const { return m_incompleteSinceMs.value_or(0); }
    // Forgets the bytes of an incomplete record.
    void DropIncompleteRecord();
    bool HasReply() const;
    // The next reply in number order; empty when there is none.
    void TakeReply(std::string& out);
    // Empties the three byte buffers; messages, numbers and the id stay.
    void Reset();
    // Empties the queue as a new one is, giving back every buffer (HeldBytes is the object's
    // own size then), and refuses from now on whatever would make it hold more (appended and
    // fed bytes, messages, merges), until a new queue is assigned to it.
    void Retire();
    bool IsRetired() const { return m_retired; }
    void SetSessionId(uint32_t id);
    // Adds bytes to the encoded output (a zero byte ends a record); false past the bound or
    // when the queue is retired.
    bool AppendEncoded(const void* bytes, std::size_t n);
    // The session id a returning client presents: the four bytes at the front of its
    // incomplete record, or else those of the last record it completed. 0 when none.
    uint32_t ExtractSessionId() const;
    // Takes over the state of another connection's queue: its buffers, id and numbers, and
    // the messages this one lacks. A retired queue takes nothing.
    void MergeFrom(const CMessageQueue& other);

    bool RequestSeen() const { return m_requestSeen; }
    bool HasEncoded() const { return !m_encoded.empty(); }
    uint32_t SessionId() const { return m_sessionId; }
    const std::string& SessionText() const { return m_sessionText; }
    std::size_t PendingCount() const { return m_pending.size(); }
    std::size_t ReplyCount() const { return m_replies.size(); }
    std::size_t ReplyBytes() const { return m_replyBytes; }
    std::size_t IncomingBytes() const { return m_incoming.size(); }
    // The bytes this queue holds for its peer: the queue itself, what its buffers keep (their
    // capacity, not their size), the payloads of the received and the unacknowledged
    // messages, and the node of each entry.
    std::size_t HeldBytes() const;
    // The most HeldBytes can grow by when these bytes are fed: the bytes themselves and for
    // each record they end an entry of its own and one for its acknowledgement, or what the
    // buffer of a record they leave incomplete grows by.
    std::size_t MostGrowthOfFeed(const void* bytes, std::size_t n) const;
    // Messages that come before the one awaited (which cannot be handed out yet) are kept
    // only while they, with an entry and an acknowledgement each, hold no more than
    // `heldBytes`; the others are not acknowledged, so their sender sends them again.
    void LimitEarlyReplies(std::size_t heldBytes) { m_earlyShare = heldBytes; }
    uint32_t NextSendNumber() const { return m_nextSendNumber; }
    uint32_t NextReplyNumber() const { return m_nextReplyNumber; }

private:
    bool Append(std::string& buffer, const void* bytes, std::size_t n);
    // False (nothing added) when the record would pass the encoded bound.
    bool AppendRecord(const std::string& record);
    std::string MessageRecord(uint32_t number, const std::string& payload) const;
    bool AppendAcknowledgement();
    // Decodes one record of `length` bytes.
    void DecodeRecord(const char* record, std::size_t length);
    // Files a received message if the bounds allow; false when it is not kept.
    bool KeepReply(uint32_t number, std::string payload);
    // Forgets the received messages numbered below the next one to hand out.
    void DropRepliesHandedOut();

    // The bytes of the incomplete record, if any (no zero among them).
    std::string m_incoming;
    std::optional<uint32_t> m_incompleteSinceMs;
    std::string m_outgoing;
    std::string m_encoded;
    std::optional<uint32_t> m_resendSecond;
    bool m_idPending = false;
    uint32_t m_sessionId = 0;
    std::string m_sessionText = kNoSessionText;
    bool m_requestSeen = false;
    std::map<uint32_t, std::string> m_pending;
    std::map<uint32_t, std::string> m_replies;
    std::size_t m_replyBytes = 0;    // payload bytes in `m_replies`
    std::size_t m_pendingBytes = 0;  // payload bytes in `m_pending`
    std::size_t m_earlyShare = SIZE_MAX;
    uint32_t m_nextSendNumber = 0;
    uint32_t m_nextReplyNumber = 0;
    std::set<uint32_t> m_acks;
    // Every number in `m_replies` is in `m_acks`, so Feed need not insert them again.
    bool m_acksCoverReplies = true;
    // The session id at the front of the last complete record, 0 when it carried none.
    uint32_t m_lastSenderId = 0;
    bool m_retired = false;
};

// The session id of four record bytes (lowest first), or 0 when they cannot be one: every
// byte of an id is at least 0x20, and "****" stands for no id.
uint32_t SessionIdOf(const uint8_t bytes[4]);

// The heap one entry of a std::map or std::set takes: its node, the colour and three links
// beside the value.
template <class Tree>
inline constexpr std::size_t kTreeNodeBytes = 4 * sizeof(void*) + sizeof(typename Tree::value_type);
