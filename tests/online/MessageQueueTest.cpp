#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/MessageQueue.h"
#include "platform/Clock.h"
#include "tests/online/RecordText.h"
#include "tests/platform/SteppingClock.h"

namespace {

class MessageQueue : public testing::Test {
protected:
    // Everything one Encode call gives.
    std::string Encode(CMessageQueue& queue, std::size_t max = 1 << 16, bool force = true) {
        std::vector<uint8_t> buffer(max);
        const std::size_t n = queue.Encode(buffer.data(), max, force);
        return std::string(buffer.begin(), buffer.begin() + static_cast<long>(n));
    }
    void Send(CMessageQueue& queue, const std::string& payload) {
        ASSERT_TRUE(queue.AppendOutgoing(payload.data(), payload.size()));
        ASSERT_TRUE(queue.QueueOutgoing());
    }
    void Feed(CMessageQueue& queue, const std::string& bytes) {
        queue.Feed(bytes.data(), bytes.size());
    }
    platform::ManualClock m_clock{5000};
    InstalledClock m_installed{m_clock};
};

TEST_F(MessageQueue, EncodesTheRecordsByteForByte) {
    CMessageQueue queue;
    EXPECT_EQ(Encode(queue), std::string(1, '\0'));
    Send(queue, "abc");
    EXPECT_EQ(Encode(queue), std::string("****p0$3$abc\0", 13));
    // A new second resends everything pending; within it only the newest goes again.
    Send(queue, "de");
    EXPECT_EQ(Encode(queue), Message("****", 1, "de"));
    m_clock.Advance(1000);
    EXPECT_EQ(Encode(queue), Message("****", 0, "abc") + Message("****", 1, "de"));
    EXPECT_EQ(Encode(queue), Message("****", 1, "de"));

    // Received messages are acknowledged with the pending ones, and alone when none is.
    Feed(queue, Message("ABCD", 0, "r0") + Message("ABCD", 2, "r2"));
    EXPECT_EQ(Encode(queue), Message("****", 1, "de") + Acknowledgement("****", {0, 2}));
    Feed(queue, Acknowledgement("ABCD", {0, 1, 7}));
    EXPECT_EQ(queue.PendingCount(), 0u);
    EXPECT_EQ(Encode(queue), Acknowledgement("****", {0, 2}));
}

TEST_F(MessageQueue, TheSessionIdRecordAndTheSessionText) {
    CMessageQueue queue;
    queue.SetSessionId(0x44434241);
    EXPECT_EQ(queue.SessionText(), "ABCD");
    // Not yet: the buffer has no room for it.
    EXPECT_EQ(Encode(queue, 4, false), std::string(1, '\0'));
    EXPECT_EQ(Encode(queue, 0, false), "");
    // Forced encoding never sends it.
    EXPECT_EQ(Encode(queue, 16, true), std::string(1, '\0'));
    EXPECT_EQ(Encode(queue, 16, false), std::string("ABCD\0", 5));
    EXPECT_EQ(Encode(queue, 16, false), std::string(1, '\0'));
    Send(queue, "x");
    EXPECT_EQ(Encode(queue), Message("ABCD", 0, "x"));
}

TEST_F(MessageQueue, AnySplitOfTheStreamDecodesAlike) {
    // clang-format off
    const std::string stream =
        std::string("\0\0", 2) + Message("WXYZ", 1, "second") + std::string(1, '\0') +
        Message("WXYZ", 0, "first") + Acknowledgement("WXYZ", {0}) +
        Message("WXYZ", 2, "third$with$dollars") + std::string("\x10\x10\x10\x10\0", 5);
    // clang-format on
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        CMessageQueue queue;
        Send(queue, "mine");
        Feed(queue, stream.substr(0, split));
        Feed(queue, stream.substr(split));
        EXPECT_EQ(TakeAll(queue),
                  (std::vector<std::string>{"first", "second", "third$with$dollars"}))
            << split;
        EXPECT_EQ(queue.PendingCount(), 0u) << split;
        EXPECT_TRUE(queue.RequestSeen()) << split;
    }
    CMessageQueue bytewise;
    for (const char c : stream) {
        bytewise.Feed(&c, 1);
    }
    EXPECT_EQ(TakeAll(bytewise),
              (std::vector<std::string>{"first", "second", "third$with$dollars"}));
}

