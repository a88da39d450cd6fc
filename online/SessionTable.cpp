#include "online/SessionTable.h"

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

template <class Tree>
std::size_t TreeBytes(const Tree& tree) {
    return tree.size() * kTreeNodeBytes<Tree>;
}

// What the queue kept for a connection let go holds: itself alone, as it is retired.
constexpr std::size_t kRetiredQueueBytes = sizeof(CMessageQueue);

// Draws of the source before NextSessionId gives up; about 59 % of all draws make an id, so
// running out means the source is broken, not unlucky.
constexpr int kMaxIdDraws = 64;

}  // namespace

CSessionTable::CSessionTable(IdSource source) : m_idSource(std::move(source)) {}

uint32_t CSessionTable::NextSessionId() {
    for (int draw = 0; draw < kMaxIdDraws; ++draw) {
        uint32_t value = 0;
        const bool drawn =
            m_idSource ? m_idSource(value) : platform::FillUnpredictable(&value, sizeof value);
        if (!drawn) {
            return 0;
        }
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16),
                                  static_cast<uint8_t>(value >> 24)};
        // Whole draws are kept or thrown away, so every id is as likely as any other.
        if (value != 0 && SessionIdOf(bytes) == value && m_sessionQueues.count(value) == 0) {
            return value;
        }
    }
    return 0;
}

uint32_t CSessionTable::SessionOf(uint32_t handle) const {
    const auto found = m_handleToSession.find(handle);
    return found != m_handleToSession.end() ? found->second : 0;
}

void CSessionTable::DropConnectionEntries(uint32_t handle) {
    const auto found = m_handleToConnection.find(handle);
    if (found != m_handleToConnection.end()) {
        m_connectionToHandle.erase(found->second);
        m_connectionSinceMs.erase(found->second);
        m_lostSessions.erase(found->second);
        m_handleToConnection.erase(found);
    }
}

void CSessionTable::UnbindHandle(uint32_t handle) {
    const auto found = m_handleToSession.find(handle);
    if (found != m_handleToSession.end()) {
        m_sessionToHandle.erase(found->second);
        m_handleToSession.erase(found);
    }
    DropConnectionEntries(handle);
}

void CSessionTable::DropConnection(uint32_t handle) {
    const auto found = m_handleToConnection.find(handle);
    if (found != m_handleToConnection.end()) {
        const auto queue = m_connectionQueues.find(found->second);
        if (queue != m_connectionQueues.end()) {
            Forget(queue->second.get());
            m_connectionQueues.erase(queue);
        }
    }
    DropConnectionEntries(handle);
}

void CSessionTable::Bind(uint32_t handle, uint32_t sessionId) {
    m_handleToSession[handle] = sessionId;
    m_sessionToHandle[sessionId] = handle;
}

void CSessionTable::LetGo(uint32_t handle, std::unique_ptr<CMessageQueue> queue,
                          uint32_t lostSession) {
    // Nothing of it is served again: what it held for its peer goes now, and what its server
    // may still put in it is refused, so it is counted at its own size and never looked at.
    Forget(queue.get());
    queue->Retire();
    m_letGo[handle] = LetGoConnection{std::move(queue), lostSession};
    m_toTell.push_back(handle);
}

CSessionTable::LetGoConnection CSessionTable::TakeLetGo(uint32_t handle) {
    const auto letGo = m_letGo.find(handle);
    if (letGo == m_letGo.end()) {
        return LetGoConnection();
    }
    LetGoConnection taken = std::move(letGo->second);
    m_letGo.erase(letGo);
    return taken;
}

bool CSessionTable::ForgetLetGo(uint32_t handle) {
    return TakeLetGo(handle).queue != nullptr;
}

bool CSessionTable::IsLostToLiveConnection(int32_t number, uint32_t sessionId) const {
    const auto lost = m_lostSessions.find(number);
    return lost != m_lostSessions.end() && lost->second == sessionId &&
           m_sessionToHandle.count(sessionId) != 0;
}

