#include "online/SessionTable.h"

#include <utility>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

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
        m_connectionQueues.erase(found->second);
    }
    DropConnectionEntries(handle);
}

void CSessionTable::Bind(uint32_t handle, uint32_t sessionId) {
    m_handleToSession[handle] = sessionId;
    m_sessionToHandle[sessionId] = handle;
}

void CSessionTable::MakeRoomForSession() {
    while (m_sessionQueues.size() >= kMaxSessions && !m_sessionAge.empty()) {
        const uint32_t oldest = m_sessionAge.front();
        m_sessionAge.pop_front();
        m_sessionQueues.erase(oldest);
        m_sessionToHandle.erase(oldest);
        std::erase_if(m_handleToSession,
                      [oldest](const auto& entry) { return entry.second == oldest; });
    }
}

CMessageQueue* CSessionTable::AddSession(uint32_t sessionId, std::unique_ptr<CMessageQueue> queue) {
    MakeRoomForSession();
    CMessageQueue* added = queue.get();
    m_sessionQueues[sessionId] = std::move(queue);
    m_sessionAge.push_back(sessionId);
    return added;
}

CMessageQueue* CSessionTable::FindQueue(uint32_t handle, bool& anonymous) {
    const auto bound = m_handleToSession.find(handle);
    anonymous = bound == m_handleToSession.end();
    if (!anonymous) {
        const auto queue = m_sessionQueues.find(bound->second);
        if (queue != m_sessionQueues.end()) {
            return queue->second.get();
        }
    } else {
        const auto number = m_handleToConnection.find(handle);
        if (number != m_handleToConnection.end()) {
            const auto queue = m_connectionQueues.find(number->second);
            if (queue != m_connectionQueues.end()) {
                return queue->second.get();
            }
        }
    }
    UnbindHandle(handle);
    // The oldest anonymous connection gives way to the new one.
    if (m_connectionQueues.size() >= kMaxConnections) {
        const auto oldest = m_connectionQueues.begin();
        const auto oldestHandle = m_connectionToHandle.find(oldest->first);
        if (oldestHandle != m_connectionToHandle.end()) {
            m_handleToConnection.erase(oldestHandle->second);
            m_connectionToHandle.erase(oldestHandle);
        }
        m_connectionQueues.erase(oldest);
    }
    const int32_t number = m_nextConnectionNumber++;
    m_handleToConnection[handle] = number;
    m_connectionToHandle[number] = handle;
    auto& queue = m_connectionQueues[number];
    queue = std::make_unique<CMessageQueue>();
    return queue.get();
}

CMessageQueue* CSessionTable::Dispatch(uint32_t handle, const void* bytes, std::size_t n) {
    bool anonymous = false;
    CMessageQueue* queue = FindQueue(handle, anonymous);
    const auto* data = static_cast<const uint8_t*>(bytes);
    while (n > 1 && data[0] == 0 && data[1] == 0) {
        ++data;
        --n;
    }
    if (queue == nullptr) {
        return nullptr;
    }
    queue->Feed(data, n);
    if (queue->HasIncompleteRecord() &&
        platform::NowMs() - queue->IncompleteSinceMs() > kRecordTimeoutMs) {
        queue->DropIncompleteRecord();
    }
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
        DropConnection(handle);
        Bind(handle, id);
        AddSession(id, std::move(moved));
        queue->SetSessionId(id);
        return queue;
    }
    const uint32_t id = queue->ExtractSessionId();
    if (id == 0) {
        return queue;
    }
    // Only a session this table handed out, and only while no live connection holds it (this
    // one is anonymous, so any holder is another): an id made up, guessed ahead or taken from
    // another client opens nothing.
    const auto existing = m_sessionQueues.find(id);
    if (existing == m_sessionQueues.end() || m_sessionToHandle.count(id) != 0) {
        DropConnection(handle);
        return nullptr;
    }
    CMessageQueue* session = existing->second.get();
    session->MergeFrom(*queue);
    DropConnection(handle);
    Bind(handle, id);
    return session;
}

void CSessionTable::ResetConnection(uint32_t handle) {
    const auto bound = m_handleToSession.find(handle);
    if (bound != m_handleToSession.end()) {
        const auto queue = m_sessionQueues.find(bound->second);
        if (queue != m_sessionQueues.end()) {
            queue->second->Reset();
        }
        return;
    }
    const auto number = m_handleToConnection.find(handle);
    if (number != m_handleToConnection.end()) {
        const auto queue = m_connectionQueues.find(number->second);
        if (queue != m_connectionQueues.end()) {
            queue->second->Reset();
        }
    }
}

void CSessionTable::CloseConnection(uint32_t handle) {
    // Bytes of the ended connection cannot be completed by the next one.
    ResetConnection(handle);
    if (m_handleToSession.count(handle) != 0) {
        UnbindHandle(handle);
    } else {
        DropConnection(handle);
    }
}
