#include "session/Session.h"
#include "maps/MapCatalog.h"
#include "platform/AtomicFile.h"
#include "platform/CurrentDirectory.h"
#include "session/RunFile.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
#include "session/Supervisor.h"
#include "support/FileAccess.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/ServerProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A front end without a window: it answers Start with what the test typed and records all it was shown.
struct TestView final : SessionView {
    std::string typedName;
    std::string password;
    bool passwordTyped = false; // the operator typed `password` anew
    int lan = 0;
    std::vector<std::string> names, commandLines;
    std::vector<SessionState> states;
    std::vector<StartResult> results;
    std::function<void()> whileResultShown;

    std::string ReadSessionName(const std::string&) override { return typedName; }
    void ReadOptions(CSessionSettings& record) override {
        record.m_nLan = lan;
        if (passwordTyped)
            record.SetPasswordByOperator(password);
        else
            record.m_strPassword = password;
    }
    void ShowPassword(const std::string& shown) override { password = shown; }
    void ShowSessionName(const std::string& name) override { names.push_back(name); }
    void ShowCommandLine(const std::string& line) override { commandLines.push_back(line); }
    void ShowState(SessionState state) override { states.push_back(state); }
    void ShowStartResult(const StartResult& result) override {
        results.push_back(result);
        if (whileResultShown)
            whileResultShown();
    }
    StartOutcome LastOutcome() const { return results.empty() ? StartOutcome::Busy : results.back().outcome; }
};

// Both sessions in a scratch current directory, bound to test views, over an INI file written first.
// Servers started from here write their words to args.txt.
struct SessionTest : ::testing::Test {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    probe::ScopedEnv argsFile{"SKIRMORA_ARGS_FILE", dir.Path("args.txt")};
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings record1{1, era1, era2};
    CSessionSettings record2{2, era1, era2};
    Session session1{era1, era2};
    Session session2{era1, era2};
    TestView view1, view2;
    Supervisor supervisor{session1, session2};

    void Bind(const std::string& ini) {
        WriteFile(dir.Path() / "tarnwick.ini", ini);
        for (CSessionSettings* r : {&record1, &record2})
            r->SetAppName("tarnwick");
        session1.Bind(&record1);
        session2.Bind(&record2);
        session1.SetView(&view1);
        session2.SetView(&view2);
    }
    static std::string Server() { return TARNWICK_STANDIN_SERVER; }
    std::vector<std::string> ServerWords() { return probe::WaitForArgsFile(dir.Path("args.txt")); }
    void ForgetServerWords() { std::filesystem::remove(dir.Path() / "args.txt"); }
    // Ends a recorded server from outside and waits until it has ended; its record has not noticed yet.
    static bool EndServer(const CSessionSettings& r) {
        const long pid = r.GetProcess().pid;
        return pid != 0 && probe::KillFromOutside(pid);
    }
    std::string Ini() const { return ReadFile(dir.Path() / "tarnwick.ini"); }
    // Stop, then what a front end's stop timer does until the session is no longer stopping.
    static void StopAndWait(Session& session) {
        session.Stop();
        probe::WaitUntil([&] {
            session.ContinueStop();
            return session.GetState() != SessionState::Stopping;
        });
    }
};

} // namespace

