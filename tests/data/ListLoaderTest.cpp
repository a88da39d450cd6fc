/*
 * Tests CListLoaderCache, which reads a list of names, each optionally with a number, into entries
 * keyed by number. It then creates and loads objects for those entries on demand through a
 * factory. TestObject counts its loads, keeps the last name, and fails for names containing
 * "missing". NullTestObject is what the cache hands out where no object is loaded. Lists are
 * passed as in-memory blocks, and the fixture points the base directory at a scratch folder.
 * Eviction policies, shared use records, load hooks and CWrapCounter are covered as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/ListLoader.h"
#include "tests/platform/ScratchFolder.h"

namespace {

// The objects of these tests: loading succeeds unless the name contains "missing".
class TestObject {
public:
    virtual ~TestObject() = default;
    // Returns 3 for names containing "missing" and 0 otherwise. LoadResults expects Load to pass
    // that 3 through.
    virtual int Load(const std::string& fileName) {
        ++loads;
        name = fileName;
        return fileName.find("missing") != std::string::npos ? 3 : 0;
    }
    virtual bool IsNull() const { return false; }
    std::string name;
    int loads = 0;
};

class NullTestObject : public TestObject {
public:
    int Load(const std::string&) override { return 0; }
    bool IsNull() const override { return true; }
};

class TestFactory : public CListObjectFactory<TestObject> {
public:
    // Records each requested name and returns a new object. The tests compare created to confirm
    // that each entry is created at most once.
    COwningPtr<TestObject> Create(const std::string& fileName) override {
        created.push_back(fileName);
        return COwningPtr<TestObject>(new TestObject);
    }
    std::vector<std::string> created;
};

using TestCache = CListLoaderCache<TestObject, NullTestObject>;

// Wraps the text in a memory-block name so that ReadList reads it like a file, without touching
// the disk.
std::string MemoryName(const std::string& text) {
    return CDataFile::MemoryBlockName(text.data(), static_cast<uint32_t>(text.size()));
}

std::string EntryName(CListLoader& loader, int32_t number) {
    COwningPtr<CListLoaderEntry> entry;
    return loader.GetEntry(number, entry) == 0 ? entry->fileName : std::string("<none>");
}

class ListLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        SetBaseDirectory(m_folder.Program().c_str());
        // The factory lives in the fixture, so it is wrapped with false, unlike the policy and
        // hook pointers further down, which are built without that argument.
        m_cache.SetFactory(COwningPtr<CListObjectFactory<TestObject>>(&m_factory, false));
    }
    // Resets the base directory so that later tests do not resolve names against this test's
    // scratch folder.
    void TearDown() override { SetBaseDirectoryToCurrent(); }

    ScratchFolder m_folder;
    TestFactory m_factory;
    TestCache m_cache;
};

// Comment and blank lines are skipped, and a number listed again takes the later name. Whitespace
// before the comma stays in the name, and negative numbers are accepted.
TEST_F(ListLoaderTest, ReadsNamesAndNumbers) {
    const std::string list =
        "se\\ok.wav,1\r\n// comment\r\n\r\nse\\ng.wav , 2\r\nse\\twice.wav,1\r\nse\\neg.wav,-4\r\n";
    EXPECT_EQ(m_cache.ReadList(MemoryName(list), true), 0);
    EXPECT_EQ(EntryName(m_cache, 1), "se\\twice.wav");  // listed twice: the later name
    EXPECT_EQ(EntryName(m_cache, 2), "se\\ng.wav ");    // the blank before the comma is kept
    EXPECT_EQ(EntryName(m_cache, -4), "se\\neg.wav");
    EXPECT_EQ(EntryName(m_cache, 0), "<none>");
}

// Without numbers, entries are numbered from 0 in order. With numbers, a missing or non-numeric
// number makes ReadList return 2 and keeps only the entries read before it. A list that cannot be
// opened returns 1, or 0 when the cache is disabled.
TEST_F(ListLoaderTest, ListsWithoutNumbersAndBrokenLists) {
    EXPECT_EQ(m_cache.ReadList(MemoryName("a.wav\r\n// skip\r\nb.wav\r\n"), false), 0);
    EXPECT_EQ(EntryName(m_cache, 0), "a.wav");
    EXPECT_EQ(EntryName(m_cache, 1), "b.wav");

    TestCache numbered;
    EXPECT_EQ(numbered.ReadList(MemoryName("first.wav,5\r\nse\\x.wav\r\nlast.wav,6\r\n"), true), 2);
    EXPECT_EQ(EntryName(numbered, 5), "first.wav");  // taken before the line without a number
    EXPECT_EQ(EntryName(numbered, 6), "<none>");
    EXPECT_EQ(numbered.ReadList(MemoryName("x.wav,abc\r\n"), true), 2);
    EXPECT_EQ(numbered.ReadList("no\\such\\list.txt", true), 1);

    TestCache disabled;
    disabled.SetEnabled(false);
    EXPECT_EQ(disabled.ReadList("no\\such\\list.txt", true), 0);
}

// A list is a text: one longer than the longest text is not read. A plain list of an archive's
// size was read whole, its millions of rows kept.
TEST_F(ListLoaderTest, AListLongerThanTheLongestTextIsNotRead) {
    // Builds the list from 65-byte comment lines up to exactly size bytes. This happens once at
    // kLongestExpandedText and once one byte over, and only the longer list is refused with 1 and
    // left without entries.
    for (const uint32_t size : {kLongestExpandedText, kLongestExpandedText + 1}) {
        std::string list = "a.wav,1\r\n";
        const std::string comment = "// " + std::string(60, 'c') + "\r\n";
        while (list.size() + comment.size() <= size) list += comment;
        // A final comment without a line end fills the remaining gap, so the list ends exactly at
        // size.
        list += "//" + std::string(size - list.size() - 2, 'c');
        ASSERT_EQ(list.size(), size);
        TestCache cache;
        EXPECT_EQ(cache.ReadList(MemoryName(list), true), size > kLongestExpandedText ? 1 : 0)
            << size;
        EXPECT_EQ(EntryName(cache, 1), size > kLongestExpandedText ? "<none>" : "a.wav") << size;
    }
}

// Only the relative name that stays inside the base directory after its ".." is kept, and it is
// stored as written. The other three leave no entry, yet ReadList still returns 0.
TEST_F(ListLoaderTest, NamesThatLeaveTheDataAreSkipped) {
    // A list may not point at a memory block, an absolute path or above the base directory.
    const std::string list = MemoryName("x") +
                             ",1\r\nZ:\\etc\\passwd,2\r\n..\\..\\up.wav,3\r\n"
                             "se\\..\\ok.wav,4\r\n";
    EXPECT_EQ(m_cache.ReadList(MemoryName(list), true), 0);
    EXPECT_EQ(EntryName(m_cache, 1), "<none>");
    EXPECT_EQ(EntryName(m_cache, 2), "<none>");
    EXPECT_EQ(EntryName(m_cache, 3), "<none>");
    EXPECT_EQ(EntryName(m_cache, 4), "se\\..\\ok.wav");
}

// Lines are read in pieces of at most 255 characters, so 300 = 255 + 45.
TEST_F(ListLoaderTest, LongLinesComeInPieces) {
    // 300 characters: a first piece of 255 without a number, so the list stops there.
    const std::string longName(300, 'n');
    EXPECT_EQ(m_cache.ReadList(MemoryName(longName + ",1\r\n"), true), 2);
    // Without numbers each piece is an entry of its own.
    TestCache pieces;
    EXPECT_EQ(pieces.ReadList(MemoryName(longName + "\r\nz.wav\r\n"), false), 0);
    EXPECT_EQ(EntryName(pieces, 0), std::string(255, 'n'));
    EXPECT_EQ(EntryName(pieces, 1), std::string(45, 'n'));
    EXPECT_EQ(EntryName(pieces, 2), "z.wav");
}

// The loader ends lines at CR LF only. A list whose other line ends (LF alone, CR alone) make it
// take other entries than its lines say is misread; one whose other line ends change nothing
// the loader takes reads as written.
TEST_F(ListLoaderTest, AListIsMisreadWhereItsLineEndsChangeWhatTheLoaderTakes) {
    std::string pastAPiece;  // 400 bytes of rows ended by LF alone
    for (int number = 10; number < 30; ++number) {
        pastAPiece +=
            "se\\effect" + std::to_string(number) + ".wav," + std::to_string(number) + "\n";
    }
    // The rows must run past one 255-character piece, so the loader would have to split the text.
    ASSERT_GT(pastAPiece.size(), 255u);
    // Each row holds a list, whether its entries carry numbers, and whether ListLineEndsMisread
    // must flag it. A stray LF or CR before a later numbered row is flagged. One after the last
    // number, or inside comments that lead only to more comments, passes.
    struct Row {
        const char* name;
        std::string list;
        bool withNumbers;
        bool misread;
    };
    // clang-format off
    const Row rows[] = {
        {"CR LF",                                  "a.wav,1\r\nb.wav,2\r\n",          true,  false},
        {"empty",                                  "",                                true,  false},
        {"the last line without an end",           "a.wav,1\r\nb.wav,2",              true,  false},
        {"a line without a number, CR LF",         "a.wav,1\r\nb.wav\r\n",            true,  false},
        {"LF",                                     "a.wav,1\nb.wav,2\n",              true,  true},
        {"CR",                                     "a.wav,1\rb.wav,2\r",              true,  true},
        {"LF rows past a piece of 255",            pastAPiece,                        true,  true},
        {"one LF among CR LF",                     "a.wav,1\r\nb.wav,2\nc.wav,3\r\n", true,  true},
        {"a comment ended by LF before a row",     "// a\nb.wav,2\r\n",               true,  true},
        {"an LF alone",                            "\n",                              true,  true},
        {"a line without a number after an LF",    "a.wav,1\nb.wav\r\n",              true,  true},
        {"LF after the last number",               "a.wav,1\r\nb.wav,2\n",            true,  false},
        {"CR after the last number",               "a.wav,1\r\nb.wav,2\r",            true,  false},
        {"CR CR LF",                               "a.wav,1\r\r\nb.wav,2\r\r\n",      true,  false},
        {"a comment ended by LF before a comment", "// a\n// b\r\nc.wav,3\r\n",       true,  false},
        {"a comment after an LF after a row",      "a.wav,1\n// b\r\n",               true,  false},
        {"without numbers, CR LF",                 "a.wav\r\nb.wav\r\n",              false, false},
        {"without numbers, LF",                    "a.wav\nb.wav\n",                  false, true},
        // The name would take the LF in.
        {"without numbers, LF at the end",         "a.wav\r\nb.wav\n",                false, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        // ListLineEndsMisread gets only the raw bytes, their length and the numbers flag; the
        // cache is not involved.
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.list.data());
        EXPECT_EQ(
            ListLineEndsMisread(bytes, static_cast<uint32_t>(row.list.size()), row.withNumbers),
            row.misread)
            << row.name;
    }
}

TEST_F(ListLoaderTest, PrefixIsPutBeforeEveryName) {
    // The prefix is set before ReadList, and the entry then holds the prefixed name.
    m_cache.SetPrefix("audio\\");
    EXPECT_EQ(m_cache.GetPrefix(), "audio\\");
    m_cache.ReadList(MemoryName("a.wav,3\r\n"), true);
    EXPECT_EQ(EntryName(m_cache, 3), "audio\\a.wav");
}

// The first GetObject creates and loads the object, and later calls return the same pointer
// without loading again. A failed load is kept as a null object, so the factory sees each name
// once and a later Load of it returns 0. Load for a number with no entry returns 1, and GetObject
// for one returns a null object.
TEST_F(ListLoaderTest, ObjectsLoadOnceAndFailuresStayNull) {
    m_cache.ReadList(MemoryName("ok.wav,1\r\nmissing.wav,2\r\n"), true);
    const COwningPtr<TestObject> first = m_cache.GetObject(1);
    ASSERT_FALSE(first.IsNull());
    EXPECT_FALSE(first->IsNull());
    EXPECT_EQ(first->name, "ok.wav");
    EXPECT_EQ(m_cache.GetObject(1).Get(), first.Get());  // the same object, not loaded again
    EXPECT_EQ(first->loads, 1);

    const COwningPtr<TestObject> failed = m_cache.GetObject(2);
    EXPECT_TRUE(failed->IsNull());
    EXPECT_EQ(m_cache.GetObject(2).Get(), failed.Get());  // not tried again
    EXPECT_EQ(m_factory.created, (std::vector<std::string>{"ok.wav", "missing.wav"}));
    EXPECT_EQ(m_cache.Load(2), 0);

    EXPECT_EQ(m_cache.Load(98), 1);
    EXPECT_TRUE(m_cache.GetObject(99)->IsNull());
}

// Without a factory the first Load returns -1. The second returns 0, because the first already put
// the key in the use record. GetObject still finds nothing.
TEST_F(ListLoaderTest, LoadResults) {
    TestCache noFactory;
    noFactory.ReadList(MemoryName("a.wav,1\r\n"), true);
    EXPECT_EQ(noFactory.Load(1), -1);
    EXPECT_EQ(noFactory.Load(1), 0);  // the key stays in the use record
    EXPECT_TRUE(noFactory.GetObject(1).IsNull());

    m_cache.ReadList(MemoryName("missing.wav,7\r\n"), true);
    EXPECT_EQ(m_cache.Load(7), 3);  // the object's own load result
}

// With capacity 1 two objects are held at once. Loading a third evicts the least recently used one
// and drops its entry too, so a later Load(2) returns 1, as for an unknown number.
TEST_F(ListLoaderTest, CapacityEvictsTheLeastRecentlyUsed) {
    CListCountingPolicy* policy = new CListCountingPolicy;
    policy->capacity = 1;
    m_cache.SetPolicy(COwningPtr<CListLoadPolicy>(policy));
    m_cache.ReadList(MemoryName("a.wav,1\r\nb.wav,2\r\nc.wav,3\r\n"), true);

    EXPECT_EQ(m_cache.Load(1), 0);
    EXPECT_EQ(m_cache.Load(2), 0);  // count 1 is not over capacity 1
    EXPECT_EQ(policy->count, 2);
    EXPECT_EQ(m_cache.GetLoadedCount(), 2);
    EXPECT_EQ(m_cache.Load(1), 0);  // 1 is now the most recently used
    EXPECT_EQ(m_cache.Load(3), 0);  // evicts 2
    EXPECT_EQ(policy->count, 2);
    EXPECT_EQ(EntryName(m_cache, 2), "<none>");
    EXPECT_EQ(m_cache.Load(2), 1);
    EXPECT_TRUE(m_cache.GetObject(2)->IsNull());
    EXPECT_EQ(EntryName(m_cache, 1), "a.wav");
}

// With no policy set, all 300 objects stay loaded.
TEST_F(ListLoaderTest, DefaultCapacityNeverEvicts) {
    std::string list;
    for (int i = 0; i < 300; ++i) {
        list += "s" + std::to_string(i) + ".wav," + std::to_string(i) + "\r\n";
    }
    m_cache.ReadList(MemoryName(list), true);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(m_cache.Load(i), 0);
    }
    EXPECT_EQ(m_cache.GetLoadedCount(), 300);
    EXPECT_EQ(EntryName(m_cache, 0), "s0.wav");
}

// Both caches share one use record, so GetLoadedCount counts objects of both: 2 + 1 = 3. Release
// returns 0 the first time and 1 once nothing is loaded under that number, and it removes the
// entry. Clear removes only this cache's keys.
TEST_F(ListLoaderTest, ReleaseAndClearWithASharedUseRecord) {
    TestCache other;
    other.SetFactory(COwningPtr<CListObjectFactory<TestObject>>(&m_factory, false));
    other.SetUseRecord(m_cache.GetUseRecord());
    m_cache.ReadList(MemoryName("a.wav,1\r\nb.wav,2\r\n"), true);
    other.ReadList(MemoryName("c.wav,1\r\n"), true);
    m_cache.Load(1);
    m_cache.Load(2);
    other.Load(1);
    EXPECT_EQ(m_cache.GetLoadedCount(), 3);

    EXPECT_EQ(m_cache.Release(2), 0);
    EXPECT_EQ(m_cache.Release(2), 1);
    EXPECT_EQ(EntryName(m_cache, 2), "<none>");
    EXPECT_EQ(other.GetLoadedCount(), 2);

    m_cache.Clear();  // the other loader's key stays
    EXPECT_EQ(other.GetLoadedCount(), 1);
    EXPECT_EQ(EntryName(other, 1), "c.wav");
    EXPECT_EQ(EntryName(m_cache, 1), "<none>");
}

// Records the numbers it is told.
class RecordingHook : public CListLoadHook {
public:
    // The cache passes a pointer to the number being loaded, and the hook stores its value.
    void OnLoad(const int32_t* number) override { numbers.push_back(*number); }
    std::vector<int32_t> numbers;
};

// The hook runs on every Load call, including a repeat of an already loaded number and a number
// with no entry.
TEST_F(ListLoaderTest, HookHearsEveryLoad) {
    RecordingHook* hook = new RecordingHook;
    m_cache.SetLoadHook(COwningPtr<CListLoadHook>(hook));
    m_cache.ReadList(MemoryName("a.wav,1\r\n"), true);
    m_cache.Load(1);
    m_cache.Load(1);
    m_cache.Load(5);
    EXPECT_EQ(hook->numbers, (std::vector<int32_t>{1, 1, 5}));
    EXPECT_EQ(m_cache.GetLoadHook().Get(), hook);
}

TEST(WrapCounterTest, StepsAndWraps) {
    // With bounds 0 and 2 and step 1, stepping up from 0 gives 1 and 2, then wraps to 0. Stepping
    // down from 0 wraps to 2.
    CWrapCounter counter(0, 0, 2, 1);
    const int expectedUp[] = {1, 2, 0, 1};
    for (const int value : expectedUp) {
        counter.StepUp();
        EXPECT_EQ(counter.GetValue(), value);
    }
    CWrapCounter down(0, 0, 2, 1);
    down.StepDown();
    EXPECT_EQ(down.GetValue(), 2);
    EXPECT_TRUE(down.IsAtSecondBound());

    // A step of -3 moves by one every third call.
    CWrapCounter slow(0, 0, 10, -3);
    // The first move comes on the third call and the next on the sixth.
    const int expectedSlow[] = {0, 0, 1, 1, 1, 2};
    for (const int value : expectedSlow) {
        slow.StepUp();
        EXPECT_EQ(slow.GetValue(), value);
    }
    // Bounds in either order; values may be set outside them.
    CWrapCounter reversed(5, 5, 3, 1);
    reversed.StepUp();
    EXPECT_EQ(reversed.GetValue(), 3);
    reversed.SetValue(100);
    EXPECT_EQ(reversed.GetValue(), 100);
    EXPECT_TRUE(reversed.IsValid());
}

}  // namespace