TEST_F(MessageQueue, MalformedRecordsAreDropped) {
    // clang-format off
    struct Case { const char* name; std::string record; };
    const std::vector<Case> cases = {
        {"LengthSaysMore", std::string("ABCDp0$4$abc\0", 13)},
        {"LengthSaysLess", std::string("ABCDp0$2$abc\0", 13)},
        {"NoDollars", std::string("ABCDp0abc\0", 10)},
        {"OneDollar", std::string("ABCDp0$3abc\0", 12)},
        {"ShortRecord", std::string("ABCDp0$\0", 8)},
        {"SevenBytes", std::string("ABCDp0$", 7) + std::string(1, '\0')},
        {"UnknownKind", std::string("ABCDq0$3$abc\0", 13)},
        {"NumberPast32Bits", std::string("ABCDp4294967296$3$abc\0", 22)},
        {"LengthPast32Bits", std::string("ABCDp0$99999999999999999999$abc\0", 32)},
    };
    // clang-format on
    for (const Case& c : cases) {
        CMessageQueue queue;
        Feed(queue, c.record);
        EXPECT_EQ(queue.ReplyCount(), 0u) << c.name;
        EXPECT_FALSE(queue.HasReply()) << c.name;
        // The stream goes on after it.
        Feed(queue, Message("ABCD", 0, "fine"));
        EXPECT_EQ(TakeAll(queue), std::vector<std::string>{"fine"}) << c.name;
    }
    CMessageQueue requests;
    Feed(requests, std::string("\x10\x10\x10\x10\0", 5));
    EXPECT_TRUE(requests.RequestSeen());
    Feed(requests, std::string("\x10\x10\x10\x11\0", 5));
    EXPECT_FALSE(requests.RequestSeen());
}

TEST_F(MessageQueue, RepliesComeInNumberOrder) {
    CMessageQueue queue;
    std::string out = "stale";
    queue.TakeReply(out);  // nothing there at all
    EXPECT_EQ(out, "");
    EXPECT_EQ(queue.NextReplyNumber(), 0u);

    Feed(queue, Message("ABCD", 1, "one"));
    EXPECT_FALSE(queue.HasReply());
    Feed(queue, Message("ABCD", 0, "zero"));
    EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"zero", "one"}));
    // A message already handed out is only acknowledged again.
    Feed(queue, Message("ABCD", 0, "zero again"));
    EXPECT_EQ(queue.ReplyCount(), 0u);
    EXPECT_EQ(Encode(queue), Acknowledgement("****", {0, 1}));
    // An empty reply is a reply.
    Feed(queue, Message("ABCD", 2, ""));
    ASSERT_TRUE(queue.HasReply());
    queue.TakeReply(out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(queue.NextReplyNumber(), 3u);
}

TEST_F(MessageQueue, ALongRecordLeavesInPieces) {
    CMessageQueue queue;
    const std::string payload(10000, 'L');
    Send(queue, payload);
    std::string wire;
    for (int piece = 0; piece < 3; ++piece) {
        wire += Encode(queue, 4096);
    }
    EXPECT_FALSE(queue.HasEncoded());
    EXPECT_EQ(wire, Message("****", 0, payload));
    CMessageQueue peer;
    Feed(peer, wire);
    EXPECT_EQ(TakeAll(peer), std::vector<std::string>{payload});
}

