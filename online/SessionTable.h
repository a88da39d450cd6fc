#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "online/MessageQueue.h"

// The server side of the session opening: gives each new connection its own message queue,
// answers a session request with a fresh session id, and merges the session of a client that
// returns with an id into its connection's queue, so a session outlives its connections.
// Session ids are drawn from an unpredictable source, so no connection can name a session it
// was not given; a connection may only return to a session this table handed out. A client
// that returns while the table still holds its old connection (the server has not seen the
// drop yet) takes its session over, and the old connection is let go.
// A handle keeps the queue Dispatch first gave it, the same object, until the server closes it
// (CloseConnection) or Dispatch answers it with null, whatever fills the bounds: also through
// the merge into its session, which brings the session's state into that queue. A connection
// the table lets go on its own (its session taken over, or one that gave way at a bound) is
// one it no longer knows: its queue is retired (CMessageQueue::Retire: emptied, and what the
// server still appends to it or feeds it is refused), the closer, if set, is told, and the
// handle's next Dispatch starts a new connection in that queue. Until then the retired queue
// stays and counts against the bound on bytes with its own size. Bytes on the handle that
// present the session it lost, while the connection that took it holds it, are the old
// connection's late ones and are refused.
// The anonymous connections, the sessions and the bytes all queues and the table's entries
// hold are bounded. At the bound on bytes an anonymous connection that has presented no id
// within kRecordTimeoutMs gives way first (the oldest), then a session without a connection
// (the oldest); otherwise the data that would pass the bound is refused. So while live
// connections, or the queues kept for connections let go that the server never closes, fill
// the bound, a new connection is refused, a returning client's too, until records time out,
// connections end or those handles come back. At the bound on connections a stale anonymous
// connection gives way, at the bound on sessions one without a connection; otherwise the new
// connection is refused. Messages that come before the one awaited count against their own
// queue's share (kEarlyShareBytes), not the bound.
class CSessionTable {
public:
    static constexpr std::size_t kMaxConnections = 1024;
    static constexpr std::size_t kMaxSessions = 1024;
    // Bound of the bytes all queues hold together (CMessageQueue::HeldBytes), with the
    // table's own entries for them.
    static constexpr std::size_t kMaxHeldBytes = std::size_t{64} << 20;
    // A record still incomplete this long after its first byte is dropped: the client's
    // exchange has given up on it by then. Connections are looked over for such records at
    // most every kSweepIntervalMs, by any Dispatch.
    static constexpr uint32_t kRecordTimeoutMs = 3000;
    static constexpr uint32_t kSweepIntervalMs = 250;
    // The held bytes each queue may give to messages that came before the one awaited: with
    // every queue the table can hold at its share, half the bound is left.
    static constexpr std::size_t kEarlyShareBytes = 16 * 1024;

    // Closes a connection of the server's (by its handle) that the table has let go. It may
    // call back into the table.
    using ConnectionCloser = std::function<void(uint32_t handle)>;

    // Fills a 32-bit value with unpredictable bits; false when it cannot.
    using IdSource = std::function<bool(uint32_t&)>;
    // Draws ids from the system's unpredictable source, or from `source` (tests).
    explicit CSessionTable(IdSource source = IdSource());

    // A fresh session id: every byte 0x20..0xFF, never "****" (no id), never one that names
    // a session of this table. 0 when the source gives none.
    uint32_t NextSessionId();
    // Called, at the end of the Dispatch that let them go, with the handles of connections
    // the table has let go on its own.
    void SetConnectionCloser(ConnectionCloser closer) { m_closer = std::move(closer); }

    // Feeds the bytes of one connection into its queue and returns that queue, or null when
    // the connection is refused: it presents an id this table did not hand out, or the session
    // its handle was let go from while another connection holds it, no id could be drawn, or
    // a bound leaves no room for it or its data. A refused connection is let go (its session,
    // if any, waits for the client to return); the caller closes it.
    CMessageQueue* Dispatch(uint32_t handle, const void* bytes, std::size_t n);
    // Empties the byte buffers of the connection's queue.
    void ResetConnection(uint32_t handle);
    // The connection has ended: its session (if any) waits for the client to return on
    // another connection; an anonymous connection's queue goes, as does the one kept for a
    // connection the table let go.
    void CloseConnection(uint32_t handle);

