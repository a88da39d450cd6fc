// Whether long work is to give up: the end request (what the end signals raise) calls off the
// work of every thread; a thread's own end check calls off the work on that thread alone.
#include <gtest/gtest.h>

#include <thread>

#include "platform/EndSignals.h"

namespace {

// Takes the end request back, whatever the row did.
struct EndRequestCleared {
    ~EndRequestCleared() { platform::ClearEndRequest(); }
};

TEST(EndSignalsTest, WorkWithoutACheckOfItsThreadIsCalledOffByTheEndRequestAlone) {
    EndRequestCleared cleared;
    EXPECT_FALSE(platform::IsWorkCalledOff());
    platform::RequestEnd();
    EXPECT_TRUE(platform::IsWorkCalledOff());
    platform::ClearEndRequest();
    EXPECT_FALSE(platform::IsWorkCalledOff());
}

// The check is run at each look until it finds an end; from then on the work stays called off
// for the rest of the scope without asking it again, and the end request calls it off whatever
// the check says.
TEST(EndSignalsTest, AThreadsCheckCallsOffItsWorkFromItsFirstTrueToTheEndOfItsScope) {
    EndRequestCleared cleared;
    bool end = false;
    int asks = 0;
    {
        platform::EndCheckScope check([&] {
            ++asks;
            return end;
        });
        EXPECT_FALSE(platform::IsWorkCalledOff());
        EXPECT_FALSE(platform::IsWorkCalledOff());
        EXPECT_EQ(asks, 2);
        platform::RequestEnd();
        EXPECT_TRUE(platform::IsWorkCalledOff());
        platform::ClearEndRequest();
        end = true;
        EXPECT_TRUE(platform::IsWorkCalledOff());
        end = false;
        EXPECT_TRUE(platform::IsWorkCalledOff());
        EXPECT_EQ(asks, 3);
    }
    EXPECT_FALSE(platform::IsWorkCalledOff()) << "the scope went";
}

// A scope within another stands in for it; the outer one comes back as it was.
TEST(EndSignalsTest, AnInnerCheckStandsInForTheOuterUntilItGoes) {
    int outerAsks = 0;
    bool outerEnd = false;
    platform::EndCheckScope outer([&] {
        ++outerAsks;
        return outerEnd;
    });
    {
        platform::EndCheckScope inner([] { return true; });
        outerEnd = true;
        EXPECT_TRUE(platform::IsWorkCalledOff());
        EXPECT_EQ(outerAsks, 0);
        outerEnd = false;
    }
    EXPECT_FALSE(platform::IsWorkCalledOff());
    EXPECT_EQ(outerAsks, 1);
}

// The check belongs to its thread: work on another thread is not called off by it.
TEST(EndSignalsTest, ACheckCallsOffTheWorkOfItsOwnThreadOnly) {
    platform::EndCheckScope check([] { return true; });
    ASSERT_TRUE(platform::IsWorkCalledOff());
    bool otherCalledOff = true;
    std::thread other([&] { otherCalledOff = platform::IsWorkCalledOff(); });
    other.join();
    EXPECT_FALSE(otherCalledOff);
}

}  // namespace
