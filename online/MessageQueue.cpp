#include "online/MessageQueue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/BitCodec.h"
#include "mahjong/Tile.h"
#include "platform/Clock.h"

namespace {

constexpr uint8_t kSessionRequestByte = CMessageQueue::kSessionRequest[0];
constexpr std::size_t kIdBytes = 4;
// A message or acknowledgement: session text, kind, at least one more byte and the "$$".
constexpr std::size_t kMinMessageRecord = 8;
constexpr char kMessageKind = 'p';
constexpr char kAcknowledgementKind = 'a';
constexpr uint8_t kLowestIdByte = 0x20;
constexpr uint32_t kNoSessionId = 0x2A2A2A2A;  // "****"
// What each entry of a queue's maps costs beside its payload, as HeldBytes counts it: the node
// of a message, the largest of them.
constexpr std::size_t kEntryShareBytes = kTreeNodeBytes<std::map<uint32_t, std::string>>;
// A buffer at least this large that is mostly empty gives its memory back.
constexpr std::size_t kShrinkAboveBytes = 64 * 1024;

// Empties a buffer and gives its memory back (clear keeps it), leaving `keep` in it.
void Release(std::string& buffer, std::string_view keep = std::string_view()) {
    std::string(keep).swap(buffer);
}

// The heap a buffer keeps: its capacity, not its size (a short text lives in the object).
std::size_t KeptBytes(const std::string& buffer) {
    static const std::size_t inPlace = std::string().capacity();
    return buffer.capacity() > inPlace ? buffer.capacity() + 1 : 0;
}

// What a buffer keeps once it has grown to hold `size` bytes: twice what it had at least,
// so that a record fed a byte at a time is copied a bounded number of times.
std::size_t GrownCapacity(const std::string& buffer, std::size_t size) {
    return size > buffer.capacity() ? std::max(size, 2 * buffer.capacity()) : buffer.capacity();
}

// Appends with the growth GrownCapacity says.
void Grow(std::string& buffer, const char* bytes, std::size_t n) {
    buffer.reserve(GrownCapacity(buffer, buffer.size() + n));
    buffer.append(bytes, n);
}

// Gives back the memory of a buffer that holds far less than it keeps.
void Trim(std::string& buffer) {
    if (buffer.capacity() > kShrinkAboveBytes && buffer.size() < buffer.capacity() / 4) {
        Release(buffer, buffer);
    }
}

// The decimal number at the front of [at, end); false when it passes 32 bits.
bool ReadNumber(const char*& at, const char* end, uint32_t& value) {
    uint64_t number = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        number = number * 10 + static_cast<uint64_t>(*at - '0');
        if (number > UINT32_MAX) {
            return false;
        }
        ++at;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// Past the first '$' at or after `at`; false when there is none before `end`.
bool SkipPastDollar(const char*& at, const char* end) {
    const char* dollar = std::find(at, end, '$');
    if (dollar == end) {
        return false;
    }
    at = dollar + 1;
    return true;
}

}  // namespace

uint32_t SessionIdOf(const uint8_t bytes[4]) {
    uint32_t id = 0;
    for (std::size_t i = 0; i < kIdBytes; ++i) {
        if (bytes[i] < kLowestIdByte) {
            return 0;
        }
        id |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return id == kNoSessionId ? 0 : id;
}

bool CMessageQueue::Append(std::string& buffer, const void* bytes, std::size_t n) {
    if (m_retired || n > kMaxBufferBytes - buffer.size()) {
        return false;
    }
    Grow(buffer, static_cast<const char*>(bytes), n);
    return true;
}

bool CMessageQueue::AppendOutgoing(const void* bytes, std::size_t n) {
    if (std::memchr(bytes, 0, n) != nullptr) {
        return false;
    }
    return Append(m_outgoing, bytes, n);
}

bool CMessageQueue::AppendEncoded(const void* bytes, std::size_t n) {
    return Append(m_encoded, bytes, n);
}

bool CMessageQueue::QueueOutgoing() {
    if (m_retired || (m_pending.size() >= kMaxMessages && m_pending.count(m_nextSendNumber) == 0)) {
        return false;
    }
    std::string& entry = m_pending[m_nextSendNumber];
    m_pendingBytes += m_outgoing.size() - entry.size();
    entry = m_outgoing;
    ++m_nextSendNumber;
    m_outgoing.clear();
    Trim(m_outgoing);
    return true;
}

void CMessageQueue::SetSessionId(uint32_t id) {
    m_sessionId = id;
    m_sessionText.clear();
    for (std::size_t i = 0; i < kIdBytes && ((id >> (8 * i)) & 0xFF) != 0; ++i) {
        m_sessionText.push_back(static_cast<char>((id >> (8 * i)) & 0xFF));
    }
    m_idPending = true;
    m_requestSeen = false;
}

std::string CMessageQueue::MessageRecord(uint32_t number, const std::string& payload) const {
    std::string record = m_sessionText;
    record.push_back(kMessageKind);
    record.append(UIntToText(number)).append("$");
    record.append(IntToText(static_cast<int>(payload.size()))).append("$");
    record.append(payload);
    record.push_back('\0');
    return record;
}

bool CMessageQueue::AppendRecord(const std::string& record) {
    return Append(m_encoded, record.data(), record.size());
}

bool CMessageQueue::AppendAcknowledgement() {
    std::vector<int32_t> numbers;
    for (const uint32_t number : m_acks) {
        numbers.push_back(static_cast<int32_t>(number));
    }
    std::string list;
    BitCodec::PutIntVector(list, numbers);
    std::string record = m_sessionText + "a0$";
    record.append(IntToText(static_cast<int>(list.size()))).append("$").append(list);
    record.push_back('\0');
    if (!AppendRecord(record)) {
        return false;
    }
    m_acks.clear();
    m_acksCoverReplies = m_replies.empty();
    return true;
}

std::size_t CMessageQueue::Encode(uint8_t* dst, std::size_t max, bool force) {
    if (max == 0) {
        return 0;
    }
    if (m_idPending && !force) {
        if (max < kIdBytes + 1) {
            dst[0] = 0;
            return 1;
        }
        for (std::size_t i = 0; i < kIdBytes; ++i) {
            dst[i] = static_cast<uint8_t>(m_sessionId >> (8 * i));
        }
        dst[kIdBytes] = 0;
        m_idPending = false;
        return kIdBytes + 1;
    }
    if (m_encoded.empty()) {
        if (!m_pending.empty()) {
            const uint32_t second = platform::NowMs() / 1000;
            if (second != m_resendSecond) {
                m_resendSecond = second;
                for (const auto& [number, payload] : m_pending) {
                    if (!AppendRecord(MessageRecord(number, payload))) {
                        break;
                    }
                }
            } else {
                const auto& [number, payload] = *m_pending.rbegin();
                AppendRecord(MessageRecord(number, payload));
            }
            if (!m_acks.empty()) {
                AppendAcknowledgement();
            }
        } else if (m_acks.empty() || !AppendAcknowledgement()) {
            dst[0] = 0;
            return 1;
        }
    }
    const std::size_t count = std::min(max, m_encoded.size());
    std::memcpy(dst, m_encoded.data(), count);
    m_encoded.erase(0, count);
    Trim(m_encoded);
    return count;
}

void CMessageQueue::DecodeRecord(const char* record, std::size_t length) {
    if (length == kIdBytes) {
        m_requestSeen = std::all_of(record, record + length, [](char c) {
            return static_cast<uint8_t>(c) == kSessionRequestByte;
        });
        return;
    }
    if (length < kMinMessageRecord) {
        return;
    }
    const char* end = record + length;
    const char kind = record[kIdBytes];
    const char* at = record + kIdBytes + 1;
    uint32_t number = 0;
    uint32_t payloadLength = 0;
    if (!ReadNumber(at, end, number)) {
        return;
    }
    at = std::max(at, record + kIdBytes + 2);
    if (!SkipPastDollar(at, end) || !ReadNumber(at, end, payloadLength) ||
        !SkipPastDollar(at, end) || static_cast<std::size_t>(end - at) != payloadLength ||
        payloadLength > kMaxBufferBytes) {
        return;
    }
    m_lastSenderId = SessionIdOf(reinterpret_cast<const uint8_t*>(record));
    if (kind == kAcknowledgementKind) {
        std::vector<int32_t> numbers;
        BitCodec::GetIntVector(std::string(at, end), 0, numbers);
        for (const int32_t acknowledged : numbers) {
            const auto found = m_pending.find(static_cast<uint32_t>(acknowledged));
            if (found != m_pending.end()) {
                m_pendingBytes -= found->second.size();
                m_pending.erase(found);
            }
        }
    } else if (kind == kMessageKind) {
        // A message already handed out is only acknowledged again; one that is not kept is
        // not acknowledged, so the peer sends it again later.
        const bool acknowledge =
            number < m_nextReplyNumber || KeepReply(number, std::string(at, end));
        if (acknowledge && m_acks.size() < kMaxMessages) {
            m_acks.insert(number);
        }
    }
}

bool CMessageQueue::KeepReply(uint32_t number, std::string payload) {
    // Numbers far ahead answer nothing this side has waited for yet.
    if (number - m_nextReplyNumber >= kMaxMessages) {
        return false;
    }
    const auto existing = m_replies.find(number);
    if (number != m_nextReplyNumber) {
        // Messages that arrived early leave room for the next one in every bound: one entry
        // and one payload of the largest size.
        std::size_t count = m_replies.size();
        std::size_t bytes = m_replyBytes;
        const auto next = m_replies.find(m_nextReplyNumber);
        for (const auto& entry : {next, existing}) {
            if (entry != m_replies.end()) {
                --count;
                bytes -= entry->second.size();
            }
        }
        // The early ones' own share, entries and acknowledgements counted as HeldBytes does.
        const std::size_t held = bytes + count * 2 * kEntryShareBytes;
        if (count + 1 >= kMaxMessages ||
            payload.size() > kMaxReplyBytes - kMaxBufferBytes - bytes || held > m_earlyShare ||
            payload.size() + 2 * kEntryShareBytes > m_earlyShare - held) {
            return false;
        }
    }
    m_replyBytes += payload.size();
    if (existing != m_replies.end()) {
        m_replyBytes -= existing->second.size();
        existing->second = std::move(payload);
    } else {
        m_replies.emplace(number, std::move(payload));
    }
    return true;
}

void CMessageQueue::Feed(const void* bytes, std::size_t n) {
    if (m_retired) {
        return;
    }
    // Only an incomplete record is kept: whole records are decoded where they lie.
    const char* at = static_cast<const char*>(bytes);
    const char* const end = at + n;
    bool decoded = false;
    while (const auto* zero = static_cast<const char*>(std::memchr(at, 0, end - at))) {
        if (!m_incoming.empty()) {
            // The rest of the record begun by an earlier feed.
            Grow(m_incoming, at, zero - at);
            DecodeRecord(m_incoming.data(), m_incoming.size());
            Release(m_incoming);
            decoded = true;
        } else if (zero > at) {
            DecodeRecord(at, zero - at);
            decoded = true;
        }
        at = zero + 1;
    }
    if (at < end) {
        // A record that passes the bound can never be whole: it goes.
        if (m_incoming.size() + (end - at) > kMaxBufferBytes) {
            Release(m_incoming);
        } else if (m_incoming.empty()) {
            Release(m_incoming, std::string_view(at, end - at));
        } else {
            Grow(m_incoming, at, end - at);
        }
    }
    if (m_incoming.empty()) {
        m_incompleteSinceMs.reset();
    } else if (decoded || !m_incompleteSinceMs) {
        m_incompleteSinceMs = platform::NowMs();
    }
    if (!m_acksCoverReplies) {
        m_acksCoverReplies = true;
        for (const auto& entry : m_replies) {
            if (m_acks.size() >= kMaxMessages) {
                m_acksCoverReplies = false;
                break;
            }
            m_acks.insert(entry.first);
        }
    }
}

void CMessageQueue::DropIncompleteRecord() {
    Release(m_incoming);
    m_incompleteSinceMs.reset();
}

bool CMessageQueue::HasReply() const {
    return m_replies.count(m_nextReplyNumber) != 0;
}

void CMessageQueue::DropRepliesHandedOut() {
    const auto first = m_replies.begin();
    const auto last = m_replies.lower_bound(m_nextReplyNumber);
    for (auto entry = first; entry != last; ++entry) {
        m_replyBytes -= entry->second.size();
    }
    m_replies.erase(first, last);
}

void CMessageQueue::TakeReply(std::string& out) {
    out.clear();
    if (m_replies.empty() || m_replies.rbegin()->first < m_nextReplyNumber) {
        return;
    }
    DropRepliesHandedOut();
    const auto found = m_replies.find(m_nextReplyNumber);
    if (found != m_replies.end()) {
        m_replyBytes -= found->second.size();
        out = std::move(found->second);
        m_replies.erase(found);
    }
    ++m_nextReplyNumber;
}

void CMessageQueue::Reset() {
    Release(m_incoming);
    m_incompleteSinceMs.reset();
    Release(m_outgoing);
    Release(m_encoded);
}

void CMessageQueue::Retire() {
    // The buffers are given back first: a string assigned a short one keeps its own buffer.
    Reset();
    *this = CMessageQueue();
    m_retired = true;
}

std::size_t CMessageQueue::HeldBytes() const {
    return sizeof(CMessageQueue) + KeptBytes(m_incoming) + KeptBytes(m_outgoing) +
           KeptBytes(m_encoded) + m_replyBytes + m_pendingBytes +
           kEntryShareBytes * (m_replies.size() + m_pending.size() + m_acks.size());
}

std::size_t CMessageQueue::MostGrowthOfFeed(const void* bytes, std::size_t n) const {
    const auto* data = static_cast<const char*>(bytes);
    // A record ends at a zero after its last byte; a zero at the front may end one begun
    // by an earlier feed.
    std::size_t records = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (data[i] == '\0' && (i == 0 || data[i - 1] != '\0')) {
            ++records;
        }
    }
    // The payloads and the record left incomplete at the end are parts of the bytes, and
    // the buffer of a record they end is freed.
    if (records > 0) {
        return n + records * 2 * kEntryShareBytes;
    }
    // Else only the buffer of the incomplete record grows (or goes, past the bound).
    const std::size_t size = m_incoming.size() + n;
    if (n == 0 || size > kMaxBufferBytes) {
        return 0;
    }
    const std::size_t kept = m_incoming.empty() ? size + 1 : GrownCapacity(m_incoming, size) + 1;
    return kept - std::min(kept, KeptBytes(m_incoming));
}

uint32_t CMessageQueue::ExtractSessionId() const {
    // The incomplete record holds no zero byte (Feed).
    if (m_incoming.size() >= kIdBytes) {
        return SessionIdOf(reinterpret_cast<const uint8_t*>(m_incoming.data()));
    }
    return m_lastSenderId;
}

void CMessageQueue::MergeFrom(const CMessageQueue& other) {
    if (m_retired) {
        return;
    }
    m_incoming = other.m_incoming;
    m_incompleteSinceMs = other.m_incompleteSinceMs;
    m_outgoing = other.m_outgoing;
    m_encoded = other.m_encoded;
    m_idPending = other.m_idPending;
    m_sessionId = other.m_sessionId;
    m_nextSendNumber = std::max(m_nextSendNumber, other.m_nextSendNumber);
    m_nextReplyNumber = std::max(m_nextReplyNumber, other.m_nextReplyNumber);
    for (const auto& entry : other.m_pending) {
        if (m_pending.size() < kMaxMessages && m_pending.insert(entry).second) {
            m_pendingBytes += entry.second.size();
        }
    }
    // Their messages this queue lacks join under the same bounds as received ones.
    DropRepliesHandedOut();
    for (const auto& [number, payload] : other.m_replies) {
        if (number >= m_nextReplyNumber && m_replies.count(number) == 0) {
            KeepReply(number, payload);
        }
    }
    for (const uint32_t number : other.m_acks) {
        if (m_acks.size() < kMaxMessages) {
            m_acks.insert(number);
        }
    }
    m_acksCoverReplies = false;
}