    std::size_t SessionCount() const { return m_sessionQueues.size(); }
    std::size_t ConnectionCount() const { return m_connectionQueues.size(); }
    // The bytes all queues and the table's entries hold, counted afresh.
    std::size_t HeldBytes() const;
    // The bytes the bound is checked against: the count the table keeps as it goes. What the
    // server takes out of a queue it holds is seen when that queue is fed next, or when the
    // bound is reached and every queue is counted afresh.
    std::size_t CountedBytes() const;
    // The session a connection is bound to; 0 when none.
    uint32_t SessionOf(uint32_t handle) const;

private:
    // Dispatch but for telling the closer.
    CMessageQueue* Feed(uint32_t handle, const uint8_t* data, std::size_t n);
    // The queue of a connection that is bound or anonymous; null for any other.
    CMessageQueue* QueueOf(uint32_t handle) const;
    CMessageQueue* FindQueue(uint32_t handle, bool& anonymous);
    void UnbindHandle(uint32_t handle);
    void DropConnectionEntries(uint32_t handle);
    // Drops an anonymous connection: its entries and its queue.
    void DropConnection(uint32_t handle);
    void Bind(uint32_t handle, uint32_t sessionId);
    // A connection the table has let go on its own: the queue its handle was given, retired,
    // and the session it lost to another connection (0: none).
    struct LetGoConnection {
        std::unique_ptr<CMessageQueue> queue;
        uint32_t lostSession = 0;
    };
    // Keeps `queue`, retired, for a live connection the table lets go on its own, and notes
    // the connection for the closer.
    void LetGo(uint32_t handle, std::unique_ptr<CMessageQueue> queue, uint32_t lostSession);
    // Takes out what is kept for a connection let go; no queue when the connection is none.
    LetGoConnection TakeLetGo(uint32_t handle);
    // Forgets the queue kept for a connection let go; false when the connection is none.
    bool ForgetLetGo(uint32_t handle);
    // Whether `sessionId` is the one an anonymous connection's handle lost to a connection
    // that still holds it.
    bool IsLostToLiveConnection(int32_t number, uint32_t sessionId) const;
    // Lets the oldest anonymous connection go that has presented no id within
    // kRecordTimeoutMs, other than `except`; false when there is none.
    bool LetStaleConnectionGo(uint32_t except);
    // Tells the closer of the connections let go, unless a call further out does.
    void TellLetGo();
    // Makes room for one more session by dropping the oldest one without a connection; false
    // when every session has one.
    bool MakeRoomForSession();
    // Drops a session without a connection, and its queue.
    void DropSession(uint32_t sessionId);
    // Drops the oldest session without a connection; false when there is none.
    bool DropOldestFreeSession();
    // Null (the queue is dropped) when there is no room for another session.
    CMessageQueue* AddSession(uint32_t sessionId, std::unique_ptr<CMessageQueue> queue);
    // Moves the session of a returning client into the queue of its connection.
    CMessageQueue* Merge(uint32_t handle, uint32_t sessionId);
    // The heap the table's own maps take.
    std::size_t EntryBytes() const;
    // Keeps the table's count of held bytes true for one queue, or forgets it.
    void Recount(const CMessageQueue* queue);
    void Forget(const CMessageQueue* queue);
    // Drops the records that have been incomplete past kRecordTimeoutMs.
    void SweepSilentRecords();
    // Frees what may go until `more` bytes fit in the bound (the connection `feeding` gives
    // way to none); false when they cannot.
    bool MakeRoomForBytes(std::size_t more, uint32_t feeding);
    // Lets a connection go that the table refuses.
    void Refuse(uint32_t handle);

    IdSource m_idSource;
    int32_t m_nextConnectionNumber = 0;
    std::map<uint32_t, uint32_t> m_handleToSession;
    std::map<uint32_t, uint32_t> m_sessionToHandle;
    std::map<uint32_t, int32_t> m_handleToConnection;
    std::map<int32_t, uint32_t> m_connectionToHandle;
    std::map<uint32_t, std::unique_ptr<CMessageQueue>> m_sessionQueues;
    std::map<int32_t, std::unique_ptr<CMessageQueue>> m_connectionQueues;
    // When each anonymous connection's first bytes came; numbers grow with it.
    std::map<int32_t, uint32_t> m_connectionSinceMs;
    // Connections the table let go, until the server closes them or their handle comes back.
    std::map<uint32_t, LetGoConnection> m_letGo;
    // The session the handle of an anonymous connection was let go from, by number.
    std::map<int32_t, uint32_t> m_lostSessions;
    std::vector<uint32_t> m_toTell;     // connections let go, for the closer
    bool m_telling = false;             // the closer is being called
    std::deque<uint32_t> m_sessionAge;  // session ids, oldest first
    // The live queues' bytes as last counted (those kept for connections let go never change).
    std::map<const CMessageQueue*, std::size_t> m_heldBy;
    std::size_t m_held = 0;  // their sum, without EntryBytes
    uint32_t m_lastSweepMs = 0;
    ConnectionCloser m_closer;
};
