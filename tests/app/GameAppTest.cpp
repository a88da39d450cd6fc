// The frame loop of the running program, headless, and the work it has done beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/GameApp.h"
#include "tests/app/AppHarness.h"
#include "tests/platform/WaitUntil.h"

namespace {

// Work queued for a page to come runs beside the frame loop: a piece still running holds up no
// frame, and it ends on its own while the loop stands between two frames. (It ran in the loop's
// frames, and a long piece held up the frame that took it, and the player's key with it.)
TEST(GameAppTest, SpareWorkRunsBesideTheFrameLoop) {
    // Before the application: the work it may still run at a failed check's return uses them.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(3));
    app.App().QueueSpareWork([&, released] {
        started = true;
        released.wait_for(std::chrono::seconds(5));
        ended = true;
    });
    ASSERT_TRUE(app.RunFrames(3));
    EXPECT_FALSE(ended) << "the frames waited for the work";
    release.set_value();
    WaitUntil([&] { return ended.load(); }, std::chrono::seconds(10));
    EXPECT_TRUE(started);
    EXPECT_TRUE(ended) << "the work ended while the loop stood between two frames";
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(app.App().GetSpareWorkCount(), 0u);
    EXPECT_EQ(app.Finish(), 0);
}

}  // namespace
