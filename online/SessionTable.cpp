#include "online/SessionTable.h"

#include <utility>

namespace {

constexpr uint32_t kLowestIdByte = 0x20;
constexpr uint32_t kNoSessionId = 0x2A2A2A2A;  // "****"

// Raises every byte below 0x20 to 0x20.
uint32_t WithIdBytes(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (((value >> shift) & 0xFF) < kLowestIdByte) {
            value = (value & ~(0xFFu << shift)) | (kLowestIdByte << shift);
        }
    }
    return value;
}

}  // namespace

CSessionTable::CSessionTable(uint32_t firstSessionId)
    : m_sessionCounter(WithIdBytes(firstSessionId)) {}

uint32_t CSessionTable::NextSessionId() {
    uint32_t id = 0;
    do {
        id = m_sessionCounter;
        uint32_t next = m_sessionCounter + 1;
        for (int shift = 0; shift < 32; shift += 8) {
            if (((next >> shift) & 0xFF) >= kLowestIdByte) {
                break;
            }
            next = (next & ~(0xFFu << shift)) | (kLowestIdByte << shift);
        }
        m_sessionCounter = next;
    } while (id == kNoSessionId);
    return id;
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
        std::unique_ptr<CMessageQueue> moved = std::move(owned->second);
        m_connectionQueues.erase(owned);
        DropConnectionEntries(handle);
        Bind(handle, id);
        AddSession(id, std::move(moved));
        queue->SetSessionId(id);
        return queue;
    }
    const uint32_t id = queue->ExtractSessionId();
    if (id == 0) {
        return queue;
    }
    const auto existing = m_sessionQueues.find(id);
    if (existing == m_sessionQueues.end()) {
        std::unique_ptr<CMessageQueue> moved = std::move(owned->second);
        m_connectionQueues.erase(owned);
        DropConnectionEntries(handle);
        Bind(handle, id);
        return AddSession(id, std::move(moved));
    }
    CMessageQueue* session = existing->second.get();
    session->MergeFrom(*queue);
    m_connectionQueues.erase(owned);
    DropConnectionEntries(handle);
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
