#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/MessageQueue.h"
#include "online/SessionTable.h"
#include "platform/Clock.h"
#include "tests/online/RecordText.h"
#include "tests/platform/HeapPeak.h"
#include "tests/platform/SteppingClock.h"

namespace {

const std::string kSessionRequest("\x10\x10\x10\x10\0", 5);

CMessageQueue* Dispatch(CSessionTable& table, uint32_t handle, const std::string& bytes) {
    return table.Dispatch(handle, bytes.data(), bytes.size());
}

// A source that plays the given draws, then fails.
CSessionTable::IdSource Draws(std::vector<uint32_t> values) {
    auto next = std::make_shared<std::size_t>(0);
    return [values, next](uint32_t& value) {
        if (*next >= values.size()) {
            return false;
        }
        value = values[(*next)++];
        return true;
    };
}

// Fills the table with anonymous connections, from handle `first` on, whose records never end,
// until fewer bytes than `room` and one more such connection need are left under the bound,
// but at least `room`. Returns the next free handle.
uint32_t FillToJustShortOfTheBound(CSessionTable& table, std::size_t room, uint32_t first) {
    const std::string head = "****p0$2000000$";
    // What one such connection holds beside the bytes after its head, as the table counts it.
    const std::string probe(64, 's');
    const std::size_t before = table.HeldBytes();
    EXPECT_NE(Dispatch(table, first, head + probe), nullptr);
    const std::size_t share = table.HeldBytes() - before - probe.size();
    table.CloseConnection(first);
    uint32_t handle = first;
    for (;; ++handle) {
        const std::size_t held = table.HeldBytes();
        if (held + room + share >= CSessionTable::kMaxHeldBytes || handle >= first + 1000) {
            break;
        }
        const std::size_t length = std::min(CSessionTable::kMaxHeldBytes - room - held - share,
                                            CMessageQueue::kMaxBufferBytes - head.size() - 64);
        EXPECT_NE(Dispatch(table, handle, head + std::string(length, 's')), nullptr) << handle;
    }
    EXPECT_LT(handle, first + 1000);
    EXPECT_GE(CSessionTable::kMaxHeldBytes - table.HeldBytes(), room);
    return handle;
}

class SessionTable : public testing::Test {
protected:
    platform::ManualClock m_clock{1000};
    InstalledClock m_installed{m_clock};
};

TEST_F(SessionTable, IdsAreWholeDrawsThatNameNoSessionYet) {
    // clang-format off
    struct Case { const char* name; std::vector<uint32_t> draws; uint32_t id; };
    const std::vector<Case> cases = {
        {"FirstDrawServes", {0x41424344}, 0x41424344},
        {"ALowByteIsDrawnAgain", {0x4142431F, 0x00414243, 0x20202020}, 0x20202020},
        {"NoIdIsNeverAnId", {0x2A2A2A2A, 0x2A2A2A2B}, 0x2A2A2A2B},
        {"ZeroIsNeverAnId", {0, 0xFFFFFFFF}, 0xFFFFFFFF},
        {"ABrokenSourceGivesNone", {}, 0},
        {"SixtyFourBadDrawsGiveNone", std::vector<uint32_t>(64, 0x2A2A2A2A), 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table(Draws(c.draws));
        EXPECT_EQ(table.NextSessionId(), c.id) << c.name;
    }

    // A draw that names a session of the table is drawn again.
    CSessionTable table(Draws({0x41414141, 0x41414141, 0x42424242}));
    ASSERT_NE(Dispatch(table, 1, kSessionRequest), nullptr);
    ASSERT_EQ(table.SessionOf(1), 0x41414141u);
    EXPECT_EQ(table.NextSessionId(), 0x42424242u);
}

TEST_F(SessionTable, TheSystemSourceGivesValidUnpredictableIds) {
    CSessionTable table;
    std::set<uint32_t> seen;
    for (uint32_t handle = 0; handle < 200; ++handle) {
        ASSERT_NE(Dispatch(table, handle, kSessionRequest), nullptr);
        const uint32_t id = table.SessionOf(handle);
        for (int shift = 0; shift < 32; shift += 8) {
            ASSERT_GE((id >> shift) & 0xFF, 0x20u) << std::hex << id;
        }
        ASSERT_NE(id, 0x2A2A2A2Au);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    // No counter: the first ids of fresh tables differ.
    std::set<uint32_t> firsts;
    for (int i = 0; i < 16; ++i) {
        firsts.insert(CSessionTable().NextSessionId());
    }
    EXPECT_GT(firsts.size(), 1u);
}

TEST_F(SessionTable, ASessionRequestBindsTheConnectionToAFreshId) {
    CSessionTable table(Draws({0x44434241}));
    CMessageQueue* queue = Dispatch(table, 7, std::string(3, '\0') + kSessionRequest);
    ASSERT_NE(queue, nullptr);
    const uint32_t id = table.SessionOf(7);
    EXPECT_EQ(id, 0x44434241u);
    EXPECT_EQ(table.SessionCount(), 1u);
    EXPECT_EQ(table.ConnectionCount(), 0u);
    EXPECT_EQ(Dispatch(table, 7, Message(IdText(id), 0, "hi")), queue);
    uint8_t out[16];
    ASSERT_EQ(queue->Encode(out, sizeof out, false), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "ABCD" + std::string(1, '\0'));
    ASSERT_TRUE(queue->HasReply());

    // No id can be drawn: the connection is refused and nothing of it stays.
    CSessionTable broken(Draws({}));
    EXPECT_EQ(Dispatch(broken, 7, kSessionRequest), nullptr);
    EXPECT_EQ(broken.SessionCount(), 0u);
    EXPECT_EQ(broken.ConnectionCount(), 0u);
}

TEST_F(SessionTable, AReturningClientIsMergedIntoItsSession) {
    CSessionTable table;
    ASSERT_NE(Dispatch(table, 1, kSessionRequest), nullptr);
    const std::string id = IdText(table.SessionOf(1));
    Dispatch(table, 1, Message(id, 0, "zero"));
    table.CloseConnection(1);
    EXPECT_EQ(table.SessionOf(1), 0u);
    EXPECT_EQ(table.SessionCount(), 1u);

    // The new connection's first read ends on a record boundary.
    CMessageQueue* second = Dispatch(table, 2, Message(id, 1, "one"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(table.SessionOf(2), SessionIdOf(reinterpret_cast<const uint8_t*>(id.data())));
    EXPECT_EQ(table.ConnectionCount(), 0u);
    table.CloseConnection(2);
    // And a third one's first read stops inside a record.
    CMessageQueue* third = Dispatch(table, 3, id + "p2$3$tw");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Dispatch(table, 3, std::string("o") + std::string(1, '\0')), third);
    EXPECT_EQ(table.SessionCount(), 1u);
    EXPECT_EQ(TakeAll(*third), (std::vector<std::string>{"zero", "one", "two"}));
}

// The takeover: ids were a counter, and a connection could present any id, so an attacker
// that presented the next id was given the next client's session and read its messages.
// Then a client that came back while the server still held its old connection was refused.
TEST_F(SessionTable, PresentedIdsMustBeHandedOut) {
    const uint32_t victimId = 0x20202020;
    // clang-format off
    struct Case { const char* name; bool handOutFirst; bool victimStillConnected; const char* text; bool refused; };
    const Case cases[] = {
        {"TheNextIdBeforeItIsHandedOut", false, true, nullptr, true},
        {"AnIdNeverHandedOut", false, true, "QRST", true},
        {"TheIdOfAnEndedConnection", true, false, nullptr, false},
        {"NoIdStaysAnonymous", true, true, "****", false},
        {"ALowByteIsNoId", true, true, "\x1F" "BCD", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The worst case for the table: the attacker knows what the source will draw.
        CSessionTable table(Draws({victimId, 0x30303030}));
        std::vector<uint32_t> closed;
        table.SetConnectionCloser([&closed](uint32_t handle) { closed.push_back(handle); });
        const uint32_t victim = 1;
        const uint32_t attacker = 66;
        if (c.handOutFirst) {
            ASSERT_NE(Dispatch(table, victim, kSessionRequest), nullptr) << c.name;
            if (!c.victimStillConnected) {
                table.CloseConnection(victim);
            }
        }
        const std::string text = c.text != nullptr ? c.text : IdText(victimId);
        CMessageQueue* taken = Dispatch(table, attacker, Message(text, 1, "evil"));
        EXPECT_EQ(taken == nullptr, c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(table.SessionOf(attacker), 0u) << c.name;
            EXPECT_EQ(table.ConnectionCount(), 0u) << c.name;
        }
        EXPECT_TRUE(closed.empty()) << c.name;
        if (!c.handOutFirst) {
            ASSERT_NE(Dispatch(table, victim, kSessionRequest), nullptr) << c.name;
        }
        if (c.victimStillConnected) {
            EXPECT_EQ(table.SessionOf(victim), victimId) << c.name;
            // Nothing the attacker sent reached the victim's session.
            CMessageQueue* session = Dispatch(table, victim, Message(IdText(victimId), 0, "mine"));
            ASSERT_NE(session, nullptr) << c.name;
            EXPECT_EQ(TakeAll(*session), std::vector<std::string>{"mine"}) << c.name;
        }
    }
}

// A client that comes back while the server still holds its old connection (it has not seen
// that one drop) was refused, and lost its session; the server called only Dispatch.
TEST_F(SessionTable, AClientBackBeforeItsOldConnectionEndsTakesItsSessionOver) {
    // clang-format off
    struct Case { const char* name; bool withCloser; std::string firstRead; };
    const Case cases[] = {
        {"OnlyDispatchIsCalled", false, ""},
        {"TheServerIsToldToClose", true, ""},
        {"TheFirstReadStopsInsideARecord", true, "p1$3$on"},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table;
        std::vector<uint32_t> closed;
        if (c.withCloser) {
            table.SetConnectionCloser([&closed](uint32_t handle) { closed.push_back(handle); });
        }
        CMessageQueue* session = Dispatch(table, 1, kSessionRequest);
        ASSERT_NE(session, nullptr) << c.name;
        const uint32_t id = table.SessionOf(1);
        ASSERT_EQ(Dispatch(table, 1, Message(IdText(id), 0, "zero")), session) << c.name;

        const std::string bytes =
            c.firstRead.empty() ? Message(IdText(id), 1, "one") : IdText(id) + c.firstRead;
        CMessageQueue* queue = Dispatch(table, 2, bytes);
        ASSERT_NE(queue, nullptr) << c.name;
        if (!c.firstRead.empty()) {
            EXPECT_EQ(Dispatch(table, 2, std::string("e") + std::string(1, '\0')), queue);
        }
        EXPECT_EQ(table.SessionOf(2), id) << c.name;
        EXPECT_EQ(table.SessionOf(1), 0u) << c.name;
        EXPECT_EQ(closed, c.withCloser ? std::vector<uint32_t>{1} : std::vector<uint32_t>{})
            << c.name;
        EXPECT_EQ(table.SessionCount(), 1u) << c.name;
        EXPECT_EQ(table.ConnectionCount(), 0u) << c.name;
        EXPECT_EQ(TakeAll(*queue), (std::vector<std::string>{"zero", "one"})) << c.name;
        // The old connection's queue stays for it, emptied, until the server closes it.
        EXPECT_EQ(session->ReplyCount(), 0u) << c.name;
        // The server sees the old connection end later: the session stays with the new one.
        table.CloseConnection(1);
        EXPECT_EQ(table.SessionOf(2), id) << c.name;
        EXPECT_EQ(Dispatch(table, 2, Message(IdText(id), 2, "two")), queue) << c.name;
        EXPECT_EQ(TakeAll(*queue), std::vector<std::string>{"two"}) << c.name;
    }
}

// A returning client's first bytes went to an anonymous queue that the merge then destroyed
// while its connection stayed live: the server's queue was freed under it (a use-after-free
// in PendingCount) when the id record came split over two reads, or after a "****" message.
// A closer that drained the old connection through Dispatch bound it again, and closing it
// then left the session to be dropped under the new one. The queue a connection is given
// stays its queue, with the session's state, while it is live.
TEST_F(SessionTable, AConnectionKeepsItsQueueThroughTheMergeIntoItsSession) {
    // clang-format off
    struct Case { const char* name; bool splitId; bool oldHeld; bool drainingCloser; };
    const Case cases[] = {
        {"TheIdRecordSplitOverTwoReads",          true,  false, false},
        {"ANoIdMessageBeforeTheOneWithTheId",     false, false, false},
        {"TheIdSplitWhileTheOldConnectionIsHeld", true,  true,  false},
        {"ACloserThatDrainsTheOldConnection",     false, true,  true},
    };
    // clang-format on
    // A row ends at its first failed assertion, before it uses a queue the table may have freed.
    const auto check = [](const Case& c) {
        CSessionTable table;
        std::string id;
        std::vector<uint32_t> closed;
        CMessageQueue* drained = nullptr;
        int drains = 0;
        table.SetConnectionCloser([&](uint32_t old) {
            closed.push_back(old);
            // What was still in the old connection's socket, read once: were its late bytes
            // to take the session back, each connection would take it from the other for ever.
            if (c.drainingCloser && drains++ == 0) {
                drained = Dispatch(table, old, Message(id, 7, "late"));
            }
        });
        CMessageQueue* old = Dispatch(table, 1, kSessionRequest);
        ASSERT_NE(old, nullptr) << c.name;
        id = IdText(table.SessionOf(1));
        ASSERT_EQ(Dispatch(table, 1, Message(id, 0, "zero")), old) << c.name;
        ASSERT_EQ(TakeAll(*old), std::vector<std::string>{"zero"}) << c.name;
        // What the server has for the client, kept until it is acknowledged.
        ASSERT_TRUE(old->AppendOutgoing("m", 1));
        ASSERT_TRUE(old->QueueOutgoing());
        if (!c.oldHeld) {
            table.CloseConnection(1);
        }

        const std::string first = c.splitId ? id.substr(0, 2) : Message("****", 0, "x");
        const std::string second =
            c.splitId ? id.substr(2) + "p1$3$one" + std::string(1, '\0') : Message(id, 1, "one");
        CMessageQueue* queue = Dispatch(table, 2, first);
        ASSERT_NE(queue, nullptr) << c.name;
        ASSERT_EQ(Dispatch(table, 2, second), queue) << c.name;
        // The queue the server was given first holds the session now.
        EXPECT_EQ(queue->PendingCount(), 1u) << c.name;
        EXPECT_EQ(TakeAll(*queue), std::vector<std::string>{"one"}) << c.name;
        EXPECT_EQ(IdText(table.SessionOf(2)), id) << c.name;
        EXPECT_EQ(closed, c.oldHeld ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}) << c.name;
        if (c.oldHeld) {
            // Let go: nothing more of it is taken, and the server closes it.
            if (!c.drainingCloser) {
                EXPECT_EQ(Dispatch(table, 1, Message(id, 8, "later")), nullptr) << c.name;
            }
            EXPECT_EQ(drained, nullptr) << c.name;
            table.CloseConnection(1);
        }
        EXPECT_EQ(IdText(table.SessionOf(2)), id) << c.name;
        EXPECT_EQ(table.SessionOf(1), 0u) << c.name;
        // Room made for other sessions never takes one whose connection is live.
        for (uint32_t handle = 100; handle < 100 + CSessionTable::kMaxSessions; ++handle) {
            Dispatch(table, handle, kSessionRequest);
        }
        EXPECT_EQ(IdText(table.SessionOf(2)), id) << c.name;
        ASSERT_EQ(Dispatch(table, 2, Message(id, 2, "two")), queue) << c.name;
        EXPECT_EQ(TakeAll(*queue), std::vector<std::string>{"two"}) << c.name;
        EXPECT_EQ(queue->PendingCount(), 1u) << c.name;
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// A handle the table had let go was answered null on its next Dispatch unless the server had
// called CloseConnection: a server that only calls Dispatch refused, once, a new client whose
// socket got the old number. A handle let go is one the table does not know: a new connection
// on it starts afresh (in the queue the handle was given, which the server may still hold),
// while the connection that took the session keeps it. Only the old connection's late bytes,
// which present the session it lost to a live connection, are still refused.
TEST_F(SessionTable, AHandleLetGoStartsANewConnectionWhenItComesBack) {
    // clang-format off
    enum LetGo { SESSION_TAKEN_OVER, GAVE_WAY_AT_THE_BOUND, TAKEN_OVER_THEN_GAVE_WAY };
    enum Newcomer { ASKS_FOR_A_SESSION, RETURNS_TO_ITS_SESSION, PRESENTS_THE_LOST_SESSION };
    struct Case { const char* name; LetGo letGo; bool withCloser; Newcomer newcomer; bool served; };
    const Case cases[] = {
        {"TakenOverThenANewClient",                  SESSION_TAKEN_OVER,       false, ASKS_FOR_A_SESSION,        true},
        {"TakenOverAndToldThenANewClient",           SESSION_TAKEN_OVER,       true,  ASKS_FOR_A_SESSION,        true},
        {"TakenOverThenAReturningClient",            SESSION_TAKEN_OVER,       false, RETURNS_TO_ITS_SESSION,    true},
        {"TakenOverThenTheOldConnectionsLateBytes",  SESSION_TAKEN_OVER,       false, PRESENTS_THE_LOST_SESSION, false},
        {"GaveWayThenANewClient",                    GAVE_WAY_AT_THE_BOUND,    false, ASKS_FOR_A_SESSION,        true},
        {"GaveWayAndToldThenAReturningClient",       GAVE_WAY_AT_THE_BOUND,    true,  RETURNS_TO_ITS_SESSION,    true},
        // The old connection's first late bytes came without its id and waited past the bound.
        {"TakenOverGaveWayThenTheLateBytes",         TAKEN_OVER_THEN_GAVE_WAY, false, PRESENTS_THE_LOST_SESSION, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table;
        std::vector<uint32_t> closed;
        if (c.withCloser) {
            // The server closes the socket, and the system gives its number to the next client.
            table.SetConnectionCloser([&closed](uint32_t handle) { closed.push_back(handle); });
        }
        // A session whose connection has ended, for the returning client.
        ASSERT_NE(Dispatch(table, 900, kSessionRequest), nullptr) << c.name;
        const uint32_t waiting = table.SessionOf(900);
        table.CloseConnection(900);

        const uint32_t reused = 1;
        CMessageQueue* given = nullptr;
        uint32_t lost = 0;
        CMessageQueue* holder = nullptr;
        if (c.letGo != GAVE_WAY_AT_THE_BOUND) {
            given = Dispatch(table, reused, kSessionRequest);
            ASSERT_NE(given, nullptr) << c.name;
            lost = table.SessionOf(reused);
            holder = Dispatch(table, 2, Message(IdText(lost), 0, "zero"));
            ASSERT_EQ(table.SessionOf(2), lost) << c.name;
        }
        if (c.letGo != SESSION_TAKEN_OVER) {
            CMessageQueue* anonymous = Dispatch(table, reused, "A");
            ASSERT_NE(anonymous, nullptr) << c.name;
            ASSERT_TRUE(given == nullptr || anonymous == given) << c.name;
            given = anonymous;
            for (uint32_t handle = 10; handle < 9 + CSessionTable::kMaxConnections; ++handle) {
                ASSERT_NE(Dispatch(table, handle, "A"), nullptr) << c.name << handle;
            }
            m_clock.Advance(CSessionTable::kRecordTimeoutMs + 1);
            ASSERT_NE(Dispatch(table, 3000, kSessionRequest), nullptr) << c.name;
        }
        ASSERT_NE(given, nullptr) << c.name;
        ASSERT_EQ(table.SessionOf(reused), 0u) << c.name;
        EXPECT_EQ(closed, c.withCloser ? std::vector<uint32_t>{reused} : std::vector<uint32_t>{})
            << c.name;

        std::string bytes = kSessionRequest;
        if (c.newcomer == RETURNS_TO_ITS_SESSION) {
            bytes = Message(IdText(waiting), 0, "back");
        } else if (c.newcomer == PRESENTS_THE_LOST_SESSION) {
            bytes = Message(IdText(lost), 1, "late");
        }
        CMessageQueue* queue = Dispatch(table, reused, bytes);
        ASSERT_EQ(queue != nullptr, c.served) << c.name;
        if (c.served) {
            // The handle's queue stays the object the server was given.
            EXPECT_EQ(queue, given) << c.name;
            const uint32_t id = table.SessionOf(reused);
            EXPECT_NE(id, 0u) << c.name;
            EXPECT_NE(id, lost) << c.name;
            if (c.newcomer == RETURNS_TO_ITS_SESSION) {
                EXPECT_EQ(id, waiting) << c.name;
                EXPECT_EQ(TakeAll(*queue), std::vector<std::string>{"back"}) << c.name;
            } else {
                EXPECT_EQ(queue->SessionId(), id) << c.name;
                EXPECT_EQ(queue->ReplyCount(), 0u) << c.name;
            }
            EXPECT_EQ(Dispatch(table, reused, Message(IdText(id), 1, "next")), queue) << c.name;
        }
        if (holder != nullptr) {
            // The connection that took the session keeps it, with all that came for it.
            EXPECT_EQ(table.SessionOf(2), lost) << c.name;
            EXPECT_EQ(Dispatch(table, 2, Message(IdText(lost), 1, "one")), holder) << c.name;
            EXPECT_EQ(TakeAll(*holder), (std::vector<std::string>{"zero", "one"})) << c.name;
        }
        EXPECT_EQ(closed.size(), c.withCloser ? 1u : 0u) << c.name;
    }
}

// A server with no closer never closes what the table lets go. Each queue was counted as 4 KiB,
// the emptied one kept for a connection let go as well, and room was made only from stale
// connections and free sessions: after 16,382 take-overs of one session the table was at its
// bound (7.8 MB really held) and refused every new client. What is kept counts what it holds.
// Then connections let go gave way at the bound, and with them queues their server still held:
// they stay, emptied and counted, and where live records fill the bound a newcomer waits for
// them to time out, as it would without the take-overs.
TEST_F(SessionTable, ConnectionsLetGoAndNeverClosedHoldLittleAndLeaveRoomForNewcomers) {
    // clang-format off
    struct Case { const char* name; bool liveConnectionsFillTheBound; };
    const Case cases[] = {
        {"TwentyThousandTakeOvers",                  false},
        {"TakeOversThenLiveConnectionsFillTheBound", true},
    };
    // clang-format on
    const uint32_t takeOvers = 20000;
    for (const Case& c : cases) {
        ASSERT_TRUE(HeapPeak::Available());
        const HeapPeak heap;
        CSessionTable table;
        ASSERT_NE(Dispatch(table, 0, kSessionRequest), nullptr) << c.name;
        const uint32_t session = table.SessionOf(0);
        const std::string id = IdText(session);
        // The same client, back each time on a new connection while the server holds the last.
        for (uint32_t handle = 1; handle <= takeOvers; ++handle) {
            ASSERT_NE(Dispatch(table, handle, Acknowledgement(id, {0})), nullptr)
                << c.name << " take-over " << handle;
        }
        ASSERT_EQ(table.SessionOf(takeOvers), session) << c.name;
        // The bytes counted are those held, within what the allocator adds to each block.
        const auto held = static_cast<double>(heap.Held());
        const auto counted = static_cast<double>(table.HeldBytes());
        EXPECT_GT(counted, 0.9 * held) << c.name;
        EXPECT_LT(counted, 1.1 * held) << c.name;

        const uint32_t newcomer =
            c.liveConnectionsFillTheBound ? FillToJustShortOfTheBound(table, 0, 100000) : 200000;
        if (c.liveConnectionsFillTheBound) {
            EXPECT_EQ(Dispatch(table, newcomer, kSessionRequest), nullptr) << c.name;
            EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes) << c.name;
            m_clock.Advance(CSessionTable::kRecordTimeoutMs + 1);
        }
        ASSERT_NE(Dispatch(table, newcomer, kSessionRequest), nullptr) << c.name;
        EXPECT_NE(table.SessionOf(newcomer), 0u) << c.name;
        EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes) << c.name;
        // The client keeps its session, and the late bytes of its last connection let go are
        // still refused.
        EXPECT_EQ(Dispatch(table, takeOvers - 1, Message(id, 0, "late")), nullptr) << c.name;
        CMessageQueue* holder = Dispatch(table, takeOvers, Message(id, 0, "next"));
        ASSERT_NE(holder, nullptr) << c.name;
        EXPECT_EQ(table.SessionOf(takeOvers), session) << c.name;
        EXPECT_EQ(TakeAll(*holder), std::vector<std::string>{"next"}) << c.name;
    }

    // One let go by the Dispatch that needs the room is kept until its server has been told.
    CSessionTable table;
    std::vector<uint32_t> closed;
    table.SetConnectionCloser([&closed](uint32_t handle) { closed.push_back(handle); });
    CMessageQueue* stale = Dispatch(table, 1, "A");
    ASSERT_NE(stale, nullptr);
    m_clock.Advance(CSessionTable::kRecordTimeoutMs + 1);
    FillToJustShortOfTheBound(table, 0, 100);
    const std::string newcomer = kSessionRequest + "****p0$2000000$" + std::string(1 << 16, 'n');
    ASSERT_EQ(Dispatch(table, 2000, newcomer), nullptr);
    ASSERT_EQ(closed, std::vector<uint32_t>{1});
    EXPECT_EQ(stale->IncomingBytes(), 0u);
    table.CloseConnection(1);
}

// Making room at the bound on bytes destroyed the queue kept for the oldest connection let go:
// a server that held the queue Dispatch gave a connection whose client then came back on another
// (never told of it, or told and closing it later) read freed memory (a use-after-free in
// IncomingBytes) once live connections with unfinished records filled the bound and a newcomer
// needed room, and the handle's next Dispatch answered another object. The queue stays,
// retired: what the server still sends on it is refused, so it holds only itself.
TEST_F(SessionTable, MakingRoomKeepsEveryQueueAServerMayHold) {
    // clang-format off
    struct Case { const char* name; bool closesLate; bool relays; bool newcomerServed; };
    const Case cases[] = {
        {"NoCloser",                                    false, false, false},
        {"NoCloserAndTheServerRelaysAMessageTo7",       false, true,  true},
        {"ACloserThatClosesLate",                       true,  false, false},
        {"ACloserThatClosesLateAndRelaysAMessageTo7",   true,  true,  true},
    };
    // clang-format on
    // A row ends at its first failed assertion, before it uses a queue the table may have freed.
    const auto check = [this](const Case& c) {
        ASSERT_TRUE(HeapPeak::Available());
        const HeapPeak heap;
        CSessionTable table;
        std::vector<uint32_t> told;
        if (c.closesLate) {
            table.SetConnectionCloser([&told](uint32_t handle) { told.push_back(handle); });
        }
        CMessageQueue* old = Dispatch(table, 7, kSessionRequest);
        ASSERT_NE(old, nullptr) << c.name;
        const uint32_t session = table.SessionOf(7);
        const std::string id = IdText(session);
        // The client is back on 8 while the server holds 7.
        CMessageQueue* holder = Dispatch(table, 8, Message(id, 0, "back"));
        ASSERT_NE(holder, nullptr) << c.name;
        ASSERT_EQ(table.SessionOf(8), session) << c.name;
        ASSERT_EQ(table.SessionOf(7), 0u) << c.name;
        ASSERT_EQ(told, c.closesLate ? std::vector<uint32_t>{7} : std::vector<uint32_t>{})
            << c.name;
        ASSERT_EQ(TakeAll(*holder), std::vector<std::string>{"back"}) << c.name;
        const std::string big(CMessageQueue::kMaxBufferBytes / 2, 'm');
        ASSERT_EQ(Dispatch(table, 8, Message(id, 1, big)), holder) << c.name;
        FillToJustShortOfTheBound(table, 0, 100);
        if (c.relays) {
            // The server takes the client's message (which makes room the table has not seen
            // yet) and hands it on to every connection it holds, 7 too: nothing of it is kept
            // there.
            std::string relayed;
            holder->TakeReply(relayed);
            ASSERT_EQ(relayed.size(), big.size()) << c.name;
            EXPECT_FALSE(old->AppendOutgoing(relayed.data(), relayed.size())) << c.name;
            EXPECT_FALSE(old->QueueOutgoing()) << c.name;
        }
        const uint32_t newcomer = 5000;
        EXPECT_EQ(Dispatch(table, newcomer, kSessionRequest) != nullptr, c.newcomerServed)
            << c.name;
        EXPECT_EQ(table.SessionOf(newcomer) != 0, c.newcomerServed) << c.name;
        // The server reads the queue it holds for 7: the same object, emptied.
        EXPECT_EQ(old->IncomingBytes(), 0u) << c.name;
        EXPECT_EQ(old->PendingCount(), 0u) << c.name;
        EXPECT_FALSE(old->HasReply()) << c.name;
        EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes) << c.name;
        const auto held = static_cast<double>(heap.Held());
        const auto counted = static_cast<double>(table.HeldBytes());
        EXPECT_GT(counted, 0.9 * held) << c.name;
        EXPECT_LT(counted, 1.1 * held) << c.name;
        if (c.closesLate) {
            const std::size_t before = table.HeldBytes();
            table.CloseConnection(7);
            EXPECT_GE(before - table.HeldBytes(), sizeof(CMessageQueue)) << c.name;
        }
        // The fill's records time out; a new client comes on 7, in the queue the server holds
        // unless it closed it.
        m_clock.Advance(CSessionTable::kRecordTimeoutMs + 1);
        CMessageQueue* again = Dispatch(table, 7, kSessionRequest);
        ASSERT_NE(again, nullptr) << c.name;
        if (!c.closesLate) {
            EXPECT_EQ(again, old) << c.name;
        }
        EXPECT_NE(table.SessionOf(7), 0u) << c.name;
        EXPECT_NE(table.SessionOf(7), session) << c.name;
        // The client keeps its session on 8.
        ASSERT_EQ(Dispatch(table, 8, Message(id, 2, "two")), holder) << c.name;
        const std::vector<std::string> replies = TakeAll(*holder);
        ASSERT_EQ(replies.size(), c.relays ? 1u : 2u) << c.name;
        EXPECT_EQ(replies.back(), "two") << c.name;
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// When what is left of connections let go and never closed is what fills the bound, a new
// connection is refused, a returning client's too: the table does not grow past the bound, and
// no queue a server may hold goes. Each holds little, and closing them makes room.
TEST_F(SessionTable, QueuesKeptForConnectionsLetGoStayCountedWhenTheyFillTheBound) {
    CSessionTable table;
    CMessageQueue* first = Dispatch(table, 0, kSessionRequest);
    ASSERT_NE(first, nullptr);
    const uint32_t session = table.SessionOf(0);
    const std::string id = IdText(session);
    // Live connections hold all but a megabyte.
    FillToJustShortOfTheBound(table, 1 << 20, 100000);
    // The same client, back each time on a new connection while the server holds the last,
    // until the table refuses one.
    std::vector<CMessageQueue*> given = {first};
    uint32_t refused = 1;
    for (; refused < 20000; ++refused) {
        CMessageQueue* queue = Dispatch(table, refused, Acknowledgement(id, {0}));
        if (queue == nullptr) {
            break;
        }
        given.push_back(queue);
    }
    ASSERT_LT(refused, 20000u);
    ASSERT_GT(refused, 1000u);
    EXPECT_EQ(table.SessionOf(refused), 0u);
    EXPECT_EQ(table.SessionOf(refused - 1), session);
    EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes);
    EXPECT_EQ(Dispatch(table, 200000, kSessionRequest), nullptr);
    EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes);
    // Every queue handed out is still the live object its server holds.
    for (CMessageQueue* queue : given) {
        ASSERT_EQ(queue->IncomingBytes(), 0u);
    }
    // The server closes 16 of them.
    const std::size_t before = table.HeldBytes();
    for (uint32_t handle = 0; handle < 16; ++handle) {
        table.CloseConnection(handle);
    }
    const std::size_t each = (before - table.HeldBytes()) / 16;
    EXPECT_GE(each, sizeof(CMessageQueue));
    EXPECT_LT(each, std::size_t{1024});
    EXPECT_NE(Dispatch(table, 200001, kSessionRequest), nullptr);
    EXPECT_NE(table.SessionOf(200001), 0u);
}

// A queue kept for a connection let go was emptied by assigning it a new one, which leaves a
// string its own buffer: each take-over by a client whose first read ended in a megabyte of an
// unfinished record kept that megabyte, counted at the queue's own size (1,024 returns held
// 1.08 GB against the 64 MiB bound), and so did stale connections of a megabyte that gave way
// to newcomers. A kept queue holds nothing beyond itself: what the table counts is what it holds.
TEST_F(SessionTable, QueuesKeptForConnectionsLetGoGiveTheirBuffersBack) {
    // clang-format off
    enum Road { RETURNS_IN_ONE_READ, RETURNS_IN_64_KIB_READS, STALE_CONNECTIONS_GIVE_WAY };
    struct Case { const char* name; Road road; uint32_t times; };
    const Case cases[] = {
        {"ReturnsWithAMegabyteUnfinishedRecord",     RETURNS_IN_ONE_READ,        80},
        {"ReturnsReadIn64KiBPieces",                 RETURNS_IN_64_KIB_READS,    100},
        {"StaleConnectionsOfAMegabyteGiveWayToNewcomers", STALE_CONNECTIONS_GIVE_WAY, 60},
    };
    // clang-format on
    const std::size_t megabyte = CMessageQueue::kMaxBufferBytes - 64;
    const std::string piece(64 * 1024, 'u');
    const std::string unfinished = std::string("p0$2000000$") + std::string(megabyte, 'u');
    for (const Case& c : cases) {
        ASSERT_TRUE(HeapPeak::Available());
        const HeapPeak heap;
        CSessionTable table;
        // No closer: the server keeps every queue the table lets go.
        ASSERT_NE(Dispatch(table, 0, kSessionRequest), nullptr) << c.name;
        const std::string id = IdText(table.SessionOf(0));
        std::size_t refused = 0;
        for (uint32_t handle = 1; handle <= c.times; ++handle) {
            if (c.road == RETURNS_IN_ONE_READ) {
                refused += Dispatch(table, handle, id + unfinished) == nullptr ? 1 : 0;
            } else if (c.road == RETURNS_IN_64_KIB_READS) {
                CMessageQueue* queue = Dispatch(table, handle, id + "p0$300000$" + piece);
                for (int more = 0; more < 3 && queue != nullptr; ++more) {
                    queue = Dispatch(table, handle, piece);
                }
                refused += queue == nullptr ? 1 : 0;
            } else {
                // Stale: no id came within the time for one, while a record goes on.
                ASSERT_NE(Dispatch(table, handle, "A"), nullptr) << c.name;
            }
        }
        if (c.road == STALE_CONNECTIONS_GIVE_WAY) {
            m_clock.Advance(CSessionTable::kRecordTimeoutMs + 1);
            for (uint32_t handle = 1; handle <= c.times; ++handle) {
                const std::string rest = std::string(1, '\0') + "****" + unfinished;
                ASSERT_NE(Dispatch(table, handle, rest), nullptr) << c.name << handle;
            }
            for (uint32_t newcomer = 1000; newcomer < 1000 + c.times; ++newcomer) {
                const std::string bytes = kSessionRequest + "****" + unfinished;
                refused += Dispatch(table, newcomer, bytes) == nullptr ? 1 : 0;
            }
        }
        EXPECT_EQ(refused, 0u) << c.name;
        const std::size_t counted = table.CountedBytes();
        EXPECT_GE(counted, table.HeldBytes()) << c.name;
        EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes) << c.name;
        // Against the heap itself, within what the allocator adds to each block.
        EXPECT_LT(static_cast<double>(heap.Held()), 1.1 * static_cast<double>(counted)) << c.name;
    }
}

TEST_F(SessionTable, ConnectionsWithoutAnIdStayAnonymousAndCanBeResetOrClosed) {
    CSessionTable table;
    CMessageQueue* queue = Dispatch(table, 9, "****p0$1$");
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(table.SessionOf(9), 0u);
    EXPECT_EQ(table.ConnectionCount(), 1u);
    EXPECT_GT(queue->IncomingBytes(), 0u);
    table.ResetConnection(9);
    EXPECT_EQ(queue->IncomingBytes(), 0u);
    EXPECT_EQ(Dispatch(table, 9, std::string(1, '\0')), queue);
    table.CloseConnection(9);
    EXPECT_EQ(table.ConnectionCount(), 0u);
}

TEST_F(SessionTable, ARecordMustBeWholeWithinTheExchangeLimit) {
    // clang-format off
    struct Case { uint32_t pauseMs; std::vector<std::string> replies; };
    const Case cases[] = {
        {CSessionTable::kRecordTimeoutMs, {"abcde"}},
        {CSessionTable::kRecordTimeoutMs + 1, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table;
        CMessageQueue* session = Dispatch(table, 1, kSessionRequest);
        const std::string id = IdText(table.SessionOf(1));
        Dispatch(table, 1, id + "p0$5$ab");
        m_clock.Advance(c.pauseMs);
        Dispatch(table, 1, "c");
        Dispatch(table, 1, std::string("de") + std::string(1, '\0'));
        EXPECT_EQ(TakeAll(*session), c.replies) << c.pauseMs;
    }
}

// Every Dispatch of an anonymous connection looked through the whole incomplete record for
// the presented id: a megabyte fed a byte at a time took seconds.
TEST_F(SessionTable, DispatchCostsTimeInProportionToTheBytes) {
    CSessionTable table;
    const std::string payload(CMessageQueue::kMaxBufferBytes - 64, 'x');
    const std::string record = Message("****", 0, payload);
    CMessageQueue* queue = nullptr;
    for (const char c : record) {
        queue = table.Dispatch(5, &c, 1);
        ASSERT_NE(queue, nullptr);
    }
    EXPECT_EQ(TakeAll(*queue), std::vector<std::string>{payload});
}

// A full table evicted the oldest session even while its connection was live: the queue the
// server held was freed under it (a use-after-free in PendingCount) and its client's id was
// refused. The oldest anonymous connection was evicted the same way.
TEST_F(SessionTable, AtTheBoundsOnlySessionsWithoutAConnectionGiveWay) {
    // clang-format off
    struct Case { const char* name; uint32_t closed; bool newcomerServed; };
    const Case cases[] = {
        {"EveryConnectionLiveRefusesTheNewcomer", 0, false},
        {"TheOldestSessionWithoutAConnectionGoes", 2, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table;
        std::vector<CMessageQueue*> queues;
        for (uint32_t handle = 0; handle < CSessionTable::kMaxSessions; ++handle) {
            queues.push_back(Dispatch(table, handle, kSessionRequest));
            ASSERT_NE(queues.back(), nullptr) << c.name;
        }
        // What the server keeps in the queues it holds.
        for (CMessageQueue* queue : queues) {
            queue->AppendOutgoing("m", 1);
            queue->QueueOutgoing();
        }
        const uint32_t firstClosedId = table.SessionOf(1);
        for (uint32_t handle = 1; handle <= c.closed; ++handle) {
            table.CloseConnection(handle);
        }
        const uint32_t newcomer = CSessionTable::kMaxSessions;
        EXPECT_EQ(Dispatch(table, newcomer, kSessionRequest) != nullptr, c.newcomerServed)
            << c.name;
        EXPECT_EQ(table.SessionCount(), CSessionTable::kMaxSessions) << c.name;
        for (uint32_t handle = 0; handle < CSessionTable::kMaxSessions; ++handle) {
            if (handle == 0 || handle > c.closed) {
                ASSERT_EQ(queues[handle]->PendingCount(), 1u) << c.name << handle;
                ASSERT_NE(table.SessionOf(handle), 0u) << c.name << handle;
            }
        }
        if (c.closed > 0) {
            // The oldest free session went; the next one's client can still return.
            EXPECT_EQ(Dispatch(table, 5000, Message(IdText(firstClosedId), 0, "back")), nullptr);
            const uint32_t secondClosedId = queues[2]->SessionId();
            EXPECT_NE(Dispatch(table, 5001, Message(IdText(secondClosedId), 0, "back")), nullptr);
            EXPECT_EQ(table.SessionOf(5001), secondClosedId);
        }
    }

    CSessionTable table;
    CMessageQueue* first = Dispatch(table, 0, "****p0$1$");
    ASSERT_NE(first, nullptr);
    for (uint32_t handle = 1; handle < CSessionTable::kMaxConnections; ++handle) {
        ASSERT_NE(Dispatch(table, handle, std::string(1, '\0')), nullptr);
    }
    EXPECT_EQ(Dispatch(table, CSessionTable::kMaxConnections, std::string(1, '\0')), nullptr);
    EXPECT_EQ(table.ConnectionCount(), CSessionTable::kMaxConnections);
    EXPECT_EQ(Dispatch(table, 0, std::string("x") + std::string(1, '\0')), first);
    EXPECT_EQ(TakeAll(*first), std::vector<std::string>{"x"});
    // A connection that ends makes room.
    table.CloseConnection(7);
    EXPECT_NE(Dispatch(table, CSessionTable::kMaxConnections, std::string(1, '\0')), nullptr);
}

// 1,024 connections that each sent one byte held every anonymous slot for good: a new client
// and a returning one were still refused 3.5 s later, with the attackers silent. A connection
// that has not presented an id within the time an incomplete record is kept gives way to a
// newcomer (the oldest first); its server is told, and its queue stays until it is closed.
TEST_F(SessionTable, ConnectionsThatPresentNoIdInTimeGiveWayToNewcomers) {
    // clang-format off
    struct Case { const char* name; uint32_t silentMs; bool returning; bool served; };
    const Case cases[] = {
        {"ANewClientWhileTheyMayStillSendAnId",     CSessionTable::kRecordTimeoutMs,       false, false},
        {"ANewClientAfterThat",                     CSessionTable::kRecordTimeoutMs + 500, false, true},
        {"AReturningClientAfterThat",               CSessionTable::kRecordTimeoutMs + 500, true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table;
        std::vector<uint32_t> closed;
        table.SetConnectionCloser([&closed](uint32_t handle) { closed.push_back(handle); });
        // The returning client's session; its connection has ended.
        const uint32_t client = 50000;
        ASSERT_NE(Dispatch(table, client, kSessionRequest), nullptr) << c.name;
        const std::string id = IdText(table.SessionOf(client));
        table.CloseConnection(client);
        std::vector<CMessageQueue*> silent;
        for (uint32_t handle = 0; handle < CSessionTable::kMaxConnections; ++handle) {
            silent.push_back(Dispatch(table, handle, "A"));
            ASSERT_NE(silent.back(), nullptr) << c.name << handle;
        }
        m_clock.Advance(c.silentMs);
        const std::string bytes = c.returning ? Message(id, 0, "back") : kSessionRequest;
        CMessageQueue* newcomer = Dispatch(table, 60000, bytes);
        ASSERT_EQ(newcomer != nullptr, c.served) << c.name;
        if (!c.served) {
            EXPECT_EQ(closed, std::vector<uint32_t>{}) << c.name;
            continue;
        }
        EXPECT_NE(table.SessionOf(60000), 0u) << c.name;
        if (c.returning) {
            EXPECT_EQ(IdText(table.SessionOf(60000)), id) << c.name;
            EXPECT_EQ(TakeAll(*newcomer), std::vector<std::string>{"back"}) << c.name;
        }
        // The oldest gave way; its queue stays valid, and what comes next on its handle is a
        // new connection in it.
        EXPECT_EQ(closed, std::vector<uint32_t>{0}) << c.name;
        EXPECT_EQ(silent[0]->IncomingBytes(), 0u) << c.name;
        EXPECT_EQ(Dispatch(table, 0, "B"), silent[0]) << c.name;
        table.CloseConnection(0);
        EXPECT_EQ(table.ConnectionCount(), CSessionTable::kMaxConnections - 1) << c.name;
        // A newcomer without an id yet takes the free place; the next takes the next oldest.
        EXPECT_NE(Dispatch(table, 60001, "C"), nullptr) << c.name;
        EXPECT_NE(Dispatch(table, 60002, kSessionRequest), nullptr) << c.name;
        EXPECT_EQ(closed, (std::vector<uint32_t>{0, 1})) << c.name;
    }

    // At the bound on bytes as well: anonymous connections that hold a megabyte each and
    // present no id give way once their time for one is up.
    CSessionTable table;
    const std::string heavy =
        Message("****", 0, std::string(CMessageQueue::kMaxBufferBytes - 64, 'h'));
    uint32_t handle = 0;
    for (; Dispatch(table, handle, heavy) != nullptr; ++handle) {
        ASSERT_LT(handle, 100u);
    }
    table.CloseConnection(handle);
    const std::string newcomer = kSessionRequest + heavy;
    EXPECT_EQ(Dispatch(table, 1000, newcomer), nullptr);
    table.CloseConnection(1000);
    m_clock.Advance(CSessionTable::kRecordTimeoutMs + 1);
    EXPECT_NE(Dispatch(table, 1001, newcomer), nullptr);
    EXPECT_NE(table.SessionOf(1001), 0u);
}

// One peer holding about 72 MB of early messages (numbers after the one awaited, which the
// server cannot take yet) in 24 sessions kept every new client out. Early messages are kept
// only within their own connection's share; past it they are not acknowledged, so their
// sender sends them again later.
TEST_F(SessionTable, EarlyMessagesCountAgainstTheirOwnConnectionsShare) {
    CSessionTable table;
    const std::size_t largest = CMessageQueue::kMaxBufferBytes - 64;
    for (uint32_t handle = 0; handle < 30; ++handle) {
        CMessageQueue* queue = Dispatch(table, handle, kSessionRequest);
        for (unsigned number = 1; number <= 3 && queue != nullptr; ++number) {
            const std::size_t room = CSessionTable::kMaxHeldBytes - table.HeldBytes();
            if (room < 3000) {
                break;
            }
            queue =
                Dispatch(table, handle,
                         Message("****", number, std::string(std::min(largest, room - 1500), 'e')));
        }
        ASSERT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes) << handle;
        if (queue != nullptr) {
            EXPECT_LE(queue->ReplyBytes(), CSessionTable::kEarlyShareBytes) << handle;
        }
    }
    // The peer stays connected; a new client and a returning one are served all the same.
    ASSERT_NE(Dispatch(table, 100, kSessionRequest), nullptr);
    const std::string id = IdText(table.SessionOf(100));
    table.CloseConnection(100);
    CMessageQueue* back = Dispatch(table, 101, Message(id, 0, "back"));
    ASSERT_NE(back, nullptr);
    // Small early messages are kept, within the share.
    EXPECT_EQ(Dispatch(table, 101, Message(id, 2, "two")), back);
    EXPECT_EQ(Dispatch(table, 101, Message(id, 1, "one")), back);
    EXPECT_EQ(TakeAll(*back), (std::vector<std::string>{"back", "one", "two"}));
}

// The bytes were counted by the buffers' used size: reads of 3.9 MiB that ended in a record of
// almost 1 MiB each kept a 3.9 MiB buffer, 241 MB in all for 64 MiB counted.
TEST_F(SessionTable, TheBytesCountedAreWhatTheBuffersKeep) {
    // Records of no meaning (a message record cannot be read from them), then one that
    // goes on past the read.
    std::string read;
    for (int i = 0; i < 46; ++i) {
        read += std::string(65535, 'z') + std::string(1, '\0');
    }
    read += "****p0$2000000$" + std::string(CMessageQueue::kMaxBufferBytes - 200, 'x');
    ASSERT_TRUE(HeapPeak::Available());
    const HeapPeak heap;
    {
        CSessionTable table;
        for (uint32_t handle = 0; handle < 80; ++handle) {
            Dispatch(table, handle, read);
            ASSERT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes) << handle;
        }
        EXPECT_GT(table.ConnectionCount(), 32u);
        // The table's own maps come beside what it counts.
        EXPECT_LT(heap.Held(), static_cast<int64_t>(CSessionTable::kMaxHeldBytes + (1 << 20)));
    }
}

// 1,024 sessions each holding 4 MiB of replies and a 1 MiB incomplete record, and 1,024
// anonymous connections with 1 MiB each, held 6 GB: each queue was bounded, the table was not.
TEST_F(SessionTable, TheBytesOfAllQueuesTogetherAreBounded) {
    const std::string payload(CMessageQueue::kMaxBufferBytes - 64, 'r');
    // Replies 0..3 (the awaited one is kept, early ones only within their small share),
    // then a record that never ends. A bound connection's records are not checked for their
    // id.
    std::vector<std::string> pieces;
    for (unsigned number = 0; number < 4; ++number) {
        pieces.push_back(Message("****", number, payload));
    }
    pieces.push_back("****p4$" + std::to_string(payload.size()) + "$" + payload);
    const std::string anonymous = pieces.back();

    // A few more than the bound can hold; past it, each one that comes has to push an older
    // one out, which proves nothing more.
    const std::size_t perSession = 2 * payload.size();
    const auto attackers = static_cast<uint32_t>(CSessionTable::kMaxHeldBytes / perSession + 4);
    CSessionTable sessions;
    std::size_t refused = 0;
    for (uint32_t handle = 0; handle < attackers; ++handle) {
        CMessageQueue* queue = Dispatch(sessions, handle, kSessionRequest);
        for (const std::string& piece : pieces) {
            if (queue == nullptr) {
                break;
            }
            queue = Dispatch(sessions, handle, piece);
        }
        refused += queue == nullptr ? 1 : 0;
        ASSERT_LE(sessions.HeldBytes(), CSessionTable::kMaxHeldBytes) << handle;
    }
    EXPECT_GT(refused, 0u);
    EXPECT_GT(sessions.HeldBytes(), CSessionTable::kMaxHeldBytes / 2);

    CSessionTable connections;
    for (uint32_t handle = 0; handle < CSessionTable::kMaxConnections; ++handle) {
        Dispatch(connections, handle, anonymous);
        ASSERT_LE(connections.HeldBytes(), CSessionTable::kMaxHeldBytes) << handle;
    }
    EXPECT_LT(connections.ConnectionCount(), CSessionTable::kMaxConnections);
    // The attackers go: a client is served again.
    for (uint32_t handle = 0; handle < CSessionTable::kMaxConnections; ++handle) {
        connections.CloseConnection(handle);
    }
    EXPECT_NE(Dispatch(connections, 9999, kSessionRequest), nullptr);
}

// A fixed bug: the room looked for before a read was the read's own size, but each short
// record in it is kept with an entry of its own and one for its acknowledgement, so one read
// of many short messages passed the bound by ten times its size.
TEST_F(SessionTable, AReadOfManyShortRecordsStaysWithinTheBound) {
    CSessionTable table;
    ASSERT_NE(Dispatch(table, 1, kSessionRequest), nullptr);
    std::string shortMessages;
    for (unsigned number = 0; number < 100; ++number) {
        shortMessages += Message("****", number, "x");
    }
    // Records that never end fill the table to just short of the bound.
    FillToJustShortOfTheBound(table, shortMessages.size() + 100, 100);
    ASSERT_LE(table.HeldBytes() + shortMessages.size(), CSessionTable::kMaxHeldBytes);
    EXPECT_EQ(Dispatch(table, 1, shortMessages), nullptr);
    EXPECT_LE(table.HeldBytes(), CSessionTable::kMaxHeldBytes);
}

// A record left incomplete was dropped only when its own connection sent again, so a
// connection that fell silent kept its megabyte for good.
TEST_F(SessionTable, ASilentConnectionLosesItsIncompleteRecord) {
    // clang-format off
    struct Case { uint32_t pauseMs; bool dropped; };
    const Case cases[] = {
        {CSessionTable::kRecordTimeoutMs, false},
        {CSessionTable::kRecordTimeoutMs + 1, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table;
        CMessageQueue* silent = Dispatch(table, 1, "****p0$900000$" + std::string(500000, 's'));
        ASSERT_NE(silent, nullptr);
        const std::size_t heldBefore = table.HeldBytes();
        m_clock.Advance(c.pauseMs);
        // Another connection's read is all the table gets.
        ASSERT_NE(Dispatch(table, 2, std::string(1, '\0')), nullptr);
        EXPECT_EQ(silent->IncomingBytes() < 500000, c.dropped) << c.pauseMs;
        EXPECT_EQ(table.HeldBytes() < heldBefore, c.dropped) << c.pauseMs;
    }
}

}  // namespace