// A whole session as an operator runs it: options and rotation edited, Start, the server ends, the tick
// starts it again, Stop.
TEST_F(SessionTest, CompleteSessionThroughAFrontEnd) {
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\nMAPS=cal1l\nAUTO_RESTART=0\n");
    session1.LoadRotation();
    Rotation& rotation = session1.GetRotation();
    ASSERT_EQ(rotation.GetCount(), 1);
    rotation.SetEra(MapEra::Era2);
    ASSERT_EQ(rotation.Add(0), Rotation::AddResult::Added);
    EXPECT_EQ(rotation.SetTickets(1, Rotation::Side::Side1, "12345"), "123");
    view1.typedName = " my server ";
    view1.lan = 1;

    const StartResult started = session1.Start();
    EXPECT_EQ(started.outcome, StartOutcome::Started);
    EXPECT_EQ(view1.names, std::vector<std::string>{"myserver"});
    EXPECT_EQ(session1.GetState(), SessionState::Running);
    const std::vector<std::string> words = ServerWords();
    ASSERT_FALSE(words.empty());
    const std::string era2Code = era2.GetEntry(0).m_strCode;
    const std::vector<std::string> rotationWords(words.end() - 7, words.end() - 1);
    EXPECT_EQ(rotationWords,
              (std::vector<std::string>{"cal1l", "200", "200", era2Code, "123", era2.GetEntry(0).m_strSide2Tickets}));
    const std::string ini = Ini();
    EXPECT_NE(ini.find("SESSION_NAME=myserver"), std::string::npos);
    EXPECT_NE(ini.find("LAN=1"), std::string::npos);
    EXPECT_NE(ini.find("MAPS=cal1l " + era2Code + " "), std::string::npos);
    ASSERT_EQ(view1.commandLines.size(), 1U);
    EXPECT_NE(view1.commandLines[0].find("/gamename myserver"), std::string::npos);

    // Without automatic restart a tick only shows the end.
    const long first = record1.GetProcess().pid;
    ASSERT_TRUE(EndServer(record1));
    supervisor.Tick();
    EXPECT_EQ(session1.GetState(), SessionState::Stopped);
    EXPECT_TRUE(probe::LeftNothing(first)) << "reaped";

    // With it on, the tick starts it again as Start does, saving first.
    session1.Start();
    ASSERT_EQ(session1.GetState(), SessionState::Running);
    session1.SetAutoRestart(true);
    const long second = record1.GetProcess().pid;
    ASSERT_TRUE(EndServer(record1));
    ForgetServerWords();
    supervisor.Tick();
    EXPECT_FALSE(ServerWords().empty()) << "started again";
    EXPECT_NE(record1.GetProcess().pid, second);
    EXPECT_EQ(session1.GetState(), SessionState::Running);
    EXPECT_NE(Ini().find("AUTO_RESTART=1"), std::string::npos);

    // A tick while the server runs changes nothing; Stop ends it.
    const long third = record1.GetProcess().pid;
    supervisor.Tick();
    EXPECT_EQ(record1.GetProcess().pid, third);
    StopAndWait(session1);
    EXPECT_EQ(session1.GetState(), SessionState::Stopped);
    EXPECT_TRUE(probe::LeftNothing(third));
    for (const StartResult& r : view1.results)
        EXPECT_EQ(r.outcome, StartOutcome::Started);
    EXPECT_TRUE(view2.results.empty()) << "session 2 has no automatic restart";
}

