#include <gtest/gtest.h>

#include "platform/video/Presenter.h"
#include "tests/platform/ScopedEnvironment.h"

namespace {

// Without a GPU the texture renderer is a second software pass; the plain framebuffer is the
// path, and the environment variable of the same name can still ask for the other one.
TEST(WindowPresenterTest, ThePlainFramebufferIsChosenUnlessTheEnvironmentAsks) {
    // clang-format off
    struct Row { const char* environment; const char* chosen; };
    const Row rows[] = {{nullptr, "0"}, {"1", "1"}, {"0", "0"}, {nullptr, "0"}};
    // clang-format on
    for (const Row& row : rows) {
        ScopedEnvironment variable("SDL_FRAMEBUFFER_ACCELERATION", row.environment);
        const char* chosen = platform::ChooseWindowPresentPath();
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen, row.chosen) << (row.environment ? row.environment : "(unset)");
    }
}

}  // namespace
