/*
 * Checks how CSessionSettings records a server run in its ServerStatus, and how StatusText,
 * StatusIconFor, DurationText, RunTimeText, IsoTimeText and restart_delay::After turn such a
 * status into words, icons and waits. The fixture tests start a real server process for session 2.
 * They end it in several ways and then poll CheckApp until it reports kCheckEnded; only then do
 * they read the status. The text tests build ServerStatus values by hand and pass one fixed
 * steady_clock instant as "now", so every duration in the expected text is exact.
 */
#include "maps/MapCatalog.h"
#include "session/RestartDelay.h"
#include "session/ServerLog.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
#include "session/TimeText.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/ServerProbe.h"
#include "support/StandInRecord.h"

#include <gtest/gtest.h>

#include <functional>

using platform::ExitStatus;
using namespace std::chrono_literals;

namespace {

class ServerStatusTest : public ::testing::Test {
protected:
    // PrepareStandInRecord runs in the constructor body, after every member has been built, so the
    // scratch directory already exists when s is pointed at it.
    ServerStatusTest() { PrepareStandInRecord(s, dir.Path().string(), "MyServer"); }

    // Polls like the tick until the server is found ended.
    bool WaitForEnd() {
        // Tests read the status only after this returns true, so each one sees what CheckApp
        // recorded when it reported the end.
        return probe::WaitUntil([&] { return s.CheckApp() == CSessionSettings::kCheckEnded; });
    }

    ScratchDir dir;
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    // Declared after era1 and era2, so the catalogs it is given are built before it and destroyed
    // after it.
    CSessionSettings s{2, era1, era2};
};

} // namespace

TEST_F(ServerStatusTest, StartRecordsProcessAndTime) {
    const auto before = std::chrono::system_clock::now();
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const auto after = std::chrono::system_clock::now();
    const ServerStatus& st = s.GetStatus();
    EXPECT_EQ(st.state, ServerState::Running);
    EXPECT_EQ(st.pid, s.GetProcess().pid);
    EXPECT_GE(st.startedAt, before);
    EXPECT_LE(st.startedAt, after);
    EXPECT_EQ(st.restartCount, 0);
    EXPECT_FALSE(st.lastEnd);
    EXPECT_EQ(StatusIconFor(st), StatusIcon::Running);
}

// Each way a run can end, and what the record keeps of it.
TEST_F(ServerStatusTest, EndRecordsHowTheRunEnded) {
    // Each case is one way a run ends: the server's own exit code set through
    // SKIRMORA_EXIT_AFTER_MS, a refused extra word on its command line, a kill from outside, or
    // StopApp.
    const struct {
        const char* name;
        const char* exitAfter; // SKIRMORA_EXIT_AFTER_MS, or null to run on
        std::string basicLine; // the switches before the session's own
        // Runs after the start; it is null when the server ends by itself.
        std::function<void(CSessionSettings&)> end;
        ExitStatus status;
        bool byStop;
        // When empty and the run was not stopped, only the prefix of the server's session banner
        // is checked.
        std::string lastLine;
        // Exit code 0 and a Stop give Stopped; a nonzero code or a kill gives Error.
        StatusIcon icon;
    } cases[] = {
        {"exit 0", "0:0", kStandInSwitches, nullptr, ExitStatus::Exited(0), false, "", StatusIcon::Stopped},
        {"exit 3", "0:3", kStandInSwitches, nullptr, ExitStatus::Exited(3), false, "", StatusIcon::Error},
        {"refused line", nullptr, kStandInSwitches + " pass", nullptr, ExitStatus::Exited(2), false,
         "Skirmora dedicated server: cannot understand the command line: unexpected word \"pass\" before /gamename",
         StatusIcon::Error},
        {"killed from elsewhere", nullptr, kStandInSwitches,
         [](CSessionSettings& r) { EXPECT_TRUE(probe::KillFromOutside(r.GetProcess().pid)); },
         probe::KilledFromOutside(), false, "", StatusIcon::Error},
        {"Stop", nullptr, kStandInSwitches,
         [](CSessionSettings& r) { EXPECT_EQ(r.StopApp(), CSessionSettings::kStopDone); }, ExitStatus{}, true, "",
         StatusIcon::Stopped},
    };
    // The same record is started again in each case, so each case also checks that a start after
    // an ended run works.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in an optional so the variable is set only for cases that give it, and is undone
        // when the iteration's scope ends.
        std::optional<probe::ScopedEnv> exitAfter;
        if (c.exitAfter != nullptr)
            exitAfter.emplace("SKIRMORA_EXIT_AFTER_MS", c.exitAfter);
        // In the refused-line case the added word " pass" lands before /gamename, so the server
        // rejects its command line and exits with code 2.
        s.m_strAppCommandLineBasic = c.basicLine;
        ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
        if (c.end) {
            // Once the server has said what it runs, so that the log has its line.
            ASSERT_TRUE(probe::WaitUntil([&] { return !ServerLog(s.GetLogPath()).LastLine().empty(); }));
            // The wait before this means the kill or Stop happens after the banner is in the log,
            // so lastLogLine has something to keep.
            c.end(s);
        }
        // A Stop case skips polling: StopApp returns only after it has recorded the end itself.
        if (!c.byStop) {
            ASSERT_TRUE(WaitForEnd());
        }

        const ServerStatus& st = s.GetStatus();
        EXPECT_EQ(st.state, ServerState::Stopped);
        // The pid is cleared to 0 once the run is over, whichever way it ended.
        EXPECT_EQ(st.pid, 0);
        ASSERT_TRUE(st.lastEnd);
        EXPECT_EQ(st.lastEnd->status, c.status);
        EXPECT_EQ(st.lastEnd->byStop, c.byStop);
        // The end time can't precede the start, and the run time is never negative.
        EXPECT_GE(st.lastEnd->at, st.startedAt);
        EXPECT_GE(st.lastEnd->runTime, 0ms);
        // With no expected line, the last log line is the server's banner for the session name
        // given to PrepareStandInRecord.
        if (c.lastLine.empty() && !c.byStop) {
            EXPECT_EQ(st.lastEnd->lastLogLine.rfind("Skirmora dedicated server: session \"MyServer\"", 0), 0u)
                << st.lastEnd->lastLogLine;
        } else {
            // After a Stop, the expected last line is empty.
            EXPECT_EQ(st.lastEnd->lastLogLine, c.lastLine);
        }
        EXPECT_EQ(StatusIconFor(st), c.icon);
    }
}