TEST_F(SessionTest, StartOutcomesAreValues) {
    const std::string missing = dir.Path("missing.exe");
    const std::string notRunnable = dir.Path("server");
    WriteFile(notRunnable, "", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const struct {
        const char* what;
        std::string typed;
        std::string program;
        StartOutcome outcome;
        bool saved;
    } cases[] = {
        {"blank name", "   ", Server(), StartOutcome::NameEmpty, false},
        {"missing program", "alpha", missing, StartOutcome::FileMissing, true},
        {"program that cannot run", "alpha", notRunnable, StartOutcome::CannotStart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.Path() / "tarnwick.ini");
        Bind("[SESSION1]\nSESSION_NAME=old\nAPP_FILENAME=" + c.program + "\n");
        view1 = TestView{};
        view1.typedName = c.typed;
        view1.lan = 1;
        const std::string before = Ini();

        const StartResult result = session1.Start();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(view1.LastOutcome(), c.outcome);
        EXPECT_EQ(session1.GetState(), SessionState::Stopped);
        EXPECT_FALSE(record1.HasProcess());
        EXPECT_EQ(Ini() != before, c.saved);
        EXPECT_EQ(record1.m_nLan, c.saved ? 1 : 0) << "options are copied only once the name is accepted";
        EXPECT_EQ(view1.commandLines.size(), c.saved ? 1U : 0U);
        if (c.saved) {
            EXPECT_EQ(result.fileName, c.program);
        }
        if (c.outcome == StartOutcome::CannotStart) {
            EXPECT_EQ(result.reason, probe::NotAProgramReason());
        }
    }
}

// The server takes its words at blanks, so a password holding one is refused before anything is saved; the
// refusal waits for the operator like the other errors.
TEST_F(SessionTest, PasswordWithABlankIsRefused) {
    const struct {
        const char* password;
        StartOutcome outcome;
    } cases[] = {
        {"x /heroes /lan", StartOutcome::PasswordBlank}, {"S3cret pw", StartOutcome::PasswordBlank},
        {"tab\there", StartOutcome::PasswordBlank},      {" ", StartOutcome::PasswordBlank},
        {"S3cret,pw!", StartOutcome::Started},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        std::filesystem::remove(dir.Path() / "tarnwick.ini");
        ForgetServerWords();
        Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\n");
        view1 = TestView{};
        view1.typedName = "alpha";
        view1.password = c.password;
        view1.whileResultShown = [&] { EXPECT_EQ(session1.IsErrorWaiting(), c.outcome != StartOutcome::Started); };
        const std::string before = Ini();

        EXPECT_EQ(session1.Start().outcome, c.outcome);
        EXPECT_EQ(view1.LastOutcome(), c.outcome);
        if (c.outcome == StartOutcome::Started) {
            const std::vector<std::string> words = ServerWords();
            const auto at = std::find(words.begin(), words.end(), "/password");
            ASSERT_NE(at, words.end());
            EXPECT_EQ(*std::next(at), c.password);
            session1.Stop();
        } else {
            EXPECT_EQ(Ini(), before) << "nothing saved";
            EXPECT_TRUE(view1.commandLines.empty());
            EXPECT_FALSE(record1.HasProcess());
        }
    }
}

// A session that shows as running keeps its server: Start saves and shows, and launches nothing.
TEST_F(SessionTest, StartOfASessionShownRunningLaunchesNothing) {
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\n");
    view1.typedName = "alpha";
    session1.SetState(SessionState::Running);
    EXPECT_EQ(session1.Start().outcome, StartOutcome::AlreadyRunning);
    EXPECT_FALSE(record1.HasProcess());
    EXPECT_NE(Ini().find("SESSION_NAME=alpha"), std::string::npos);
}

// Every tick checks both sessions, whichever a window shows: an ended server is reaped at once and its
// session shows as stopped; without automatic restart nothing starts again.
TEST_F(SessionTest, EveryTickReapsBothSessions) {
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\n[SESSION2]\nAPP_FILENAME=" + Server() + "\n");
    view1.typedName = "alpha";
    view2.typedName = "beta";
    ASSERT_EQ(session1.Start().outcome, StartOutcome::Started);
    ASSERT_EQ(session2.Start().outcome, StartOutcome::Started);
    const long pids[] = {record1.GetProcess().pid, record2.GetProcess().pid};
    ASSERT_TRUE(EndServer(record1));
    ASSERT_TRUE(EndServer(record2));

    supervisor.Tick();
    for (const auto& [session, view, pid] : {std::tuple{&session1, &view1, pids[0]}, {&session2, &view2, pids[1]}}) {
        EXPECT_EQ(session->GetState(), SessionState::Stopped);
        EXPECT_EQ(view->states.back(), SessionState::Stopped);
        EXPECT_FALSE(session->GetRecord()->HasProcess());
        EXPECT_TRUE(probe::LeftNothing(pid)) << "not reaped";
        EXPECT_EQ(view->results.size(), 1U) << "started again";
    }
}

// Ticks keep coming while an error waits for the operator, and go on starting that session: an unattended host
// comes back up once the cause is gone, the box still open. Their own failures add no second box.
TEST_F(SessionTest, TicksGoOnStartingWhileAnErrorWaits) {
    Bind("[SESSION1]\nAPP_FILENAME=missing\nAUTO_RESTART=1\n");
    view1.typedName = "alpha";
    view1.whileResultShown = [&] {
        view1.whileResultShown = nullptr;
        EXPECT_TRUE(session1.IsErrorWaiting());
        supervisor.Tick();
        EXPECT_EQ(view1.results.size(), 1U) << "the same failure again";
        record1.m_strAppFileName = Server();
        supervisor.Tick();
    };
    supervisor.Tick();
    ASSERT_EQ(view1.results.size(), 2U);
    EXPECT_TRUE(view1.results[0].automatic);
    EXPECT_EQ(view1.results[1].outcome, StartOutcome::Started);
    EXPECT_TRUE(record1.HasProcess());
    EXPECT_FALSE(session1.IsErrorWaiting());
}

// A tick shows a failure once; the status line carries it until the cause changes or the operator presses Start.
TEST_F(SessionTest, TicksShowEachFailureOnceAndTheStatusCarriesIt) {
    Bind("[SESSION1]\nAPP_FILENAME=missing\nAUTO_RESTART=1\n");
    view1.typedName = "alpha";
    const auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            supervisor.Tick();
        return view1.results.size();
    };
    EXPECT_EQ(ticks(3), 1U);
    EXPECT_EQ(view1.results.back().fileName, dir.Path("missing"));
    EXPECT_EQ(record1.GetStatus().startFailure, "Can not open file: " + dir.Path("missing") + ".");
    EXPECT_EQ(StatusIconFor(record1.GetStatus()), StatusIcon::Error);

    record1.m_strAppFileName = "elsewhere";
    EXPECT_EQ(ticks(2), 2U) << "a changed cause";
    EXPECT_EQ(session1.Start().outcome, StartOutcome::FileMissing);
    EXPECT_EQ(view1.results.size(), 3U) << "the operator's own Start";
    EXPECT_FALSE(view1.results.back().automatic);
    EXPECT_EQ(ticks(2), 3U);

    view1.typedName = " ";
    EXPECT_EQ(ticks(2), 4U);
    EXPECT_EQ(view1.LastOutcome(), StartOutcome::NameEmpty);
    EXPECT_EQ(record1.GetStatus().startFailure, "the session name is empty");
    EXPECT_EQ(StatusIconFor(record1.GetStatus()), StatusIcon::Error);
}