bool CSessionTable::LetStaleConnectionGo(uint32_t except) {
    // Connection numbers grow with the time of the first bytes: the oldest come first.
    const uint32_t now = platform::NowMs();
    for (const auto& [number, since] : m_connectionSinceMs) {
        if (now - since <= kRecordTimeoutMs) {
            return false;
        }
        const uint32_t handle = m_connectionToHandle.at(number);
        if (handle == except) {
            continue;
        }
        const auto queue = m_connectionQueues.find(number);
        std::unique_ptr<CMessageQueue> kept =
            queue != m_connectionQueues.end() ? std::move(queue->second) : nullptr;
        if (kept) {
            m_connectionQueues.erase(queue);
        }
        // A session its handle lost before stays lost to it: its late bytes are refused still.
        const auto lost = m_lostSessions.find(number);
        const uint32_t lostSession = lost != m_lostSessions.end() ? lost->second : 0;
        DropConnectionEntries(handle);
        if (kept) {
            LetGo(handle, std::move(kept), lostSession);
        }
        return true;
    }
    return false;
}

void CSessionTable::TellLetGo() {
    if (m_telling) {
        return;
    }
    m_telling = true;
    while (!m_toTell.empty()) {
        const uint32_t handle = m_toTell.front();
        m_toTell.erase(m_toTell.begin());
        // The server may have heard meanwhile (it closed it, or the handle came back).
        if (m_closer && m_letGo.count(handle) != 0) {
            m_closer(handle);
        }
    }
    m_telling = false;
}

void CSessionTable::Recount(const CMessageQueue* queue) {
    std::size_t& held = m_heldBy[queue];
    m_held -= held;
    held = queue->HeldBytes();
    m_held += held;
}

void CSessionTable::Forget(const CMessageQueue* queue) {
    const auto found = m_heldBy.find(queue);
    if (found != m_heldBy.end()) {
        m_held -= found->second;
        m_heldBy.erase(found);
    }
}

std::size_t CSessionTable::EntryBytes() const {
    return TreeBytes(m_handleToSession) + TreeBytes(m_sessionToHandle) +
           TreeBytes(m_handleToConnection) + TreeBytes(m_connectionToHandle) +
           TreeBytes(m_sessionQueues) + TreeBytes(m_connectionQueues) +
           TreeBytes(m_connectionSinceMs) + TreeBytes(m_letGo) + TreeBytes(m_lostSessions) +
           TreeBytes(m_heldBy) + sizeof(uint32_t) * (m_sessionAge.size() + m_toTell.capacity());
}

std::size_t CSessionTable::HeldBytes() const {
    std::size_t held = EntryBytes();
    for (const auto& entry : m_sessionQueues) {
        held += entry.second->HeldBytes();
    }
    for (const auto& entry : m_connectionQueues) {
        held += entry.second->HeldBytes();
    }
    for (const auto& entry : m_letGo) {
        held += entry.second.queue->HeldBytes();
    }
    return held;
}

void CSessionTable::DropSession(uint32_t sessionId) {
    const auto queue = m_sessionQueues.find(sessionId);
    if (queue != m_sessionQueues.end()) {
        Forget(queue->second.get());
        m_sessionQueues.erase(queue);
    }
    std::erase(m_sessionAge, sessionId);
}

bool CSessionTable::DropOldestFreeSession() {
    // A session with a connection is in use: the server may hold its queue.
    const auto oldest = std::find_if(m_sessionAge.begin(), m_sessionAge.end(), [this](uint32_t id) {
        return m_sessionToHandle.count(id) == 0;
    });
    if (oldest == m_sessionAge.end()) {
        return false;
    }
    DropSession(*oldest);
    return true;
}

bool CSessionTable::MakeRoomForSession() {
    while (m_sessionQueues.size() >= kMaxSessions) {
        if (!DropOldestFreeSession()) {
            return false;
        }
    }
    return true;
}

CMessageQueue* CSessionTable::AddSession(uint32_t sessionId, std::unique_ptr<CMessageQueue> queue) {
    if (!MakeRoomForSession()) {
        Forget(queue.get());
        return nullptr;
    }
    CMessageQueue* added = queue.get();
    m_sessionQueues[sessionId] = std::move(queue);
    m_sessionAge.push_back(sessionId);
    return added;
}