TEST_F(ServerStatusTest, FailedStartKeepsTheReason) {
    // A program file that doesn't exist gives kStartCannotOpen and puts the state into
    // FailedToStart with a reason naming the path.
    s.m_strAppFileName = dir.Path("missing.exe");
    EXPECT_EQ(s.StartApp(), CSessionSettings::kStartCannotOpen);
    EXPECT_EQ(s.GetStatus().state, ServerState::FailedToStart);
    EXPECT_EQ(s.GetStatus().startFailure, "Can not open file: " + dir.Path("missing.exe") + ".");

    // Now the file exists but the working directory doesn't, so the launch itself fails with
    // kStartFailed. The status keeps the same text that GetLastStartError reports.
    s.m_strAppFileName = TARNWICK_STANDIN_SERVER;
    s.m_strAppWorkingDir = dir.Path("gone");
    EXPECT_EQ(s.StartApp(), CSessionSettings::kStartFailed);
    EXPECT_EQ(s.GetStatus().startFailure, s.GetLastStartError());
    EXPECT_EQ(StatusIconFor(s.GetStatus()), StatusIcon::Error);

    // A later successful start puts the state back to Running and empties startFailure.
    s.m_strAppWorkingDir = dir.Path().string();
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched);
    EXPECT_EQ(s.GetStatus().state, ServerState::Running);
    EXPECT_EQ(s.GetStatus().startFailure, "");
}