TEST_F(MessageQueue, EveryBufferAndTableIsBounded) {
    CMessageQueue queue;
    const std::string big(CMessageQueue::kMaxBufferBytes, 'b');
    EXPECT_TRUE(queue.AppendOutgoing(big.data(), big.size() - 1));
    EXPECT_FALSE(queue.AppendOutgoing("xy", 2));
    EXPECT_FALSE(queue.AppendOutgoing("\0", 1));  // no record may carry a zero byte
    EXPECT_FALSE(queue.AppendEncoded(big.data(), big.size() + 1));

    // An incomplete record that passes the bound can never be whole: it goes.
    Feed(queue, "ABCDp0$");
    Feed(queue, big);
    EXPECT_LE(queue.IncomingBytes(), 1u);

    // Received messages beyond the bound are not kept, so not acknowledged: sent again.
    // Those that came early leave a place for the next one to hand out: the table once
    // filled up with 1..1024 for good, and 0 never got in.
    for (unsigned number = 1; number <= CMessageQueue::kMaxMessages + 100; ++number) {
        Feed(queue, Message("ABCD", number, "r"));
    }
    EXPECT_EQ(queue.ReplyCount(), CMessageQueue::kMaxMessages - 1);
    EXPECT_FALSE(queue.HasReply());
    Feed(queue, Message("ABCD", 0, "zero"));
    EXPECT_EQ(queue.ReplyCount(), CMessageQueue::kMaxMessages);
    const std::vector<std::string> replies = TakeAll(queue);
    ASSERT_EQ(replies.size(), CMessageQueue::kMaxMessages);
    EXPECT_EQ(replies[0], "zero");

    CMessageQueue sender;
    for (std::size_t i = 0; i < CMessageQueue::kMaxMessages; ++i) {
        Send(sender, "p");
    }
    EXPECT_TRUE(sender.AppendOutgoing("p", 1));
    EXPECT_FALSE(sender.QueueOutgoing());
    EXPECT_EQ(sender.PendingCount(), CMessageQueue::kMaxMessages);
}

// A peer that sent messages 1, 2, ... with large payloads but never 0 made the queue hold
// them all: a gigabyte with megabyte payloads, and the message it waited for had no room.
TEST_F(MessageQueue, EarlyMessagesAreBoundedInCountAndBytes) {
    constexpr std::size_t kMaxBytes = CMessageQueue::kMaxBufferBytes;
    // Early messages may hold kMaxReplyBytes less room for one of the largest payloads.
    // clang-format off
    struct Case { std::size_t payload; unsigned sent; std::size_t kept; };
    const Case cases[] = {
        {1, 2000, 1023},              // the count: 1024 less the place of the next one
        {256 * 1024, 20, 12},         // 3 MiB of early payloads
        {64 * 1024, 100, 48},
        {kMaxBytes, 5, 3},
        {3 * kMaxBytes / 4, 8, 4},
    };
    // clang-format on
    for (const Case& c : cases) {
        CMessageQueue queue;
        const std::string payload(c.payload, 'e');
        for (unsigned number = 1; number <= c.sent; ++number) {
            Feed(queue, Message("ABCD", number, payload));
        }
        EXPECT_EQ(queue.ReplyCount(), c.kept) << c.payload;
        EXPECT_EQ(queue.ReplyBytes(), c.kept * c.payload) << c.payload;
        // Only what was kept is acknowledged; the rest comes again.
        std::vector<int32_t> kept(c.kept);
        for (std::size_t i = 0; i < c.kept; ++i) {
            kept[i] = static_cast<int32_t>(i + 1);
        }
        EXPECT_EQ(Encode(queue), Acknowledgement("****", kept)) << c.payload;
        // The one awaited always gets in, at the largest size.
        Feed(queue, Message("ABCD", 0, std::string(kMaxBytes, 'z')));
        ASSERT_TRUE(queue.HasReply()) << c.payload;
        EXPECT_LE(queue.ReplyBytes(), CMessageQueue::kMaxReplyBytes);
        std::string first;
        queue.TakeReply(first);
        EXPECT_EQ(first.size(), kMaxBytes);
    }

    // Numbers a whole window ahead wait for nothing this side asked: not kept, not
    // acknowledged; the last number inside the window is.
    CMessageQueue queue;
    Feed(queue, Message("ABCD", CMessageQueue::kMaxMessages, "far"));
    Feed(queue, Message("ABCD", 0xFFFFFFFF, "farther"));
    EXPECT_EQ(queue.ReplyCount(), 0u);
    EXPECT_EQ(Encode(queue), std::string(1, '\0'));
    Feed(queue, Message("ABCD", CMessageQueue::kMaxMessages - 1, "last"));
    EXPECT_EQ(queue.ReplyCount(), 1u);
    // A payload longer than any buffer is no message.
    CMessageQueue big;
    big.Feed(Message("ABCD", 0, std::string(kMaxBytes + 1, 'b')).data(), kMaxBytes + 17);
    EXPECT_EQ(big.ReplyCount(), 0u);
}

