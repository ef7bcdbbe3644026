#include "session/ServerLog.h"
#include "maps/MapCatalog.h"
#include "session/ServerStatus.h"
#include "session/SessionSettings.h"
#include "session/TimeText.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/StandInRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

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
    // A log a look emptied while the server ran: its last words are in the rotated part.
    WriteFile(log.Path(), "");
    WriteFile(log.Path() + ".1", "filler\nlast words\n\n");
    EXPECT_EQ(log.LastLine(), "last words");
    WriteFile(log.Path(), mark);
    EXPECT_EQ(log.LastLine(), "");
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
        WriteFile(log.Path(), std::string(c.size - (c.size > 0 ? 1 : 0), 'a') + (c.size > 0 ? "\n" : ""));
        WriteFile(log.Path() + ".1", "older");
        std::string error;
        ASSERT_TRUE(log.MarkStart(when, "server /gamename x", error, limit)) << error;
        EXPECT_EQ(fs::file_size(log.Path() + ".1"), c.rotated ? c.size : 5u) << c.size;
        const std::string kept = ReadFile(log.Path());
        EXPECT_EQ(kept.size(), (c.rotated ? 0 : c.size) + std::string(ServerLog::kStartMark).size() + 25 +
                                   std::string(" start: server /gamename x\n").size());
    }
}

// A server's last words without a newline keep their line: ours starts on the next one. The end line says how
// the run ended and how long it lasted.
TEST(ServerLog, OurLinesStartOnALineOfTheirOwn) {
    ScratchDir dir;
    const ServerLog log(dir.Path("server.log"));
    const auto when = std::chrono::system_clock::now();
    const std::string stamp = std::string(ServerLog::kStartMark) + IsoTimeText(when);
    const auto ended = [when](platform::ExitStatus status, bool byStop, long long ms) {
        return ServerEnd{status, byStop, when, std::chrono::milliseconds(ms), {}};
    };
    const struct {
        std::string before;
        std::optional<ServerEnd> end; // the start line when empty
        std::string after;
    } cases[] = {
        {"", std::nullopt, stamp + " start: s /x\n"},
        {"said\n", std::nullopt, "said\n" + stamp + " start: s /x\n"},
        {"half a line", std::nullopt, "half a line\n" + stamp + " start: s /x\n"},
        {"half a line", ended(platform::ExitStatus::Exited(3), false, 300),
         "half a line\n" + stamp + " end: exit code 3 after 0.3 s\n"},
        {"x\n", ended(platform::ExitStatus::Exited(0), true, 125000),
         "x\n" + stamp + " end: stopped after 2 min 05 s\n"},
        {"", ended({}, false, 45000), stamp + " end: exit status unknown after 45 s\n"},
    };
    for (const auto& c : cases) {
        WriteFile(log.Path(), c.before);
        std::string error;
        if (c.end)
            log.MarkEnd(*c.end);
        else
            ASSERT_TRUE(log.MarkStart(when, " s /x ", error)) << error;
        EXPECT_EQ(ReadFile(log.Path()), c.after);
    }
}

// While the server runs, a log over the limit keeps only its last part, from a whole line, in "<log>.1" and
// starts again empty; one at the limit, or missing, is left alone.
TEST(ServerLog, BoundKeepsTheLastPartOfALogOverTheLimit) {
    ScratchDir dir;
    const ServerLog log(dir.Path("server.log"));
    std::string lines;
    for (int i = 0; lines.size() < 3000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    const std::uintmax_t limit = 1000;
    const struct {
        std::string bytes;
        bool rotated;
        std::string older; // what "<log>.1" holds afterwards
    } cases[] = {
        {std::string(limit, 'a'), false, "older"},
        {lines, true, lines.substr(lines.find('\n', lines.size() - limit) + 1)},
        {std::string(limit + 1, 'b'), true, std::string(limit, 'b')}, // no line to start from
    };
    for (const auto& c : cases) {
        WriteFile(log.Path(), c.bytes);
        WriteFile(log.Path() + ".1", "older");
        EXPECT_EQ(log.Bound(limit), c.rotated);
        EXPECT_EQ(ReadFile(log.Path() + ".1"), c.older);
        EXPECT_EQ(ReadFile(log.Path()), c.rotated ? "" : c.bytes);
    }
    fs::remove(log.Path());
    EXPECT_FALSE(log.Bound(limit));
    EXPECT_FALSE(fs::exists(log.Path()));
}

// The server writes straight into the file: at full speed, nothing of ours in between, the password masked in
// our lines, the log bounded by the looks while it ran and by the next start, its end marked.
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
        // Not a look until it has said all: a look cuts the log, and what is written in that instant is lost.
        const auto saidAll = [&] {
            std::ifstream in(probe::Utf8Path(path), std::ios::binary);
            in.seekg(-64, std::ios::end);
            const std::string tail(std::istreambuf_iterator<char>(in), {});
            return tail.find("wrote " + std::to_string(kBytes) + " bytes") != std::string::npos;
        };
        ASSERT_TRUE(probe::WaitUntil(saidAll, std::chrono::seconds(60)));
        ASSERT_TRUE(probe::WaitUntil([&] { return s.CheckApp() == CSessionSettings::kCheckEnded; }));
    }
    EXPECT_EQ(s.GetStatus().lastEnd->lastLogLine, "wrote " + std::to_string(kBytes) + " bytes");
    const std::string ended = ReadFile(path);
    EXPECT_NE((ReadFile(path + ".1") + ended).find("wrote " + std::to_string(kBytes) + " bytes"), std::string::npos);
    EXPECT_NE(ended.find(" end: exit code 0 after "), std::string::npos);

    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    // However often the looks came, the rotated part is there and the fresh log begins with the start.
    EXPECT_TRUE(fs::exists(path + ".1"));
    ASSERT_TRUE(probe::WaitUntil([&] { return ReadFile(path).find("session \"Big\"") != std::string::npos; }));
    const std::string fresh = ReadFile(path);
    EXPECT_EQ(fresh.rfind(ServerLog::kStartMark, 0), 0u) << fresh;
    EXPECT_NE(fresh.find(" /password ******** "), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("Sw0rdfish"), std::string::npos);
    EXPECT_EQ(ReadFile(path + ".1").find("Sw0rdfish"), std::string::npos);
    EXPECT_EQ(s.StopApp(), CSessionSettings::kStopDone);
    EXPECT_NE(ReadFile(path).find(" end: stopped after "), std::string::npos);
}