TEST(StatusText, EachStateReads) {
    // A single "now" is passed to StatusText, so the running time is exact. Started 2 h 5 min 7 s
    // ago, it reads "2 h 05 min", with the seconds dropped.
    const auto now = std::chrono::steady_clock::now();
    const auto at = std::chrono::system_clock::now();
    const std::string clock = ClockTimeText(at);

    ServerStatus running;
    running.state = ServerState::Running;
    running.pid = 4312;
    running.startedMono = now - (2h + 5min + 7s);
    ServerStatus restarted = running;
    // 1.5 s since the start reads "less than a minute". The restart count and the previous end are
    // appended after it.
    restarted.startedMono = now - 1500ms;
    restarted.restartCount = 3;
    restarted.lastEnd = ServerEnd{ExitStatus::Exited(2), false, at, 300ms, "unexpected word \"pass\""};
    ServerStatus ended;
    ended.lastEnd = ServerEnd{ExitStatus::Exited(2), false, at, 300ms, "unexpected word \"pass\" before /playerlimit"};
    ServerStatus stopped;
    // A Stop shows no exit status or last line; a 3 h run reads "3 h 00 min".
    stopped.lastEnd = ServerEnd{ExitStatus{}, true, at, 3h, "ignored after a Stop"};
    ServerStatus failed;
    failed.state = ServerState::FailedToStart;
    failed.failedAt = at;
    failed.startFailure = "Can not open file: skirmora.exe.";
    // A crash loop: the status says how many quick ends and when the delayed restart comes.
    ServerStatus waiting;
    waiting.lastEnd = ServerEnd{ExitStatus::Exited(0), false, at, 300ms, "port 2300 in use"};
    // 79.001 s left before the restart is shown as "1 min 20 s", rounded up to the whole second.
    waiting.restartWait = RestartWait{5, 80s, now + 79'001ms};
    ServerStatus due = waiting;
    // Once the due time has been reached, the text says the restart happens at the next check.
    due.restartWait.due = now;
    ServerStatus beside = running;
    // A note about a process left running is appended after the running text, behind "; ".
    beside.leftRunning = "process 7 named in /srv/tarnwick.run was left running, not taken over: why";

    const struct {
        const ServerStatus& status;
        std::string text;
    } cases[] = {
        {ServerStatus{}, "Not started"},
        {running, "Running for 2 h 05 min (process 4312)"},
        {restarted, "Running for less than a minute (process 4312), restarted 3 times; last one ended at " + clock +
                        " after 0.3 s, exit code 2: unexpected word \"pass\""},
        {ended, "Ended at " + clock + " after 0.3 s, exit code 2: unexpected word \"pass\" before /playerlimit"},
        {stopped, "Stopped at " + clock + " after 3 h 00 min"},
        {failed, "Could not start at " + clock + ": Can not open file: skirmora.exe."},
        {waiting, "Ended 5 times within a minute of starting; next start in 1 min 20 s; last one ended at " + clock +
                      " after 0.3 s, exit code 0: port 2300 in use"},
        {due, "Ended 5 times within a minute of starting; next start at the next check; last one ended at " + clock +
                  " after 0.3 s, exit code 0: port 2300 in use"},
        {beside, "Running for 2 h 05 min (process 4312); process 7 named in /srv/tarnwick.run was left running, not "
                 "taken over: why"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusText(c.status, now), c.text);
}

// A server in a crash loop shows the error state even when each run exits with code 0.
TEST(StatusText, PendingDelayedRestartShowsTheErrorIcon) {
    // An end with exit code 0 and no pending restart shows Stopped.
    ServerStatus status;
    status.lastEnd = ServerEnd{ExitStatus::Exited(0), false, {}, 300ms, ""};
    EXPECT_EQ(StatusIconFor(status), StatusIcon::Stopped);
    // A pending RestartWait alone turns the same status into Error.
    status.restartWait = RestartWait{3, 10s, std::chrono::steady_clock::now()};
    EXPECT_EQ(StatusIconFor(status), StatusIcon::Error);
}

// The waits after quick ends in a row: none for the first two, then doubling from 10 s, never past 5 min.
TEST(RestartDelay, DoublesFromTheThirdQuickEndUpToFiveMinutes) {
    // Counts 0 to 2 give no wait. From 3 the wait is 10 s times 2^(count-3): count 6 gives 80 s,
    // and count 8 would give 320 s but is capped at 300 s. A million quick ends still yields the
    // cap.
    const std::pair<int, std::chrono::seconds> cases[] = {{0, 0s},   {1, 0s},   {2, 0s},          {3, 10s},
                                                          {4, 20s},  {5, 40s},  {6, 80s},         {7, 160s},
                                                          {8, 300s}, {9, 300s}, {1'000'000, 300s}};
    for (const auto& [quickEnds, delay] : cases)
        EXPECT_EQ(restart_delay::After(quickEnds), delay) << quickEnds;
}

// Below 10 s one decimal is kept and cut, not rounded: 9999 ms reads 9.9 s. A negative input reads
// 0.0 s. Above that, two units are kept, the smaller one padded to two digits.
TEST(StatusText, DurationsKeepTheTwoUnitsThatMatter) {
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {
        {-5ms, "0.0 s"},
        {0ms, "0.0 s"},
        {345ms, "0.3 s"},
        {9999ms, "9.9 s"},
        {10s, "10 s"},
        {59s, "59 s"},
        {60s, "1 min 00 s"},
        {3599s, "59 min 59 s"},
        {1h, "1 h 00 min"},
        {2h + 5min, "2 h 05 min"},
        {24h + 4h + 59min, "1 d 4 h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.duration), c.text) << c.duration.count();
}

// A running server's line changes once a minute at most, so the window is not laid out again at every tick.
TEST(StatusText, RunTimeGoesByTheMinute) {
    // Seconds are dropped: 119999 ms reads "1 min", and 2 h 5 min 59 s reads "2 h 05 min".
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {
        {-5ms, "less than a minute"},
        {59999ms, "less than a minute"},
        {60s, "1 min"},
        {119999ms, "1 min"},
        {3599s, "59 min"},
        {1h, "1 h 00 min"},
        {2h + 5min + 59s, "2 h 05 min"},
        {24h + 4h + 59min, "1 d 4 h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTimeText(c.duration), c.text) << c.duration.count();
}

// The text has 25 characters: the date, 'T', the time, then a signed offset from UTC with a colon
// between hours and minutes.
TEST(StatusText, IsoTimeCarriesTheOffset) {
    const std::string text = IsoTimeText(std::chrono::system_clock::now());
    // 2026-12-13T14:01:05+01:00
    ASSERT_EQ(text.size(), 25u) << text;
    EXPECT_EQ(text[10], 'T');
    EXPECT_TRUE(text[19] == '+' || text[19] == '-') << text;
    EXPECT_EQ(text[22], ':');
}