// A password file that cannot be used keeps the session stopped, not started public; mending the file or typing
// the password anew lets it start, and the latter writes the file privately, keeping the other session's entry.
TEST_F(SessionTest, SessionWhosePasswordCannotBeReadIsNotStarted) {
    const std::string secret = dir.Path("tarnwick.secret");
    const std::string stored = "[SESSION1]\nPASSWORD=s3cret\n[SESSION2]\nPASSWORD=other\n";
    WriteFile(secret, stored);
    ASSERT_TRUE(probe::LetOthersRead(secret));
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\nAUTO_RESTART=1\n");
    view1.typedName = "alpha";
    EXPECT_FALSE(record1.IsPasswordKnown());

    supervisor.Tick();
    supervisor.Tick();
    ASSERT_EQ(view1.results.size(), 1U);
    EXPECT_EQ(view1.LastOutcome(), StartOutcome::PasswordUnknown);
    EXPECT_FALSE(record1.HasProcess());
    EXPECT_NE(record1.GetStatus().startFailure.find("may be read or changed by other users"), std::string::npos);
    EXPECT_NE(record1.GetStatus().startFailure.find("The session is not started without its password."),
              std::string::npos);

    // Mended: made again, private.
    std::filesystem::remove(secret);
    std::string error;
    ASSERT_TRUE(platform::ReplacePrivateFileContents(secret, stored, error)) << error;
    supervisor.Tick();
    ASSERT_TRUE(record1.HasProcess());
    std::vector<std::string> words = ServerWords();
    EXPECT_EQ(std::count(words.begin(), words.end(), "s3cret"), 1);
    StopAndWait(session1);

    // Refused again; the operator types a new password and presses Start.
    ForgetServerWords();
    ASSERT_TRUE(probe::LetOthersRead(secret));
    record1.LoadSettings();
    view1.password.clear();
    EXPECT_EQ(session1.Start().outcome, StartOutcome::PasswordUnknown);
    view1.password = "n3w";
    view1.passwordTyped = true;
    ASSERT_EQ(session1.Start().outcome, StartOutcome::Started);
    words = ServerWords();
    EXPECT_EQ(std::count(words.begin(), words.end(), "n3w"), 1);
    EXPECT_TRUE(probe::OnlyOwnerMayUse(secret));
    EXPECT_EQ(ReadFile(secret), "[SESSION1]\nPASSWORD=n3w\n[SESSION2]\nPASSWORD=other\n");
}

// A password file too large to read holds session 2's entry too: when session 1's operator replaces it, session 2's
// entry is marked lost, so session 2 stays stopped (also after a relaunch) until its own password is typed.
TEST_F(SessionTest, ReplacedUnreadablePasswordFileKeepsTheOtherSessionClosed) {
    const std::string secret = dir.Path("tarnwick.secret");
    WriteFile(secret, "[SESSION2]\nPASSWORD=other\n" + std::string(128 * 1024, '#') + "\n");
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\n[SESSION2]\nAPP_FILENAME=" + Server() + "\n");
    view1.typedName = "alpha";
    view2.typedName = "beta";
    view1.password = "n3w";
    view1.passwordTyped = true;
    ASSERT_EQ(session1.Start().outcome, StartOutcome::Started);
    EXPECT_TRUE(probe::OnlyOwnerMayUse(secret)) << record1.GetSecretError();
    EXPECT_EQ(ReadFile(secret), "[SESSION1]\nPASSWORD=n3w\n[SESSION2]\nPASSWORD_UNKNOWN=1\n");
    StopAndWait(session1);

    CSessionSettings relaunched{2, era1, era2};
    relaunched.LoadSettings();
    EXPECT_FALSE(relaunched.IsPasswordKnown());
    EXPECT_NE(relaunched.GetSecretError().find("was lost"), std::string::npos);
    EXPECT_EQ(session2.Start().outcome, StartOutcome::PasswordUnknown);
    EXPECT_FALSE(record2.HasProcess());

    view2.password = "b2";
    view2.passwordTyped = true;
    ASSERT_EQ(session2.Start().outcome, StartOutcome::Started);
    EXPECT_EQ(ReadFile(secret), "[SESSION1]\nPASSWORD=n3w\n[SESSION2]\nPASSWORD=b2\n");
    StopAndWait(session2);
}

