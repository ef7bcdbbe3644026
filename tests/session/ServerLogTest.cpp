#include "session/ServerLog.h"
#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/StandInRecord.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ServerLog, LastLineIsWhatTheServerLastSaid) {
    ScratchDir dir;
    const ServerLog log(dir.Path("server.log"));
    const std::string mark = std::string(ServerLog::kStartMark) + "2026-12-13T14:01:05+00:00 start: x /gamename a\n";
    const struct {
        std::string bytes;
        std::string last;
    } cases[] = {
        {"", ""},
        {mark, ""},
        {mark + "first\nsecond\n\n   \r\n", "second"},
        {mark + "no newline", "no newline"},
        {"old run\n" + mark, ""},
        {mark + "\x1b[31mred\x1b[0m\tand\r\n", "[31mred [0m and"},
        {mark + std::string(5000, 'x') + "\n", std::string(17, 'x') + "..."},
        {mark + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9..."}, // never half a character
        {std::string(20000, 'y') + "\n" + mark + "end\n", "end"},
    };
    for (const auto& c : cases) {
        WriteFile(log.Path(), c.bytes);
        EXPECT_EQ(log.LastLine(20), c.last) << c.bytes.substr(0, 80);
    }
    fs::remove(log.Path());
    EXPECT_EQ(log.LastLine(), "");
}

TEST(ServerLog, StartRotatesOnlyALogOverTheLimit) {
    ScratchDir dir;
    const ServerLog log(dir.Path("server.log"));
    const auto when = std::chrono::system_clock::now();
    const std::uintmax_t limit = 1000;
    const struct {
        std::uintmax_t size;
        bool rotated;
    } cases[] = {{0, false}, {limit, false}, {limit + 1, true}};
    for (const auto& c : cases) {
        WriteFile(log.Path(), std::string(c.size, 'a'));
        WriteFile(log.Path() + ".1", "older");
        ASSERT_TRUE(log.MarkStart(when, "server /gamename x", limit));
        EXPECT_EQ(ReadFile(log.Path() + ".1"), c.rotated ? std::string(c.size, 'a') : "older") << c.size;
        const std::string kept = ReadFile(log.Path());
        EXPECT_EQ(kept.size(), (c.rotated ? 0 : c.size) + std::string(ServerLog::kStartMark).size() + 25 +
                                   std::string(" start: server /gamename x\n").size());
    }
}

// The server writes straight into the file: at full speed, nothing of ours in between, the password masked
// in our start line, and the next start rotates the full log away.
TEST(ServerLog, ServerWritesItsOwnLogAtFullSpeed) {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings s{1, era1, era2};
    PrepareStandInRecord(s, dir.Path().string(), "Big");
    s.m_strPassword = "Sw0rdfish";
    const std::string path = dir.Path("tarnwick-session1.log");
    ASSERT_EQ(s.GetLogPath(), path);

    constexpr long long kBytes = 10 * 1024 * 1024;
    {
        probe::ScopedEnv write("SKIRMORA_WRITE_BYTES", std::to_string(kBytes));
        probe::ScopedEnv exitAfter("SKIRMORA_EXIT_AFTER_MS", "0:0");
        ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
        ASSERT_TRUE(
            probe::WaitUntil([&] { return s.CheckApp() == CSessionSettings::kCheckEnded; }, std::chrono::seconds(60)));
    }
    EXPECT_GT(fs::file_size(path), static_cast<std::uintmax_t>(kBytes));
    EXPECT_EQ(s.GetStatus().lastEnd->lastLogLine, "wrote " + std::to_string(kBytes) + " bytes");

    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    EXPECT_GT(fs::file_size(path + ".1"), static_cast<std::uintmax_t>(kBytes));
    ASSERT_TRUE(probe::WaitUntil([&] { return ReadFile(path).find("session \"Big\"") != std::string::npos; }));
    const std::string fresh = ReadFile(path);
    EXPECT_EQ(fresh.rfind(ServerLog::kStartMark, 0), 0u) << fresh;
    EXPECT_NE(fresh.find(" /password ******** "), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("Sw0rdfish"), std::string::npos);
    EXPECT_EQ(ReadFile(path + ".1").find("Sw0rdfish"), std::string::npos);
}
