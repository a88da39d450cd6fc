// The spare builder: work for pages to come built on a thread beside the caller (the frame
// loop), what it built handed over only when the caller takes it. Needs no data files, so it
// runs under ThreadSanitizer too: the texts and pictures are built through the same renderer,
// shared pictures and decoders the frame loop uses at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ImageManager.h"
#include "app/SharedPictures.h"
#include "app/SpareBuilder.h"
#include "app/Widgets.h"
#include "draw/FastPlane.h"
#include "draw/TextFastPlane.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/platform/WaitUntil.h"

namespace {

constexpr int kWaitMs = 10000;
// How long a build holds itself up at most, waiting for the test to let it go.
constexpr auto kHoldBound = std::chrono::seconds(5);

// Builds run one after another in the order queued, on one thread that is not the caller's;
// their takes run only when the caller takes them, on its thread, in the same order.
TEST(SpareBuilderTest, BuildsRunInOrderBesideTheCallerAndTakesOnlyWhenTaken) {
    std::mutex lock;
    std::vector<int> built;
    std::vector<std::thread::id> builtOn;
    std::vector<int> taken;
    std::vector<std::thread::id> takenOn;
    // After what its builds use: it stops them before those go, also at a failed check.
    CSpareBuilder builder;
    for (int i = 0; i < 5; ++i) {
        builder.Queue([&, i] {
            {
                std::lock_guard<std::mutex> guard(lock);
                built.push_back(i);
                builtOn.push_back(std::this_thread::get_id());
            }
            return CSpareBuilder::Take([&, i] {
                taken.push_back(i);
                takenOn.push_back(std::this_thread::get_id());
            });
        });
    }
    ASSERT_TRUE(builder.WaitUntilBuilt(kWaitMs));
    EXPECT_TRUE(taken.empty()) << "nothing is handed over before it is taken";
    EXPECT_EQ(builder.GetPendingCount(), 5u) << "five takes wait";
    builder.TakeFinished();
    EXPECT_EQ(builder.GetPendingCount(), 0u);
    const std::vector<int> inOrder = {0, 1, 2, 3, 4};
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(built, inOrder);
    EXPECT_EQ(taken, inOrder);
    for (const std::thread::id id : builtOn) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, builtOn.front()) << "one builder thread";
    }
    for (const std::thread::id id : takenOn) EXPECT_EQ(id, std::this_thread::get_id());
}

// A build still running holds up neither the caller's take of what ended before it nor the
// caller itself: the take of the first build comes while the second still runs.
TEST(SpareBuilderTest, ABuildStillRunningHoldsUpNoTake) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> firstBuilt{false};
    std::atomic<bool> secondEnded{false};
    int taken = 0;
    CSpareBuilder builder;
    builder.Queue([&] {
        firstBuilt = true;
        return CSpareBuilder::Take([&] { ++taken; });
    });
    builder.Queue([&, released] {
        released.wait_for(kHoldBound);
        secondEnded = true;
        return CSpareBuilder::Take([&] { ++taken; });
    });
    // The first take is there once the first build ended: the second is running by then.
    WaitUntil(
        [&] {
            builder.TakeFinished();
            return taken != 0;
        },
        std::chrono::milliseconds(kWaitMs));
    EXPECT_TRUE(firstBuilt);
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(secondEnded) << "the take waited for the build behind it";
    EXPECT_EQ(builder.GetPendingCount(), 1u) << "the second build runs";
    release.set_value();
    ASSERT_TRUE(builder.WaitUntilBuilt(kWaitMs));
    builder.TakeFinished();
    EXPECT_EQ(taken, 2);
}

// A build that fails is dropped (the page builds that picture itself); the builds behind it
// still run.
TEST(SpareBuilderTest, AFailingBuildIsDroppedAndTheNextStillRun) {
    int taken = 0;
    CSpareBuilder builder;
    builder.Queue([]() -> CSpareBuilder::Take { throw std::runtime_error("broken picture"); });
    builder.Queue([]() -> CSpareBuilder::Take { throw std::bad_alloc(); });
    builder.Queue([&] { return CSpareBuilder::Take([&] { ++taken; }); });
    ASSERT_TRUE(builder.WaitUntilBuilt(kWaitMs));
    builder.TakeFinished();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(builder.GetPendingCount(), 0u);
}

// A builder going away lets the build it is in end and drops the rest, without running a
// take.
TEST(SpareBuilderTest, GoingAwayDropsWhatWasNotBegun) {
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> secondRan{false};
    int taken = 0;
    {
        CSpareBuilder builder;
        builder.Queue([&] {
            firstStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return CSpareBuilder::Take([&] { ++taken; });
        });
        builder.Queue([&] {
            secondRan = true;
            return CSpareBuilder::Take([&] { ++taken; });
        });
        WaitUntil([&] { return firstStarted.load(); }, std::chrono::milliseconds(kWaitMs));
        ASSERT_TRUE(firstStarted);
    }
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(taken, 0);
}

// A builder going away calls off the work of the build it is in, which gives up at its next
// look (a picture being decoded, say), so that the end of the run does not wait for it; its
// take is dropped. Work on the caller's thread is not called off.
TEST(SpareBuilderTest, GoingAwayCallsOffTheWorkOfTheBuildItIsIn) {
    std::atomic<bool> started{false};
    std::atomic<bool> calledOff{false};
    int taken = 0;
    {
        CSpareBuilder builder;
        builder.Queue([&] {
            started = true;
            calledOff =
                WaitUntil([] { return platform::IsWorkCalledOff(); },
                          std::chrono::duration_cast<std::chrono::milliseconds>(kHoldBound));
            return CSpareBuilder::Take([&] { ++taken; });
        });
        WaitUntil([&] { return started.load(); }, std::chrono::milliseconds(kWaitMs));
        ASSERT_TRUE(started);
        EXPECT_FALSE(platform::IsWorkCalledOff());
    }
    EXPECT_TRUE(calledOff) << "the build's work went on for " << kHoldBound.count() << " s";
    EXPECT_EQ(taken, 0);
}