// The program may be told to end while session 1's restart shows an error: session 2 is then not started.
TEST_F(SessionTest, StoppedSupervisionStartsNothingMoreEvenMidTick) {
    Bind("[SESSION1]\nAUTO_RESTART=1\n[SESSION2]\nAPP_FILENAME=" + Server() + "\nAUTO_RESTART=1\nSESSION_NAME=b\n");
    view2.typedName = "b";
    view1.whileResultShown = [&] { supervisor.Stop(); };
    supervisor.Tick();
    EXPECT_EQ(view1.LastOutcome(), StartOutcome::NameEmpty);
    EXPECT_TRUE(view2.results.empty());
    supervisor.Tick();
    EXPECT_FALSE(record2.HasProcess());
}

// Stop with nothing recorded (a tick found the server ended and forgot it) still shows the session stopped.
TEST_F(SessionTest, StopWithNothingRecordedShowsStopped) {
    Bind("");
    session1.SetState(SessionState::Running);
    session1.Stop();
    EXPECT_EQ(session1.GetState(), SessionState::Stopped);
    EXPECT_EQ(view1.states.back(), SessionState::Stopped);
}

// Until the front end has loaded the rotation, Start keeps the stored MAPS text as it stands.
TEST_F(SessionTest, StoredRotationIsKeptUntilLoaded) {
    Bind("[SESSION1]\nAPP_FILENAME=missing.exe\nMAPS=cal1l  nosuchmap\n");
    view1.typedName = "alpha";
    session1.Start();
    EXPECT_NE(Ini().find("MAPS=cal1l  nosuchmap\n"), std::string::npos);
    session1.LoadRotation();
    session1.Start();
    EXPECT_NE(Ini().find("MAPS=cal1l \n"), std::string::npos);
}