void CSessionTable::SweepSilentRecords() {
    const uint32_t now = platform::NowMs();
    m_lastSweepMs = now;
    const auto sweep = [this, now](CMessageQueue& queue) {
        if (queue.HasIncompleteRecord() && now - queue.IncompleteSinceMs() > kRecordTimeoutMs) {
            queue.DropIncompleteRecord();
            Recount(&queue);
        }
    };
    for (const auto& entry : m_sessionQueues) {
        sweep(*entry.second);
    }
    for (const auto& entry : m_connectionQueues) {
        sweep(*entry.second);
    }
}

std::size_t CSessionTable::CountedBytes() const {
    return m_held + EntryBytes() + m_letGo.size() * kRetiredQueueBytes;
}

bool CSessionTable::MakeRoomForBytes(std::size_t more, uint32_t feeding) {
    const auto fits = [this, more] {
        const std::size_t held = CountedBytes();
        return held <= kMaxHeldBytes && more <= kMaxHeldBytes - held;
    };
    if (fits()) {
        return true;
    }
    // The server takes replies from the queues without the table seeing it: count afresh
    // (the live ones; those kept for connections let go cannot change).
    m_held = 0;
    for (auto& [queue, held] : m_heldBy) {
        held = queue->HeldBytes();
        m_held += held;
    }
    SweepSilentRecords();
    while (!fits()) {
        if (!LetStaleConnectionGo(feeding) && !DropOldestFreeSession()) {
            return false;
        }
    }
    return true;
}

void CSessionTable::Refuse(uint32_t handle) {
    const auto bound = m_handleToSession.find(handle);
    if (bound == m_handleToSession.end()) {
        DropConnection(handle);
        return;
    }
    // The session stays for its client's return, without the bytes of this connection.
    const auto queue = m_sessionQueues.find(bound->second);
    if (queue != m_sessionQueues.end()) {
        queue->second->Reset();
        Recount(queue->second.get());
    }
    UnbindHandle(handle);
}

CMessageQueue* CSessionTable::FindQueue(uint32_t handle, bool& anonymous) {
    anonymous = m_handleToSession.count(handle) == 0;
    if (CMessageQueue* queue = QueueOf(handle)) {
        return queue;
    }
    UnbindHandle(handle);
    anonymous = true;
    // A handle let go is one the table does not know; the queue it was given, which its
    // server may still hold, serves the new connection.
    LetGoConnection letGo = TakeLetGo(handle);
    // A new connection waits for room unless one that had its time for an id gives way.
    if (m_connectionQueues.size() >= kMaxConnections && !LetStaleConnectionGo(handle)) {
        return nullptr;
    }
    const int32_t number = m_nextConnectionNumber++;
    m_handleToConnection[handle] = number;
    m_connectionToHandle[number] = handle;
    m_connectionSinceMs[number] = platform::NowMs();
    if (letGo.lostSession != 0) {
        m_lostSessions[number] = letGo.lostSession;
    }
    auto& queue = m_connectionQueues[number];
    if (letGo.queue) {
        queue = std::move(letGo.queue);
        *queue = CMessageQueue();
    } else {
        queue = std::make_unique<CMessageQueue>();
    }
    queue->LimitEarlyReplies(kEarlyShareBytes);
    Recount(queue.get());
    return queue.get();
}

CMessageQueue* CSessionTable::QueueOf(uint32_t handle) const {
    const auto bound = m_handleToSession.find(handle);
    if (bound != m_handleToSession.end()) {
        const auto queue = m_sessionQueues.find(bound->second);
        return queue != m_sessionQueues.end() ? queue->second.get() : nullptr;
    }
    const auto number = m_handleToConnection.find(handle);
    if (number != m_handleToConnection.end()) {
        const auto queue = m_connectionQueues.find(number->second);
        return queue != m_connectionQueues.end() ? queue->second.get() : nullptr;
    }
    return nullptr;
}

CMessageQueue* CSessionTable::Dispatch(uint32_t handle, const void* bytes, std::size_t n) {
    const bool served = Feed(handle, static_cast<const uint8_t*>(bytes), n) != nullptr;
    TellLetGo();
    // The closer may have called back in: the queue as it stands now.
    return served ? QueueOf(handle) : nullptr;
}

