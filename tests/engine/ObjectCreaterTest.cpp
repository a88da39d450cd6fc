/*
 * Tests CObjectCreater's named factories, whether registered in code or by plug-in libraries. Name
 * lookup is exact, and the first registration of a name wins. Plug-ins are counted when loaded and
 * released, files outside the plug-in folder are refused, and an allocation pair is offered to
 * plug-ins. PlugInLoaded asks the dynamic loader directly whether a library is still mapped, so it
 * does not rely on the creater's own count.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ErrorCapture.h"
#include "engine/ObjectCreater.h"

namespace {

struct Answer {
    int value;
};

class LocalFactory : public CObjectFactory {
public:
    explicit LocalFactory(int value) : m_value(value) {}
    void* CreateObject() override { return new Answer{m_value}; }

private:
    int m_value;
};

// Returns -1 when no factory has the name. Otherwise it reads the value and deletes the object.
int CreatedValue(CObjectCreater& creater, const std::string& name) {
    Answer* answer = static_cast<Answer*>(creater.Create(name));
    if (answer == nullptr) return -1;
    const int value = answer->value;
    delete answer;
    return value;
}

bool PlugInLoaded(const char* file) {
    // With RTLD_NOLOAD, dlopen succeeds only for a library that is already loaded and never loads
    // it. The dlclose drops the reference that success adds.
    void* handle = dlopen(platform::PlugInPath(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

TEST(ObjectCreaterTest, NamesMatchExactlyAndTheFirstRegistrationWins) {
    CObjectCreater creater;
    creater.RegisterCreator("Wave", new LocalFactory(1));
    // The second "Wave" registration is ignored. The lookups below show that case matters and that
    // no prefix or empty name matches.
    creater.RegisterCreator("Wave", new LocalFactory(2));
    creater.RegisterCreator("Wave2", new LocalFactory(3));
    EXPECT_EQ(CreatedValue(creater, "Wave"), 1);
    EXPECT_EQ(CreatedValue(creater, "Wave2"), 3);
    EXPECT_EQ(CreatedValue(creater, "wave"), -1);
    EXPECT_EQ(CreatedValue(creater, "Wav"), -1);
    EXPECT_EQ(CreatedValue(creater, ""), -1);
}

TEST(ObjectCreaterTest, PlugInLoadedTwiceStaysUntilReleasedTwice) {
    ErrorCapture errors;
    CObjectCreater creater;
    creater.RegisterCreator("Shared", new LocalFactory(1));
    EXPECT_EQ(creater.LoadPlugIn("engine_test_plugin.so"), 0);
    EXPECT_EQ(creater.LoadPlugIn("engine_test_plugin.dll"), 0);  // the same library
    EXPECT_EQ(creater.GetPlugInCount(), 1u);
    EXPECT_TRUE(PlugInLoaded("engine_test_plugin.so"));
    EXPECT_EQ(CreatedValue(creater, "PlugInAnswer"), 42);
    // The program registered "Shared" before the plug-in loaded, so the program's factory keeps
    // the name.
    EXPECT_EQ(CreatedValue(creater, "Shared"), 1);  // registered first by the program

    // The first release leaves the library loaded because it was loaded twice. The second release
    // removes its factories and unloads it, while the program's factory remains.
    EXPECT_EQ(creater.ReleasePlugIn("engine_test_plugin.so"), 0);
    EXPECT_EQ(CreatedValue(creater, "PlugInAnswer"), 42);
    EXPECT_TRUE(PlugInLoaded("engine_test_plugin.so"));
    EXPECT_EQ(creater.ReleasePlugIn("engine_test_plugin.so"), 0);
    EXPECT_EQ(CreatedValue(creater, "PlugInAnswer"), -1);
    EXPECT_EQ(CreatedValue(creater, "Shared"), 1);
    EXPECT_EQ(creater.GetPlugInCount(), 0u);
    EXPECT_FALSE(PlugInLoaded("engine_test_plugin.so"));
    EXPECT_TRUE(errors.Messages().empty());
}

TEST(ObjectCreaterTest, ReleasingAnUnknownPlugInIsReported) {
    ErrorCapture errors;
    CObjectCreater creater;
    creater.RegisterCreator("Kept", new LocalFactory(5));
    // Releasing a plug-in that was never loaded still returns 0, but reports one error message and
    // leaves the program's factories alone.
    EXPECT_EQ(creater.ReleasePlugIn("engine_test_plugin.so"), 0);
    EXPECT_EQ(errors.Messages(), std::vector<std::string>{
                                     "CObjectCreater::ReleasePlugIn 登録されていないPlugInの削除"});
    EXPECT_EQ(CreatedValue(creater, "Kept"), 5);
}

TEST(ObjectCreaterTest, LibraryWithoutInitialiserIsLoadedAndFreedAgain) {
    ErrorCapture errors;
    CObjectCreater creater;
    // The platform tests' plug-in exports no initialiser.
    EXPECT_EQ(creater.LoadPlugIn("platform_test_plugin.so"), 0);
    EXPECT_EQ(creater.GetPlugInCount(), 0u);
    EXPECT_FALSE(PlugInLoaded("platform_test_plugin.so"));
    EXPECT_TRUE(errors.Messages().empty());
}

TEST(ObjectCreaterTest, NamesOutsideThePlugInFolderAreRefused) {
    const struct {
        const char* file;
    } rows[] = {{"../engine_test_plugin.so"}, {"/tmp/engine_test_plugin.so"}, {"absent.so"}};
    for (const auto& row : rows) {
        ErrorCapture errors;
        CObjectCreater creater;
        EXPECT_EQ(creater.LoadPlugIn(row.file), 0);
        EXPECT_EQ(creater.GetPlugInCount(), 0u) << row.file;
        EXPECT_EQ(errors.Messages(),
                  std::vector<std::string>{std::string("CDllPlugInLoader::Load \"") + row.file +
                                           "\"のロードに失敗"});
    }
}

TEST(ObjectCreaterTest, AllocationPairForPlugIns) {
    CObjectCreater creater;
    char* memory = static_cast<char*>(creater.Alloc(16));
    ASSERT_NE(memory, nullptr);
    // Writing the last byte checks that all 16 requested bytes are usable before they are freed
    // through the same creater.
    memory[15] = 'x';
    creater.Free(memory);
}

}  // namespace