// Each Feed searched the whole incomplete record again for its end: a megabyte record fed
// a byte at a time took seconds.
TEST_F(MessageQueue, FeedingCostsTimeInProportionToTheBytes) {
    const std::string payload(CMessageQueue::kMaxBufferBytes - 64, 'm');
    const std::string stream = std::string(4096, '\0') + Message("ABCD", 0, payload) +
                               std::string(4096, '\0') + Message("ABCD", 1, "x");
    CMessageQueue queue;
    for (const char c : stream) {
        queue.Feed(&c, 1);
        ASSERT_LE(queue.IncomingBytes(), payload.size() + 64);
    }
    EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{payload, "x"}));
}

TEST_F(MessageQueue, AnIncompleteRecordKnowsWhenItBegan) {
    CMessageQueue queue;
    EXPECT_FALSE(queue.HasIncompleteRecord());
    Feed(queue, "ABCDp0$3$a");
    ASSERT_TRUE(queue.HasIncompleteRecord());
    EXPECT_EQ(queue.IncompleteSinceMs(), 5000u);
    m_clock.Advance(700);
    Feed(queue, "b");
    EXPECT_EQ(queue.IncompleteSinceMs(), 5000u);
    // The next record starts when its own first bytes come.
    Feed(queue, std::string("c\0ABCD", 6));
    EXPECT_EQ(queue.IncompleteSinceMs(), 5700u);
    Feed(queue, std::string("p1$1$d\0", 7));
    EXPECT_FALSE(queue.HasIncompleteRecord());
    EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"abc", "d"}));
    Feed(queue, "ABCDp2$1$");
    queue.DropIncompleteRecord();
    EXPECT_FALSE(queue.HasIncompleteRecord());
    Feed(queue, std::string("e\0", 2));
    EXPECT_FALSE(queue.HasReply());
}

