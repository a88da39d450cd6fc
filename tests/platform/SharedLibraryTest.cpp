/*
 * Tests platform::PlugInPath, GetPlugInFolder and the SharedLibrary wrapper. Names are mapped into
 * the plug-in folder beside the test program, or refused with an empty path. A library opened
 * through two objects stays loaded until both close, which the test checks with a dlopen
 * RTLD_NOLOAD probe.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/SharedLibrary.h"

namespace {

struct PathCase {
    const char* name;
    const char* expected;  // relative to the plug-in folder; null: refused
};

TEST(SharedLibraryTest, PlugInNamesStayInsideThePlugInFolder) {
    // Accepted names keep their case, except that a .dll ending in any case becomes .so; an empty
    // name, a leading dot or any separator is refused.
    const PathCase cases[] = {
        {"decoder.so", "decoder.so"},
        {"Decoder.dll", "Decoder.so"},
        {"DECODER.DLL", "DECODER.so"},
        {"ifjpeg.spi", "ifjpeg.spi"},
        {"", nullptr},
        {"../decoder.so", nullptr},
        {"..", nullptr},
        {".hidden.so", nullptr},
        {"/usr/lib/libc.so.6", nullptr},
        {"sub/decoder.so", nullptr},
        {"C:\\plug\\decoder.dll", nullptr},
        {"..\\decoder.dll", nullptr},
    };
    const std::string folder = platform::GetPlugInFolder();
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = platform::PlugInPath(row.name);
        if (row.expected == nullptr) {
            EXPECT_EQ(path, "");
        } else {
            EXPECT_EQ(path, folder + "/" + row.expected);
        }
    }
}

TEST(SharedLibraryTest, DefaultFolderIsBesideTheProgram) {
    char buffer[4096];
    // readlink does not end the text with a nul, so the length it returns bounds the string.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    ASSERT_GT(length, 0);
    std::string program(buffer, static_cast<size_t>(length));
    program.resize(program.rfind('/'));
    EXPECT_EQ(platform::GetPlugInFolder(), program + "/plugin");
}

TEST(SharedLibraryTest, LoadedTwiceStaysUntilClosedTwice) {
    const std::string path = platform::PlugInPath("platform_test_plugin.so");
    platform::SharedLibrary first;
    platform::SharedLibrary second;
    ASSERT_EQ(first.Open("platform_test_plugin.so"), 0) << first.LastError();
    // The .dll name maps to the same .so file, so both objects share one load of the library.
    ASSERT_EQ(second.Open("platform_test_plugin.dll"), 0) << second.LastError();
    using Answer = int (*)();
    auto answer = reinterpret_cast<Answer>(first.FindSymbol("PlugInAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(second.FindSymbol("NoSuchExport"), nullptr);

    EXPECT_EQ(first.Close(), 0);
    // The probe takes its own reference without loading anything, so it is closed again at once.
    void* probe = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(probe, nullptr);
    if (probe != nullptr) dlclose(probe);
    EXPECT_EQ(second.Close(), 0);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // Closing an already closed object still returns 0.
    EXPECT_EQ(second.Close(), 0);
}

TEST(SharedLibraryTest, FailuresAreReportedByKind) {
    platform::SharedLibrary library;
    EXPECT_EQ(library.Open("../platform_test_plugin.so"), 1);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Open("absent_plugin.so"), 2);
    EXPECT_FALSE(library.LastError().empty());
    EXPECT_EQ(library.FindSymbol("PlugInAnswer"), nullptr);
}

}  // namespace
