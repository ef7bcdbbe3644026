#include "platform/AtomicFile.h"

#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Dates a file back to 1970, long before any process now running started.
void WrittenLongAgo(const fs::path& path) {
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Only temporaries of this very file whose writer has ended go; everything else in the directory stays.
TEST(RemoveStaleTemporaries, RemovesOnlyTheFilesOwnTemporariesOfEndedWriters) {
    ScratchDir dir;
    const std::string dead = std::to_string(probe::EndedProcessId());
    const std::string self = std::to_string(::getpid());
    const std::string ini = dir.Path("tarnwick.ini");
    WriteFile(ini, "[SYSTEM]\r\nAPP_CHECK_TIME=10\r\n");

    const std::set<std::string> stale = {
        ".tarnwick.ini." + dead + "-0.tmp", ".tarnwick.ini." + dead + "-17.tmp",
        ".tarnwick.ini." + self + "-3.tmp", // written before this process began: an earlier owner of the id
    };
    const std::set<std::string> kept = {
        "tarnwick.ini",
        ".tarnwick.ini." + self + "-4.tmp", // a writer that still runs
        ".tarnwick.ini.tmp",
        ".tarnwick.ini." + dead + ".tmp",
        ".tarnwick.ini." + dead + "-x.tmp",
        ".tarnwick.ini.-" + dead + "-0.tmp",
        ".tarnwick.ini." + dead + "-0.tmp.bak",
        "tarnwick.ini." + dead + "-0.tmp",
        ".other.ini." + dead + "-0.tmp",
        ".tarnwick.ini." + dead + "-1.tmp", // a directory
        ".tarnwick.ini." + dead + "-2.tmp", // a link, whose target must stay too
        "target",
    };
    for (const std::string& name : stale)
        WriteFile(dir.Path(name), "half a file");
    for (const std::string& name : kept) {
        if (name.ends_with("-1.tmp"))
            fs::create_directory(dir.Path(name));
        else if (name.ends_with("-2.tmp"))
            fs::create_symlink(dir.Path("target"), dir.Path(name));
        else if (name != "tarnwick.ini")
            WriteFile(dir.Path(name), "someone else's");
    }
    WrittenLongAgo(dir.Path(".tarnwick.ini." + self + "-3.tmp"));
    WrittenLongAgo(dir.Path(".tarnwick.ini." + dead + "-2.tmp"));

    EXPECT_EQ(platform::RemoveStaleTemporaries(ini), static_cast<int>(stale.size()));
    EXPECT_EQ(EntryNames(dir.Path()), kept);
    EXPECT_EQ(ReadFile(dir.Path("target")), "someone else's");
}

// A file reached through a link is written beside its target, so its temporaries are looked for there.
TEST(RemoveStaleTemporaries, FollowsALinkToTheFile) {
    ScratchDir dir;
    fs::create_directory(dir.Path("real"));
    WriteFile(dir.Path("real/shared.ini"), "");
    fs::create_symlink(dir.Path("real/shared.ini"), dir.Path("tarnwick.ini"));
    const std::string stale = ".shared.ini." + std::to_string(probe::EndedProcessId()) + "-0.tmp";
    WriteFile(dir.Path("real/" + stale), "");

    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.Path("tarnwick.ini")), 1);
    EXPECT_EQ(EntryNames(dir.Path("real")), (std::set<std::string>{"shared.ini"}));
    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.Path("missing/tarnwick.ini")), 0);
}

// What a killed save leaves is exactly what the clean-up recognises.
TEST(RemoveStaleTemporaries, RecognisesWhatAnInterruptedWriteLeaves) {
    ScratchDir dir;
    const std::string ini = dir.Path("tarnwick.ini");
    const pid_t writer = ::fork();
    if (writer == 0) {
        // The write is cut short at its first byte, as a kill in the middle of a save would cut it.
        const struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::signal(SIGXFSZ, SIG_DFL);
        platform::ReplaceFileContents(ini, "[SYSTEM]\r\n");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not cut short";
    ASSERT_EQ(EntryNames(dir.Path()).size(), 1u) << "no temporary left behind";

    EXPECT_EQ(platform::RemoveStaleTemporaries(ini), 1);
    EXPECT_TRUE(EntryNames(dir.Path()).empty());
}

// A file only Tarnwick makes (the secret, the run file) is never written through a link standing at its name,
// nor into anything but a regular file; the settings file still follows its link, as the operator may keep it
// elsewhere.
TEST(ReplaceFileContents, RefusesALinkWhereAskedToAndAnythingButAFile) {
    ScratchDir dir;
    const std::string target = dir.Path("target");
    const std::string path = dir.Path("file");
    const auto replaceRefusing = [&] {
        return platform::ReplaceFileContents(path, "new", platform::Durability::Cached, platform::Links::Refuse);
    };
    const auto replacePrivate = [&] {
        std::string error;
        const bool ok = platform::ReplacePrivateFileContents(path, "new", error);
        EXPECT_TRUE(ok || error.find("\"" + path + "\"") != std::string::npos) << error;
        return ok;
    };
    const auto replaceFollowing = [&] { return platform::ReplaceFileContents(path, "new"); };
    enum class Entry { LinkToFile, DanglingLink, Fifo };
    const struct {
        std::function<bool()> replace;
        Entry entry;
        bool written;
    } cases[] = {
        {replaceRefusing, Entry::LinkToFile, false},  {replaceRefusing, Entry::DanglingLink, false},
        {replaceRefusing, Entry::Fifo, false},        {replacePrivate, Entry::LinkToFile, false},
        {replacePrivate, Entry::DanglingLink, false}, {replacePrivate, Entry::Fifo, false},
        {replaceFollowing, Entry::LinkToFile, true},  {replaceFollowing, Entry::Fifo, false},
    };
    for (const auto& c : cases) {
        fs::remove(path);
        WriteFile(target, "old");
        ::chmod(target.c_str(), 0600);
        if (c.entry == Entry::Fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            fs::create_symlink(c.entry == Entry::LinkToFile ? target : dir.Path("nowhere"), path);
        EXPECT_EQ(c.replace(), c.written) << static_cast<int>(c.entry);
        EXPECT_EQ(ReadFile(target), c.written ? "new" : "old");
        EXPECT_FALSE(fs::exists(dir.Path("nowhere")));
        EXPECT_EQ(fs::is_symlink(path), c.entry != Entry::Fifo);
        EXPECT_EQ(EntryNames(dir.Path()), (std::set<std::string>{"file", "target"})) << "no temporary left";
    }
}

} // namespace
