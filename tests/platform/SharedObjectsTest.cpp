/*
 * Tests POSIX shared memory and named semaphores through platform::SharedMemory,
 * platform::NamedEvent and the helpers that list, remove and find the users of leftover objects.
 * It reads the objects' files under /dev/shm to check names, modes and sizes. Every name carries
 * the test process's id so that parallel runs stay apart. A creator owns the name and removes it
 * on Close or destruction, while an opener only uses it. The event test installs a SteppingClock
 * so that time-outs pass without real waiting.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/NamedEvent.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "tests/platform/SteppingClock.h"

namespace {

namespace fs = std::filesystem;

// Names of this process only, so parallel runs never meet.
std::string TestName(const char* what) {
    return "mj-test " + std::to_string(getpid()) + " " + what;
}

// Where the system keeps the objects.
fs::path MemoryFile(const std::string& name) {
    return fs::path("/dev/shm") / name;
}
fs::path EventFile(const std::string& name) {
    // Named semaphores show up under /dev/shm with a sem. prefix before their name, so an event's
    // file is looked for there.
    return fs::path("/dev/shm") / ("sem." + name);
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    // Keeps only the permission bits; a file that cannot be stat'ed gives 0.
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(SharedMemory, CreatorAndOpenerShareBytesAndTheNameGoesWithTheCreator) {
    const std::string name = TestName("share");
    {
        platform::SharedMemory created;
        ASSERT_EQ(created.Create(name, 4096), platform::SHARED_OK);
        EXPECT_EQ(ModeOf(MemoryFile(name)), 0600u);
        platform::SharedMemory opened;
        ASSERT_EQ(opened.Open(name, 4096), platform::SHARED_OK);
        std::memcpy(created.Data(), "hello", 5);
        EXPECT_EQ(std::memcmp(opened.Data(), "hello", 5), 0);
        // An open with a size other than the object's is refused as SHARED_WRONG_SIZE.
        EXPECT_EQ(opened.Open(name, 8192), platform::SHARED_WRONG_SIZE);
        // The opener closing leaves the name; the creator closing removes it.
        opened.Close();
        EXPECT_TRUE(fs::exists(MemoryFile(name)));
    }
    // The creator's destructor removed the name when the block closed.
    EXPECT_FALSE(fs::exists(MemoryFile(name)));
}

TEST(SharedMemory, RefusesBadNamesAndObjectsOpenToOthers) {
    platform::SharedMemory memory;
    // clang-format off
    for (const std::string& bad : {std::string(), std::string("a/b"), std::string(201, 'x')}) {
        EXPECT_EQ(memory.Create(bad, 16), platform::SHARED_BAD_NAME) << bad;
        EXPECT_EQ(memory.Open(bad, 16), platform::SHARED_BAD_NAME) << bad;
    }
    // clang-format on
    const std::string name = TestName("open to others");
    const std::string path = "/" + name;
    const int handle = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(handle, 0);
    // The mode given to shm_open passes through the umask, so fchmod is what makes the object
    // readable by others for certain.
    fchmod(handle, 0644);
    ASSERT_EQ(ftruncate(handle, 16), 0);
    close(handle);
    // Open refuses an object that others can read, and stays closed.
    EXPECT_EQ(memory.Open(name, 16), platform::SHARED_NOT_OURS);
    EXPECT_FALSE(memory.IsOpen());
    // A leftover of our own is replaced by a fresh private object on Create.
    ASSERT_EQ(memory.Create(name, 32), platform::SHARED_OK);
    EXPECT_EQ(ModeOf(MemoryFile(name)), 0600u);
    EXPECT_EQ(fs::file_size(MemoryFile(name)), 32u);
    memory.Close();
    EXPECT_FALSE(fs::exists(MemoryFile(name)));
}

TEST(SharedObjects, OnlyOurOwnPlainObjectsAreListedAndRemoved) {
    const std::string prefix = TestName("listed ");
    platform::SharedMemory memory;
    ASSERT_EQ(memory.Create(prefix + "memory", 16), platform::SHARED_OK);
    platform::NamedEvent event;
    ASSERT_EQ(event.Create(prefix + "event"), platform::SHARED_OK);
    // A link planted under the prefix is no object, and removing it must not follow it.
    const fs::path target = fs::temp_directory_path() / (TestName("target"));
    { std::ofstream(target) << "kept"; }
    // The link lies among the memory objects in /dev/shm and points to a file outside that folder.
    fs::create_symlink(target, MemoryFile(prefix + "link"));
    // clang-format off
    struct Case { platform::SharedObjectKind kind; std::vector<std::string> listed; };
    const Case cases[] = {
        {platform::SHARED_MEMORY, {prefix + "memory"}},
        {platform::SHARED_EVENT, {prefix + "event"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each kind lists only its own object under the prefix, and the link is left out.
        EXPECT_EQ(platform::ListOwnSharedObjects(c.kind, prefix), c.listed) << c.kind;
    }
    EXPECT_FALSE(platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, prefix + "link"));
    EXPECT_TRUE(fs::exists(target));
    // A name that reaches out of the folder is refused, and so is a name given with the other
    // kind.
    EXPECT_FALSE(platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, "../" + prefix));
    EXPECT_FALSE(platform::RemoveOwnSharedObject(platform::SHARED_EVENT, prefix + "memory"));

    // Removing the names leaves the objects usable by who holds them, as a killed owner's
    // proxy does.
    EXPECT_TRUE(platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, prefix + "memory"));
    EXPECT_TRUE(platform::RemoveOwnSharedObject(platform::SHARED_EVENT, prefix + "event"));
    EXPECT_FALSE(fs::exists(MemoryFile(prefix + "memory")));
    EXPECT_FALSE(fs::exists(EventFile(prefix + "event")));
    // The event still works through its held semaphore after its name is gone.
    EXPECT_TRUE(event.Set());
    // A name already removed cannot be removed again.
    EXPECT_FALSE(platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, prefix + "memory"));

    // Another user's object is not ours (only root can make one here).
    if (geteuid() == 0) {
        const std::string foreign = prefix + "foreign";
        const int handle = shm_open(("/" + foreign).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(handle, 0);
        // Changing an object's owner needs root; the object then belongs to another user and is
        // neither listed nor removed.
        ASSERT_EQ(fchown(handle, 65534, 65534), 0);
        close(handle);
        EXPECT_EQ(platform::ListOwnSharedObjects(platform::SHARED_MEMORY, prefix),
                  std::vector<std::string>());
        EXPECT_FALSE(platform::RemoveOwnSharedObject(platform::SHARED_MEMORY, foreign));
        EXPECT_TRUE(fs::exists(MemoryFile(foreign)));
        shm_unlink(("/" + foreign).c_str());
    }
    fs::remove(MemoryFile(prefix + "link"));
    fs::remove(target);
}

// Who holds an object is told by the process's descriptors and mappings, not by any time.
TEST(SharedObjects, AProcessUsesAnObjectItHoldsADescriptorOrAMappingOf) {
    const std::string prefix = TestName("used ");
    platform::SharedMemory mapped;
    ASSERT_EQ(mapped.Create(prefix + "mapped", 16), platform::SHARED_OK);
    platform::NamedEvent event;
    ASSERT_EQ(event.Create(prefix + "event"), platform::SHARED_OK);
    // Made and let go, as a killed client leaves it; and one still only open.
    const int left = shm_open(("/" + prefix + "left").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(left, 0);
    close(left);
    const int open = shm_open(("/" + prefix + "open").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(open, 0);
    const int other =
        platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH);
    ASSERT_GT(other, 0);
    const int ended = platform::StartProcess("/bin/true", {"true"}, platform::PROGRAM_AT_PATH);
    // The second process has ended and been collected before the cases look at it.
    ASSERT_TRUE(platform::WaitProcess(ended, 10000));
    // clang-format off
    struct Case { const char* name; int process; platform::SharedObjectKind kind; std::string object; int use; };
    const Case cases[] = {
        {"MappedMemory",            getpid(), platform::SHARED_MEMORY, "mapped",  platform::OBJECT_IN_USE},
        {"AnOpenEvent",             getpid(), platform::SHARED_EVENT,  "event",   platform::OBJECT_IN_USE},
        {"ADescriptorOnly",         getpid(), platform::SHARED_MEMORY, "open",    platform::OBJECT_IN_USE},
        {"LetGo",                   getpid(), platform::SHARED_MEMORY, "left",    platform::OBJECT_NOT_IN_USE},
        {"AnotherProcess",          other,    platform::SHARED_MEMORY, "mapped",  platform::OBJECT_NOT_IN_USE},
        {"AnotherProcessAnEvent",   other,    platform::SHARED_EVENT,  "event",   platform::OBJECT_NOT_IN_USE},
        {"AnEndedProcess",          ended,    platform::SHARED_MEMORY, "mapped",  platform::OBJECT_NOT_IN_USE},
        {"NoSuchObject",            getpid(), platform::SHARED_MEMORY, "absent",  platform::OBJECT_NOT_IN_USE},
        {"TheOtherKindsName",       getpid(), platform::SHARED_EVENT,  "mapped",  platform::OBJECT_NOT_IN_USE},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A process uses an object only while it holds a descriptor or a mapping of that kind of
        // object. The other process holds neither, and an event name does not match a memory
        // object of the same name.
        EXPECT_EQ(platform::SharedObjectUseBy(c.process, c.kind, prefix + c.object), c.use)
            << c.name;
    }
    close(open);
    // Once its only descriptor is closed, the object is no longer in use by this process.
    EXPECT_EQ(platform::SharedObjectUseBy(getpid(), platform::SHARED_MEMORY, prefix + "open"),
              platform::OBJECT_NOT_IN_USE);
    shm_unlink(("/" + prefix + "open").c_str());
    shm_unlink(("/" + prefix + "left").c_str());
    platform::KillProcess(other);
}

TEST(NamedEvent, ASetWakesOneWaitAndTheWaitTimesOutByTheClock) {
    const std::string name = TestName("event");
    // Each read of the clock moves it on 100 ms and each sleep by its length, so a 1000 ms wait
    // times out without real waiting.
    SteppingClock clock(0, 100);
    InstalledClock installed(clock);
    {
        platform::NamedEvent created;
        ASSERT_EQ(created.Create(name), platform::SHARED_OK);
        // Neither group nor others get any permission bit on the event's file.
        EXPECT_EQ(ModeOf(EventFile(name)) & 077, 0u);
        platform::NamedEvent opened;
        ASSERT_EQ(opened.Open(name), platform::SHARED_OK);

        EXPECT_EQ(opened.Wait(1000), platform::NamedEvent::TIMED_OUT);
        EXPECT_GE(clock.Peek(), 1000u);
        // Two sets before a wait are one signal, as with an auto-reset event.
        ASSERT_TRUE(created.Set());
        ASSERT_TRUE(created.Set());
        EXPECT_EQ(opened.Wait(1000), platform::NamedEvent::SIGNALLED);
        EXPECT_EQ(opened.Wait(1000), platform::NamedEvent::TIMED_OUT);
        ASSERT_TRUE(created.Set());
        // Reset drops the pending set, so the next wait times out.
        opened.Reset();
        EXPECT_EQ(opened.Wait(1000), platform::NamedEvent::TIMED_OUT);
        EXPECT_TRUE(fs::exists(EventFile(name)));
    }
    EXPECT_FALSE(fs::exists(EventFile(name)));
    platform::NamedEvent closed;
    // An event that was never created or opened fails both its wait and its set.
    EXPECT_EQ(closed.Wait(10), platform::NamedEvent::WAIT_FAILED);
    EXPECT_FALSE(closed.Set());
}

}  // namespace