TEST_F(MessageQueue, TheSessionIdOfAReturningClient) {
    // clang-format off
    struct Case { const char* name; std::string bytes; uint32_t id; };
    const std::vector<Case> cases = {
        {"IncompleteRecord", std::string("\0\0WXYZp3$5$ab", 13), 0x5A595857},
        {"AfterACompleteRecord", Message("WXYZ", 0, "x"), 0x5A595857},
        {"ThreeBytesOnly", std::string("\0WXY", 4), 0},
        {"NoIdYet", Message("****", 0, "x"), 0},
        {"ControlByte", std::string("W\x1FYZp", 5), 0},
        {"Nothing", std::string(3, '\0'), 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        CMessageQueue queue;
        Feed(queue, c.bytes);
        EXPECT_EQ(queue.ExtractSessionId(), c.id) << c.name;
    }
    const uint8_t id[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(SessionIdOf(id), 0x44434241u);
}

TEST_F(MessageQueue, MergeTakesTheOtherConnectionsState) {
    CMessageQueue session;
    Send(session, "kept");
    Feed(session, Message("ABCD", 5, "mine"));
    CMessageQueue other;
    other.SetSessionId(0x44434241);
    Send(other, "theirs0");
    Send(other, "theirs1");
    Send(other, "theirs2");
    Feed(other, Message("ABCD", 5, "their five") + Message("ABCD", 6, "six") + "ABCDp7");
    session.MergeFrom(other);
    EXPECT_EQ(session.SessionId(), 0x44434241u);
    EXPECT_EQ(session.SessionText(), "****");
    EXPECT_EQ(session.NextSendNumber(), 3u);
    EXPECT_EQ(session.PendingCount(), 3u);
    EXPECT_EQ(session.ReplyCount(), 2u);
    EXPECT_EQ(session.IncomingBytes(), other.IncomingBytes());
    // Its own payload wins where both hold a number. (The zero byte ends the other's
    // incomplete record, which is then dropped.)
    Feed(session, std::string(1, '\0') + Message("ABCD", 0, "z") + Message("ABCD", 1, "o") + Message("ABCD", 2, "t") +
                      Message("ABCD", 3, "h") + Message("ABCD", 4, "f"));
    const std::vector<std::string> replies = TakeAll(session);
    ASSERT_EQ(replies.size(), 7u);
    EXPECT_EQ(replies[5], "mine");
}

// The queue of a connection that is gone stays with whoever holds it, and holds nothing more
// than itself whatever that one does with it, until a new queue is assigned to it.
TEST_F(MessageQueue, ARetiredQueueTakesNothingUntilItIsNewAgain) {
    CMessageQueue full;
    full.SetSessionId(0x44434241);
    Send(full, "kept");
    Feed(full, Message("ABCD", 0, "zero") + Message("ABCD", 2, "two") + "ABCDp3");
    CMessageQueue queue = full;
    queue.Retire();
    EXPECT_TRUE(queue.IsRetired());
    EXPECT_EQ(queue.HeldBytes(), CMessageQueue().HeldBytes());
    // Whatever is done with it then.
    EXPECT_FALSE(queue.AppendOutgoing("m", 1));
    EXPECT_FALSE(queue.QueueOutgoing());
    EXPECT_FALSE(queue.AppendEncoded("e\0", 2));
    queue.Feed("ABCDp0$1$f\0ABCDp1", 17);
    queue.MergeFrom(full);
    EXPECT_EQ(queue.HeldBytes(), CMessageQueue().HeldBytes());
    EXPECT_EQ(queue.PendingCount(), 0u);
    EXPECT_EQ(queue.IncomingBytes(), 0u);
    EXPECT_FALSE(queue.HasReply());
    EXPECT_EQ(queue.SessionText(), "****");
    EXPECT_EQ(Encode(queue), std::string(1, '\0'));
    queue = CMessageQueue();
    EXPECT_FALSE(queue.IsRetired());
    Send(queue, "again");
    EXPECT_EQ(Encode(queue), Message("****", 0, "again"));
}

// Retiring assigned the queue a new one, and a string assigned a short one keeps its own
// buffer: a retired queue kept its megabyte buffers while it was counted at its own size.
TEST_F(MessageQueue, ARetiredQueueGivesItsBuffersBack) {
    const std::string big(CMessageQueue::kMaxBufferBytes - 64, 'b');
    CMessageQueue queue;
    ASSERT_TRUE(queue.AppendOutgoing(big.data(), big.size()));
    ASSERT_TRUE(queue.AppendEncoded(big.data(), big.size()));
    Feed(queue, "ABCDp0$2000000$" + big);
    ASSERT_GT(queue.HeldBytes(), 3 * big.size());
    queue.Retire();
    EXPECT_EQ(queue.HeldBytes(), sizeof(CMessageQueue));
}

}  // namespace