CMessageQueue* CSessionTable::Feed(uint32_t handle, const uint8_t* data, std::size_t n) {
    if (platform::NowMs() - m_lastSweepMs >= kSweepIntervalMs) {
        SweepSilentRecords();
    }
    bool anonymous = false;
    CMessageQueue* queue = FindQueue(handle, anonymous);
    while (n > 1 && data[0] == 0 && data[1] == 0) {
        ++data;
        --n;
    }
    if (queue == nullptr) {
        return nullptr;
    }
    Recount(queue);
    if (!MakeRoomForBytes(queue->MostGrowthOfFeed(data, n), handle)) {
        Refuse(handle);
        return nullptr;
    }
    queue->Feed(data, n);
    if (queue->HasIncompleteRecord() &&
        platform::NowMs() - queue->IncompleteSinceMs() > kRecordTimeoutMs) {
        queue->DropIncompleteRecord();
    }
    Recount(queue);
    if (!anonymous) {
        return queue;
    }
    const auto number = m_handleToConnection.find(handle);
    if (number == m_handleToConnection.end()) {
        return queue;
    }
    const auto owned = m_connectionQueues.find(number->second);
    if (owned == m_connectionQueues.end()) {
        return queue;
    }
    if (queue->RequestSeen()) {
        const uint32_t id = NextSessionId();
        if (id == 0) {
            DropConnection(handle);
            return nullptr;
        }
        std::unique_ptr<CMessageQueue> moved = std::move(owned->second);
        m_connectionQueues.erase(owned);
        DropConnectionEntries(handle);
        if (AddSession(id, std::move(moved)) == nullptr) {
            return nullptr;
        }
        Bind(handle, id);
        queue->SetSessionId(id);
        return queue;
    }
    const uint32_t id = queue->ExtractSessionId();
    if (id == 0) {
        return queue;
    }
    // Only a session this table handed out: an id made up or guessed ahead opens nothing. Nor
    // does the session the handle lost while the connection that took it holds it: those are
    // the late bytes of the old connection.
    if (m_sessionQueues.count(id) == 0 || IsLostToLiveConnection(number->second, id)) {
        DropConnection(handle);
        return nullptr;
    }
    return Merge(handle, id);
}

CMessageQueue* CSessionTable::Merge(uint32_t handle, uint32_t sessionId) {
    const int32_t number = m_handleToConnection.at(handle);
    std::unique_ptr<CMessageQueue> own = std::move(m_connectionQueues.at(number));
    m_connectionQueues.erase(number);
    DropConnectionEntries(handle);
    std::unique_ptr<CMessageQueue>& session = m_sessionQueues.at(sessionId);
    // The connection keeps its queue, which the server may hold: the session's state goes
    // into it, merged with what the connection brought, and it becomes the session's queue.
    std::swap(*own, *session);
    own->MergeFrom(*session);
    std::unique_ptr<CMessageQueue> old = std::move(session);
    session = std::move(own);
    // The client is back while its old connection is still held (the server has not seen
    // that one end): the session moves to the new connection and the old one is let go,
    // keeping the queue it was given.
    const auto holder = m_sessionToHandle.find(sessionId);
    if (holder != m_sessionToHandle.end()) {
        const uint32_t previous = holder->second;
        UnbindHandle(previous);
        LetGo(previous, std::move(old), sessionId);
    } else {
        Forget(old.get());
    }
    Bind(handle, sessionId);
    Recount(session.get());
    return session.get();
}

void CSessionTable::ResetConnection(uint32_t handle) {
    if (CMessageQueue* queue = QueueOf(handle)) {
        queue->Reset();
        Recount(queue);
    }
}

void CSessionTable::CloseConnection(uint32_t handle) {
    if (ForgetLetGo(handle)) {
        return;
    }
    // Bytes of the ended connection cannot be completed by the next one.
    ResetConnection(handle);
    if (m_handleToSession.count(handle) != 0) {
        UnbindHandle(handle);
    } else {
        DropConnection(handle);
    }
}
