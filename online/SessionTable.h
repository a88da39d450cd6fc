#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "online/MessageQueue.h"

// The server side of the session opening: gives each new connection its own message queue,
// answers a session request with a fresh session id, and merges the queue of a client that
// returns with an id into its session's queue, so a session outlives its connections. The
// anonymous connections and the sessions are each bounded; the oldest give way.
class CSessionTable {
public:
    static constexpr std::size_t kMaxConnections = 1024;
    static constexpr std::size_t kMaxSessions = 1024;
    // Every byte of an id is at least this, so no id can be taken for filler or a request.
    static constexpr uint32_t kFirstSessionId = 0x20202020;

    explicit CSessionTable(uint32_t firstSessionId = kFirstSessionId);

    // The next session id: the counter, then the counter moved on by one in base 224 with
    // the digits 0x20..0xFF, lowest byte first ("****" is skipped: it means no id).
    uint32_t NextSessionId();
    // Feeds the bytes of one connection into its queue and returns that queue (its
    // session's once bound), or null when no queue could be made.
    CMessageQueue* Dispatch(uint32_t handle, const void* bytes, std::size_t n);
    // Empties the byte buffers of the connection's queue.
    void ResetConnection(uint32_t handle);

    std::size_t SessionCount() const { return m_sessionQueues.size(); }
    std::size_t ConnectionCount() const { return m_connectionQueues.size(); }
    // The session a connection is bound to; 0 when none.
    uint32_t SessionOf(uint32_t handle) const;

private:
    CMessageQueue* FindQueue(uint32_t handle, bool& anonymous);
    void UnbindHandle(uint32_t handle);
    void DropConnectionEntries(uint32_t handle);
    void Bind(uint32_t handle, uint32_t sessionId);
    // Makes room for one more session, dropping the oldest.
    void MakeRoomForSession();
    CMessageQueue* AddSession(uint32_t sessionId, std::unique_ptr<CMessageQueue> queue);

    uint32_t m_sessionCounter;
    int32_t m_nextConnectionNumber = 0;
    std::map<uint32_t, uint32_t> m_handleToSession;
    std::map<uint32_t, uint32_t> m_sessionToHandle;
    std::map<uint32_t, int32_t> m_handleToConnection;
    std::map<int32_t, uint32_t> m_connectionToHandle;
    std::map<uint32_t, std::unique_ptr<CMessageQueue>> m_sessionQueues;
    std::map<int32_t, std::unique_ptr<CMessageQueue>> m_connectionQueues;
    std::deque<uint32_t> m_sessionAge;  // session ids, oldest first
};
