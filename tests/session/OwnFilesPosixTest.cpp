// The files a session writes in its directory, on a POSIX file system: whatever stands at their names (a link,
// a FIFO, a directory) is refused, never written through or waited on; the log stays bounded while its
// server writes it.

#include "maps/MapCatalog.h"
#include "platform/Process.h"
#include "session/RunFile.h"
#include "session/ServerLog.h"
#include "session/SessionSettings.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/StandInRecord.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class OwnFilesTest : public ::testing::Test {
protected:
    OwnFilesTest() { PrepareStandInRecord(s, dir.Path(), "MyServer"); }

    // What stands at `path` for each case; "elsewhere" is a file of someone else's that must stay as it is.
    enum class Entry { LinkToFile, DanglingLink, Fifo, Directory };
    void Make(Entry entry, const std::string& path) const {
        WriteFile(dir.Path("elsewhere"), "not yours\n");
        switch (entry) {
        case Entry::LinkToFile:
            fs::create_symlink(dir.Path("elsewhere"), path);
            break;
        case Entry::DanglingLink:
            fs::create_symlink(dir.Path("nowhere"), path);
            break;
        case Entry::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Entry::Directory:
            fs::create_directory(path);
            break;
        }
    }
    static constexpr Entry kEntries[] = {Entry::LinkToFile, Entry::DanglingLink, Entry::Fifo, Entry::Directory};

    ScratchDir dir{ScratchDir::AsCurrentDir};
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings s{1, era1, era2};
};

} // namespace

// Neither the start line nor the server's output goes through a link or into a FIFO (whose open would wait for
// a reader for ever): the start fails at once, saying which file and why, and nothing is started.
TEST_F(OwnFilesTest, StartRefusesALogThatIsNoRegularFile) {
    const std::string log = s.GetLogPath();
    for (const Entry entry : kEntries) {
        fs::remove_all(log);
        Make(entry, log);
        EXPECT_EQ(s.StartApp(), CSessionSettings::kStartFailed) << static_cast<int>(entry);
        EXPECT_NE(s.GetLastStartError().find("\"" + log + "\""), std::string::npos) << s.GetLastStartError();
        const bool isLink = entry == Entry::LinkToFile || entry == Entry::DanglingLink;
        EXPECT_NE(s.GetLastStartError().find(isLink ? "symbolic link" : "not a regular file"), std::string::npos)
            << s.GetLastStartError();
        EXPECT_FALSE(s.HasProcess());
        EXPECT_EQ(ReadFile(dir.Path("elsewhere")), "not yours\n");
        EXPECT_FALSE(fs::exists(dir.Path("nowhere")));
    }

    // The server's own output file is refused the same way, should the name change after our line.
    for (const Entry entry : kEntries) {
        fs::remove_all(log);
        Make(entry, log);
        platform::ProcessRecord record;
        std::string error;
        EXPECT_FALSE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, "", dir.Path(), record, error, log));
        EXPECT_NE(error.find("\"" + log + "\""), std::string::npos) << error;
        EXPECT_EQ(record.pid, 0);
        EXPECT_EQ(ReadFile(dir.Path("elsewhere")), "not yours\n");
    }
}

// The record of running servers is ours alone: a link in its place is refused, its target left as it was.
TEST_F(OwnFilesTest, RunFileIsNeverWrittenThroughALink) {
    const std::string run = dir.Path("tarnwick.run");
    RunEntry entry;
    entry.pid = 4242;
    entry.group = 4242;
    entry.startTime = 1;
    entry.executable = "/usr/bin/server";
    for (const Entry kind : kEntries) {
        fs::remove_all(run);
        Make(kind, run);
        EXPECT_FALSE(WriteRunEntry(run, "SESSION1", entry)) << static_cast<int>(kind);
        EXPECT_EQ(ReadFile(dir.Path("elsewhere")), "not yours\n");
        EXPECT_FALSE(fs::exists(dir.Path("nowhere")));
    }
    fs::remove_all(run);
    EXPECT_TRUE(WriteRunEntry(run, "SESSION1", entry));
    EXPECT_NE(ReadFile(run).find("PID=4242"), std::string::npos);
}

// A look that finds the log over the limit while the server writes it keeps the last part in "<log>.1" and
// empties the log; the server, which appends, carries on at the start of the emptied file, not at its old
// offset behind a hole.
TEST_F(OwnFilesTest, LogIsBoundedWhileTheServerWritesIt) {
    const std::string gate = dir.Path("gate");
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    const std::string script = dir.Path("server.sh");
    WriteFile(script,
              "#!/bin/sh\n"
              "yes 'filler line' | head -c 3000000\n"
              "echo 'all written'\n"
              "read word < '" +
                  gate +
                  "'\n"
                  "echo \"after the cut: $word\"\n"
                  "exec sleep 1000\n",
              fs::perms::owner_all);
    s.m_strAppFileName = script;
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const std::string log = s.GetLogPath();
    ASSERT_TRUE(probe::WaitUntil([&] { return ReadFile(log).ends_with("all written\n"); }));

    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckRunning);
    EXPECT_EQ(fs::file_size(log), 0u);
    const std::string older = ReadFile(log + ".1");
    EXPECT_LE(older.size(), ServerLog::kRotateSize);
    EXPECT_GT(older.size(), ServerLog::kRotateSize - 100);
    EXPECT_EQ(older.rfind("filler line\n", 0), 0u) << "starts with a whole line";
    EXPECT_TRUE(older.ends_with("filler line\nall written\n"));

    WriteFile(gate, "go\n");
    ASSERT_TRUE(probe::WaitUntil([&] { return fs::file_size(log) > 0; }));
    EXPECT_EQ(ReadFile(log), "after the cut: go\n");
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckRunning);
    EXPECT_EQ(s.StopApp(), CSessionSettings::kStopDone);
}