// The pictures of texts built beside the caller while the caller renders texts of its own:
// each is the picture the caller renders for the same text, pixel for pixel.
TEST(SpareBuilderTest, TextsBuiltBesideTheCallerAreTheCallersPictures) {
    CSharedPictures::Clear();
    const std::vector<std::string> texts = {"Score drill", "15 questions", "Enter to start",
                                            "30 fu 4 han", "Mangan 8000",  "Tsumo 2000-4000"};
    CFontTextWidget::Options options;
    options.fontSize = 22;
    options.lineHeight = 27;
    auto keyOf = [](const std::string& text) { return "spare:" + text; };
    CSpareBuilder builder;
    for (const std::string& text : texts) {
        builder.Queue([text, options, key = keyOf(text)] {
            CSharedPictures::Get<CTextFastPlane>(key, [text, options](CTextFastPlane& picture) {
                CFontTextWidget::RenderText(picture, text, options);
            });
            return CSpareBuilder::Take();
        });
    }
    // Meanwhile the caller renders the references, as a frame renders its texts.
    std::vector<std::vector<uint32_t>> references;
    for (const std::string& text : texts) {
        CTextFastPlane reference;
        CFontTextWidget::RenderText(reference, text, options);
        references.push_back(PlanePixels(reference));
    }
    ASSERT_TRUE(builder.WaitUntilBuilt(kWaitMs));
    for (size_t i = 0; i < texts.size(); ++i) {
        bool rebuilt = false;
        const auto shared = CSharedPictures::Get<CTextFastPlane>(
            keyOf(texts[i]), [&](CTextFastPlane&) { rebuilt = true; });
        EXPECT_FALSE(rebuilt) << texts[i] << " was built by the builder";
        EXPECT_FALSE(references[i].empty());
        EXPECT_EQ(PlanePixels(*shared), references[i]) << texts[i];
    }
    CSharedPictures::Clear();
}

// Pictures decoded beside the caller come into the store only when the caller takes them:
// then each is the picture its file holds. One the caller decoded meanwhile keeps its plane,
// and the builder's copy is dropped.
TEST(SpareBuilderTest, PicturesDecodedBesideTheStoreComeInWhenTaken) {
    constexpr int kSet = 60;
    // clang-format off
    const char* const pictures[] = {
        "rgba8.png", "grey_alpha.png", "rgba_raw.psd", "rgb_packbits.psd", "palette8.bmp",
    };
    // clang-format on
    auto source = [](const std::string& name) { return SourcePath("tests/draw/images/" + name); };
    CImageManager store;
    for (int i = 0; i < 5; ++i) {
        store.Load(platform::FromNativePath(source(pictures[i])), kSet, i, 0);
    }
    CSpareBuilder builder;
    store.QueuePrewarm(builder, {kSet});
    ASSERT_TRUE(builder.WaitUntilBuilt(kWaitMs));
    EXPECT_EQ(store.GetPendingCount(), 5u) << "nothing came in before it was taken";
    CFastPlane* decodedFirst = store.Get(kSet, 2, 0);
    EXPECT_EQ(store.GetPendingCount(), 4u);
    builder.TakeFinished();
    EXPECT_EQ(store.GetPendingCount(), 0u);
    uint64_t bytes = 0;
    for (int i = 0; i < 5; ++i) {
        CFastPlane* plane = store.Get(kSet, i, 0);
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(PlanePixels(*plane), ReadWords(source(std::string(pictures[i]) + ".argb")))
            << pictures[i];
        bytes += PlanePixels(*plane).size() * 4;
    }
    EXPECT_EQ(store.Get(kSet, 2, 0), decodedFirst);
    EXPECT_EQ(store.GetHeldBytes(), bytes) << "each picture counted once";
}

// Fixed bug: pictures decoded for later pages went on being decoded whole after an end signal.
// A prewarm whose decoding was called off brings nothing into the store: each picture is still
// decoded at its first use, whole.
TEST(SpareBuilderTest, PicturesWhoseDecodingWasCalledOffStayToBeDecodedAtTheirFirstUse) {
    constexpr int kSet = 61;
    const char* const pictures[] = {"rgba8.png", "rgb_packbits.psd", "palette8.bmp"};
    auto source = [](const std::string& name) { return SourcePath("tests/draw/images/" + name); };
    CImageManager store;
    for (int i = 0; i < 3; ++i) {
        store.Load(platform::FromNativePath(source(pictures[i])), kSet, i, 0);
    }
    CSpareBuilder builder;
    platform::RequestEnd();
    store.QueuePrewarm(builder, {kSet});
    const bool built = builder.WaitUntilBuilt(kWaitMs);
    platform::ClearEndRequest();
    ASSERT_TRUE(built);
    builder.TakeFinished();
    EXPECT_EQ(store.GetPendingCount(), 3u);
    EXPECT_EQ(store.GetHeldBytes(), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PlanePixels(*store.Get(kSet, i, 0)),
                  ReadWords(source(std::string(pictures[i]) + ".argb")))
            << pictures[i];
    }
}

}  // namespace
