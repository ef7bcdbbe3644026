#include "session/RunFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// An entry comes back as written, blanks and quotes in the program's path included; each session's entry is
// its own, and clearing the last one leaves a file that records nothing.
TEST(RunFile, EntriesRoundTripPerSession) {
    ScratchDir dir;
    const std::string path = dir.Path("tarnwick.run");
    const RunEntry first{4242,
                         4242,
                         987654321ULL,
                         " /srv/my game/\"skirmora\".exe ",
                         std::chrono::system_clock::time_point(std::chrono::seconds(1765610000)),
                         4100,
                         "6f1c2e4a-0d1b-4c55-9a0e-3b8e2f1d7c11",
                         "2049:131075",
                         " my game/run.sh "};
    const RunEntry second{77, 77, 1ULL, "/srv/b", {}, 0, "", "", ""};
    ASSERT_TRUE(WriteRunEntry(path, "SESSION1", first));
    ASSERT_TRUE(WriteRunEntry(path, "SESSION2", second));
    EXPECT_EQ(ReadRunEntry(path, "SESSION1"), first);
    EXPECT_EQ(ReadRunEntry(path, "SESSION2"), second);

    ASSERT_TRUE(WriteRunEntry(path, "SESSION1", std::nullopt));
    EXPECT_FALSE(ReadRunEntry(path, "SESSION1").has_value());
    EXPECT_EQ(ReadRunEntry(path, "SESSION2"), second);
    ASSERT_TRUE(WriteRunEntry(path, "SESSION2", std::nullopt));
    EXPECT_EQ(ReadFile(path), "");

    std::filesystem::remove(path);
    ASSERT_TRUE(WriteRunEntry(path, "SESSION1", std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(path)) << "a file made to record nothing";

    // An older Tarnwick's record still names its server, with nothing for what it did not write.
    WriteFile(path, "[SESSION1]\nPID=77\nGROUP=77\nSTART_TIME=1\nEXECUTABLE=/srv/b\n");
    EXPECT_EQ(ReadRunEntry(path, "SESSION1"), second);
}

// A file edited by hand or by someone else names no process we would ever signal unless it is whole.
TEST(RunFile, AnythingButAWholeEntryIsNoEntry) {
    const std::string whole = "START_TIME=5\nEXECUTABLE=/srv/s\n";
    const struct {
        const char* what;
        std::string section;
    } cases[] = {
        {"init", "PID=1\nGROUP=1\n" + whole},
        {"no process", "PID=0\nGROUP=0\n" + whole},
        {"a negative id, which names a group", "PID=-4242\nGROUP=4242\n" + whole},
        {"not a number", "PID=42x\nGROUP=42\n" + whole},
        {"beyond any id", "PID=99999999999999999999999\nGROUP=42\n" + whole},
        {"no start time", "PID=42\nGROUP=42\nEXECUTABLE=/srv/s\n"},
        {"no program", "PID=42\nGROUP=42\nSTART_TIME=5\n"},
        {"no group", "PID=42\n" + whole},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        WriteFile(dir.Path("tarnwick.run"), "[SESSION1]\n" + c.section);
        EXPECT_FALSE(ReadRunEntry(dir.Path("tarnwick.run"), "SESSION1").has_value()) << c.what;
    }
}