TEST(SessionName, CleanUpDropsBlanksAndKeepsWholeCharacters) {
    const std::string eAcute = "\xc3\xa9";
    const struct {
        std::string typed;
        std::string kept;
    } cases[] = {
        {"  my  server ", "myserver"},
        {"    ", ""},
        {"tab\there", "tab\there"},
        {std::string(259, 'a') + "b", std::string(259, 'a')},
        // A two-byte character across the limit is dropped whole.
        {std::string(258, 'a') + eAcute, std::string(258, 'a')},
        // Blanks count against the limit before they are dropped.
        {" " + std::string(259, 'a'), std::string(258, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Session::CleanSessionName(c.typed), c.kept) << c.typed;
}

TEST(SupervisionPeriod, IsTheCheckTimeInMillisecondsWithinBounds) {
    const struct {
        int seconds;
        int ms;
    } cases[] = {
        {10, 10000},           {1, 1000},          {0, 1000},          {-1, 1000}, {INT_MIN, 1000},
        {2147483, 2147483000}, {2147484, INT_MAX}, {INT_MAX, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Supervisor::PeriodMs(c.seconds), c.ms) << c.seconds;
}

// The tick's first start of a server is no restart; each start after an end is.
TEST_F(SessionTest, TickCountsRestartsNotFirstStarts) {
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\nAUTO_RESTART=1\n");
    view1.typedName = "a";
    supervisor.Tick();
    ASSERT_EQ(record1.GetStatus().state, ServerState::Running);
    EXPECT_EQ(record1.GetStatus().restartCount, 0);

    ASSERT_TRUE(EndServer(record1));
    supervisor.Tick();
    EXPECT_EQ(record1.GetStatus().state, ServerState::Running);
    EXPECT_EQ(record1.GetStatus().restartCount, 1);
    EXPECT_EQ(record1.GetStatus().lastEnd->status, probe::KilledFromOutside());

    // (Stop would turn automatic restart off; a second end from outside is a second restart.)
    ASSERT_TRUE(EndServer(record1));
    supervisor.Tick();
    EXPECT_EQ(record1.GetStatus().restartCount, 2);
    supervisor.Tick(); // still running: nothing counted
    EXPECT_EQ(record1.GetStatus().restartCount, 2);
}

// A supervisor without a display reads the settings and starts from them, and writes nothing back.
TEST_F(SessionTest, ReadOnlyRecordStartsWithoutWriting) {
    const std::string ini = "[SESSION1]\nAPP_FILENAME=" + Server() + "\nSESSION_NAME=a b\nAUTO_RESTART=1\n";
    WriteFile(dir.Path() / "tarnwick.ini", ini);
    record1.SetReadOnly(true);
    record2.SetReadOnly(true);
    Bind(ini);
    session1.SetView(nullptr);
    EXPECT_EQ(session1.Start().outcome, StartOutcome::Started);
    EXPECT_EQ(record1.m_strSessionName, "ab");
    EXPECT_EQ(Ini(), ini);
}

// The password survives a relaunch in a file only its owner may read, never in the INI file.
TEST_F(SessionTest, PasswordIsKeptPrivatelyAcrossARelaunch) {
    Bind("[SESSION1]\nAPP_FILENAME=/nonexistent\nSESSION_NAME=alpha\n");
    record1.m_strPassword = "s3cret";
    ASSERT_TRUE(record1.SaveSettings());
    EXPECT_EQ(Ini().find("s3cret"), std::string::npos);
    EXPECT_TRUE(probe::OnlyOwnerMayUse(record1.GetSecretPath()));

    CSessionSettings relaunched{1, era1, era2};
    relaunched.LoadSettings();
    EXPECT_EQ(relaunched.m_strPassword, "s3cret");

    // Emptied, the entry goes; a file others may read is refused and not used.
    relaunched.m_strPassword.clear();
    relaunched.SaveSettings();
    EXPECT_EQ(ReadFile(record1.GetSecretPath()), "");
    WriteFile(record1.GetSecretPath(), "[SESSION1]\nPASSWORD=leaked\n");
    ASSERT_TRUE(probe::LetOthersRead(record1.GetSecretPath()));
    relaunched.LoadSettings();
    EXPECT_EQ(relaunched.m_strPassword, "");
    EXPECT_NE(relaunched.GetSecretError().find("may be read or changed by other users"), std::string::npos);
}

// Every launch is recorded beside the INI file, and the entry goes as soon as the server is found ended or is
// stopped; each session's entry is its own.
TEST_F(SessionTest, RunFileRecordsEachRunningServer) {
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\n[SESSION2]\nAPP_FILENAME=" + Server() + "\n");
    view1.typedName = "alpha";
    view2.typedName = "beta";
    const std::string run = record1.GetRunPath();
    ASSERT_EQ(session1.Start().outcome, StartOutcome::Started);
    ASSERT_EQ(session2.Start().outcome, StartOutcome::Started);
    for (const CSessionSettings* r : {&record1, &record2}) {
        const platform::ProcessRecord& p = r->GetProcess();
        const auto entry = ReadRunEntry(run, r->m_nSessionIndex == 1 ? "SESSION1" : "SESSION2");
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->pid, p.pid);
        EXPECT_EQ(entry->group, p.group);
        EXPECT_EQ(entry->startTime, platform::ReadProcessInfo(p.pid)->identity.startTime);
        EXPECT_EQ(entry->executable, std::filesystem::canonical(Server()).string());
    }

    ASSERT_TRUE(EndServer(record1));
    supervisor.Tick();
    EXPECT_FALSE(ReadRunEntry(run, "SESSION1").has_value()) << "found ended";
    EXPECT_TRUE(ReadRunEntry(run, "SESSION2").has_value());
    StopAndWait(session2);
    EXPECT_EQ(ReadFile(run), "") << "stopped";
}

// At start-up a recorded server is taken over only while it is the same process, recorded for this directory and
// this session's program; it then counts as running (no second copy), is stopped like any other, and when it ends
// by itself it is restarted as usual. One recorded for another directory or program is left running, and the
// status says so.
TEST_F(SessionTest, RecordedServerIsAdoptedOnlyWhenItIsTheSameProcess) {
    enum class Then { Stop, EndByItself };
    const struct {
        const char* what;
        std::function<void(RunEntry&)> spoil;
        bool adopted;
        Then then;
        std::string leftRunning;
    } cases[] = {
        {"the same process, stopped", [](RunEntry&) {}, true, Then::Stop, ""},
        {"the same process, ending by itself", [](RunEntry&) {}, true, Then::EndByItself, ""},
        {"its id used again by a later process", [](RunEntry& e) { e.startTime -= 1; }, false, Then::Stop, ""},
        {"an ended server", [](RunEntry& e) { e.pid = probe::IdOfEndedProcess(); }, false, Then::Stop, ""},
        {"recorded for another directory", [](RunEntry& e) { e.directory = "1:2"; }, false, Then::Stop,
         "it was recorded for another directory"},
        {"recorded for another program", [](RunEntry& e) { e.program = "/srv/other"; }, false, Then::Stop,
         "it was recorded for another program, /srv/other, not APP_FILENAME " + Server()},
        {"recorded by an older Tarnwick",
         [](RunEntry& e) {
             e.directory.clear();
             e.program.clear();
         },
         false, Then::Stop, "its record, from an older Tarnwick, does not say which directory and program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.Path() / "tarnwick.run");
        ForgetServerWords();
        // A server an earlier Tarnwick started and recorded.
        platform::ProcessRecord earlier;
        std::string error;
        ASSERT_TRUE(platform::SpawnProcess(Server(), "/gamename old", dir.Path().string(), earlier, error)) << error;
        ASSERT_FALSE(ServerWords().empty());
        ForgetServerWords();
        RunEntry entry{earlier.pid, earlier.group,   earlier.startTime, earlier.executable,
                       {},          earlier.session, earlier.boot,      platform::CurrentDirectoryIdentity(),
                       Server()};
        c.spoil(entry);
        ASSERT_TRUE(WriteRunEntry(dir.Path("tarnwick.run"), "SESSION1", entry));

        CSessionSettings relaunched{1, era1, era2};
        Session session{era1, era2};
        TestView view;
        view.typedName = "alpha";
        relaunched.SetAppName("tarnwick");
        WriteFile(dir.Path() / "tarnwick.ini", "[SESSION1]\nAPP_FILENAME=" + Server() + "\nAUTO_RESTART=1\n");
        session.Bind(&relaunched);
        session.SetView(&view);
        Supervisor relaunchedSupervisor{session, session2};
        relaunchedSupervisor.AdoptRecordedServers();

        EXPECT_EQ(relaunched.GetProcess().adopted, c.adopted);
        EXPECT_EQ(session.GetState(), c.adopted ? SessionState::Running : SessionState::Stopped);
        const std::string& left = relaunched.GetStatus().leftRunning;
        if (c.leftRunning.empty()) {
            EXPECT_EQ(left, "");
        } else {
            EXPECT_TRUE(probe::Runs(earlier.pid)) << "left running";
            EXPECT_EQ(left.rfind("process " + std::to_string(earlier.pid) + " named in " + relaunched.GetRunPath() +
                                     " was left running, not taken over: " + c.leftRunning,
                                 0),
                      0u)
                << left;
        }
        if (!c.adopted) {
            EXPECT_FALSE(ReadRunEntry(relaunched.GetRunPath(), "SESSION1").has_value()) << "dropped";
            relaunchedSupervisor.Tick();
            EXPECT_NE(relaunched.GetProcess().pid, earlier.pid) << "a server of its own";
            StopAndWait(session);
            // (Being this test's child, the earlier server may have gone with that Stop as a stray of ours.)
            if (probe::Runs(earlier.pid))
                platform::TerminateProcessTree(earlier);
        } else {
            EXPECT_EQ(relaunched.GetStatus().pid, earlier.pid);
            relaunchedSupervisor.Tick();
            EXPECT_EQ(relaunched.GetProcess().pid, earlier.pid) << "no second copy";
            EXPECT_TRUE(view.results.empty());
            if (c.then == Then::Stop) {
                StopAndWait(session);
                EXPECT_EQ(session.GetState(), SessionState::Stopped);
                EXPECT_FALSE(relaunched.HasProcess());
                EXPECT_FALSE(ReadRunEntry(relaunched.GetRunPath(), "SESSION1").has_value());
            } else {
                ASSERT_TRUE(probe::KillFromOutside(earlier.pid));
                relaunchedSupervisor.Tick();
                ASSERT_TRUE(relaunched.GetStatus().lastEnd.has_value());
                EXPECT_EQ(relaunched.GetStatus().lastEnd->status, probe::KilledFromOutsideAsAdopterSees());
                EXPECT_FALSE(relaunched.GetStatus().lastEnd->byStop);
                EXPECT_EQ(relaunched.GetStatus().restartCount, 1);
                EXPECT_FALSE(ServerWords().empty()) << "restarted";
                StopAndWait(session);
            }
        }
        EXPECT_FALSE(probe::Runs(earlier.pid));
        // It was this test's child all along: reaped here, as an earlier Tarnwick's server would be by init.
        probe::Reap(earlier.pid);
    }
}

// A server that keeps ending soon after its start: the first two quick ends are restarted at the next tick,
// each later one only once its doubling delay is over. The session's clock is the test's, so no time passes.
TEST_F(SessionTest, QuickEndsInARowDelayTheRestartUntilALongRunOrTheOperator) {
    using namespace std::chrono_literals;
    Bind("[SESSION1]\nAPP_FILENAME=" + Server() + "\nAUTO_RESTART=1\n");
    view1.typedName = "a";
    auto now = std::chrono::steady_clock::now();
    session1.SetClock([&] { return now; });
    const ServerStatus& status = record1.GetStatus();
    supervisor.Tick();
    ASSERT_EQ(status.state, ServerState::Running);

    // Ends the server after `run`, then ticks until it is running again; the wait it was given.
    auto endAndRestart = [&](std::chrono::seconds run) {
        now += run;
        EXPECT_TRUE(EndServer(record1));
        supervisor.Tick();
        const std::chrono::seconds delay = status.restartWait.delay;
        if (delay > 0s) {
            EXPECT_EQ(session1.GetState(), SessionState::Stopped);
            EXPECT_EQ(supervisor.NextRestartDue(), now + delay);
            now += delay - 1ms;
            supervisor.Tick();
            supervisor.StartDue();
            EXPECT_EQ(status.state, ServerState::Stopped) << "started before its delay was over";
            now += 1ms;
            supervisor.StartDue();
        }
        EXPECT_EQ(status.state, ServerState::Running);
        EXPECT_FALSE(supervisor.NextRestartDue());
        return delay;
    };
    std::vector<std::chrono::seconds> delays;
    for (int i = 0; i < 9; ++i)
        delays.push_back(endAndRestart(1s));
    EXPECT_EQ(delays, (std::vector<std::chrono::seconds>{0s, 0s, 10s, 20s, 40s, 80s, 160s, 300s, 300s}));
    EXPECT_EQ(status.restartWait.quickEnds, 9);
    EXPECT_EQ(status.restartCount, 9);

    // A run of a minute is no quick end: the count begins anew.
    EXPECT_EQ(endAndRestart(60s), 0s);
    EXPECT_EQ(status.restartWait.quickEnds, 0);
    for (int i = 0; i < 2; ++i)
        endAndRestart(59s);

    // Waiting for its delay, the session starts at once when the operator says so, and counts from nothing.
    now += 1s;
    ASSERT_TRUE(EndServer(record1));
    supervisor.Tick();
    ASSERT_TRUE(supervisor.NextRestartDue());
    EXPECT_EQ(StatusIconFor(status), StatusIcon::Error);
    ASSERT_EQ(session1.Start().outcome, StartOutcome::Started);
    EXPECT_EQ(status.restartWait.quickEnds, 0);
    EXPECT_FALSE(supervisor.NextRestartDue());

    // Stop clears the count; the next Start and three quick ends bring the first delay again.
    for (int i = 0; i < 2; ++i)
        endAndRestart(1s);
    StopAndWait(session1);
    EXPECT_EQ(status.restartWait.quickEnds, 0);
    EXPECT_EQ(StatusIconFor(status), StatusIcon::Stopped);
    session1.SetAutoRestart(true);
    ASSERT_EQ(session1.Start().outcome, StartOutcome::Started);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(endAndRestart(1s), 0s);
    EXPECT_EQ(endAndRestart(1s), 10s);

    // Automatic restart turned off while a delay runs: nothing is announced, nothing started.
    now += 1s;
    ASSERT_TRUE(EndServer(record1));
    supervisor.Tick();
    ASSERT_TRUE(status.restartWait.due);
    session1.SetAutoRestart(false);
    EXPECT_FALSE(status.restartWait.due);
    now += 1h;
    supervisor.Tick();
    EXPECT_EQ(status.state, ServerState::Stopped);
}
