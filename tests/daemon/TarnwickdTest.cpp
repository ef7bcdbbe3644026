// tarnwickd as a host runs it: a real process in a scratch directory, supervising the stand-in server.

#include "support/ChildProcessProbe.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::string kServer = TARNWICK_STANDIN_SERVER;
const std::string kSwitches = "/win /norender /autonet dedicated /resolution 320 240 /nosound";

// tarnwickd started with `args` in `dir`, its standard output and error each going to a file there, and its
// standard input from the file `input` when one is named.
class Tarnwickd final {
public:
    Tarnwickd(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& input = "")
        : m_out(dir.Path("tarnwickd.out")), m_err(dir.Path("tarnwickd.err")) {
        std::vector<std::string> words{TARNWICKD_BINARY};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
        if (!input.empty())
            posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // As a service manager starts it: no signal ignored that a test of ours may ignore meanwhile.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0)
            m_pid = pid;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Tarnwickd() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Tarnwickd(const Tarnwickd&) = delete;
    Tarnwickd& operator=(const Tarnwickd&) = delete;

    pid_t Pid() const { return m_pid; }
    std::string Out() const { return ReadFile(m_out); }
    std::string Log() const { return ReadFile(m_err); }
    void Signal(int signal) const { ::kill(m_pid, signal); }

    // How often `text` stands in the event log.
    int Count(const std::string& text) const {
        const std::string log = Log();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++n;
        return n;
    }
    bool WaitFor(const std::string& text, int times = 1) const {
        return probe::WaitUntil([&] { return Count(text) >= times; }, std::chrono::seconds(30));
    }

    // The exit code, or -1 when it did not end within the deadline (or ended by a signal).
    int WaitForExit() {
        int status = 0;
        if (!probe::WaitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, std::chrono::seconds(30)))
            return -1;
        m_status = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// The process ids the log names in its start lines for `session`.
std::vector<long> StartedPids(const std::string& log, const std::string& session) {
    std::vector<long> pids;
    const std::regex started(session + R"(: started, process (\d+): )");
    for (std::sregex_iterator it(log.begin(), log.end(), started), end; it != end; ++it)
        pids.push_back(std::stol((*it)[1]));
    return pids;
}

bool Gone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && ::kill(-static_cast<pid_t>(pid), 0) != 0;
}

std::string Section(int index, const std::string& name, int autoRestart, const std::string& file) {
    return "[SESSION" + std::to_string(index) + "]\r\nSESSION_NAME=" + name +
           "\r\nAUTO_RESTART=" + std::to_string(autoRestart) + "\r\nAPP_FILENAME=" + file +
           "\r\nAPP_COMMAND_LINE_BASIC=" + kSwitches + "\r\n";
}

// The stand-in server with settings of its own: `env` is put before it.
std::string ServerScript(const std::string& path, const std::string& env) {
    WriteFile(path, "#!/bin/sh\n" + env + " exec " + kServer + " \"$@\"\n", std::filesystem::perms::owner_all);
    return path;
}
// One that exits with code 3 after 100 ms.
std::string QuitterScript(const ScratchDir& dir) {
    return ServerScript(dir.Path("quitter.sh"), "SKIRMORA_EXIT_AFTER_MS=100:3");
}

// A process started by the test (in a session and group of its own when asked), killed and reaped at the end.
class Child final {
public:
    explicit Child(const std::vector<std::string>& words, bool ownSession = false) {
        std::vector<std::string> copy = words;
        std::vector<char*> argv;
        for (std::string& w : copy)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        if (ownSession)
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ) == 0)
            m_pid = pid;
        posix_spawnattr_destroy(&attr);
    }
    ~Child() { End(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    long Pid() const { return m_pid; }
    void End() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// A tarnwick.run section for session 1 as a supervisor in `dir` records a server of `program`: naming `pid`,
// with the given group.
std::string RunRecord(long pid, long group, const std::string& dir, const std::string& program) {
    const auto stat = probe::ReadProcStat(pid);
    struct stat st {};
    if (!stat || ::stat(dir.c_str(), &st) != 0)
        return {};
    const std::vector<std::string> boot = probe::ReadLines("/proc/sys/kernel/random/boot_id");
    return "[SESSION1]\nPID=" + std::to_string(pid) + "\nGROUP=" + std::to_string(group) +
           "\nSTART_TIME=" + std::to_string(stat->startTime) + "\nEXECUTABLE=\"" +
           std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string() +
           "\"\nSTARTED=0\nSESSION=" + std::to_string(stat->session) + "\nBOOT=" + (boot.empty() ? "" : boot.front()) +
           "\nDIR=" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "\nPROGRAM=\"" + program + "\"\n";
}

class TarnwickdTest : public ::testing::Test {
protected:
    probe::ScopedEnv noJournal{"JOURNAL_STREAM", ""};
    ScratchDir dir;
};

} // namespace

TEST_F(TarnwickdTest, StartsOnlyAutomaticSessionsRestartsWhatEndsAndNeverWrites) {
    const std::string game = dir.Path("game");
    std::filesystem::create_directory(game);
    const std::string ini = Section(1, "alpha", 1, QuitterScript(dir)) + Section(2, "beta", 0, kServer) +
                            "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n";
    WriteFile(game + "/tarnwick.ini", ini);
    Tarnwickd daemon(dir, {"-C", "game"});
    ASSERT_GT(daemon.Pid(), 0);

    ASSERT_TRUE(daemon.WaitFor("session 1 (alpha): started", 2)) << daemon.Log();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
    const std::string log = daemon.Log();

    // Every line is stamped; the end of the first run is logged once, with why, before the restart.
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d [^\n]*\n)");
    const std::regex anyLine(R"([^\n]*\n)");
    for (std::sregex_iterator it(log.begin(), log.end(), anyLine), end; it != end; ++it)
        EXPECT_TRUE(std::regex_match(it->str(), line)) << it->str();
    const std::string ended = "session 1 (alpha): ended after 0.";
    const auto firstEnd = log.find(ended);
    ASSERT_NE(firstEnd, std::string::npos) << log;
    EXPECT_NE(log.find(", exit code 3: Skirmora dedicated server: session \"alpha\"", firstEnd), std::string::npos);
    EXPECT_LT(firstEnd, log.find("session 1 (alpha): started", log.find("session 1 (alpha): started") + 1));
    EXPECT_EQ(daemon.Count("session 2 (beta): automatic restart is off (AUTO_RESTART=0): left alone"), 1) << log;
    EXPECT_EQ(daemon.Count("session 2 (beta): started"), 0);
    EXPECT_TRUE(std::filesystem::exists(game + "/tarnwick-session1.log"));
    EXPECT_FALSE(std::filesystem::exists(game + "/tarnwick-session2.log"));
    EXPECT_EQ(ReadFile(game + "/tarnwick.ini"), ini);
    EXPECT_EQ(daemon.Count("shutting down"), 1);
    for (long pid : StartedPids(log, "session 1 \\(alpha\\)"))
        EXPECT_TRUE(Gone(pid)) << pid;

    // The server's log tells each end too: on a line of its own, how and after how long.
    const std::string serverLog = ReadFile(game + "/tarnwick-session1.log");
    EXPECT_TRUE(std::regex_search(serverLog, std::regex(R"(\n\[tarnwick\] \S+ end: exit code 3 after 0\.\d s\n)")))
        << serverLog;
    EXPECT_TRUE(std::regex_search(serverLog, std::regex(R"(\n\[tarnwick\] \S+ end: stopped after [^\n]+\n$)")))
        << serverLog;
}

TEST_F(TarnwickdTest, FailureLoggedOnceReloadAppliesAtNextStartSigtermEndsAll) {
    const std::string quitter = QuitterScript(dir);
    auto writeIni = [&](const std::string& file1, const std::string& name2, const std::string& name1 = "alpha") {
        WriteFile(dir.Path("tarnwick.ini"),
                  Section(1, name1, 1, file1) + Section(2, name2, 1, quitter) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    };
    writeIni(dir.Path("missing.exe"), "beta");
    Tarnwickd daemon(dir, {});

    // Session 2's server ends at every tick, so its starts count the ticks.
    ASSERT_TRUE(daemon.WaitFor("session 2 (beta): started", 3)) << daemon.Log();
    EXPECT_EQ(daemon.Count("session 1 (alpha): could not start: Can not open file: " + dir.Path("missing.exe") + "."),
              1)
        << daemon.Log();

    // Session 1's server gets a child of its own, and both ignore SIGTERM.
    writeIni(ServerScript(dir.Path("forker.sh"), "SKIRMORA_FORK_CHILD=1"), "gamma");
    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitFor("reloaded tarnwick.ini"));
    ASSERT_TRUE(daemon.WaitFor("session 1 (alpha): started"));
    ASSERT_TRUE(daemon.WaitFor("session 2 (gamma): started")) << daemon.Log();
    EXPECT_TRUE(daemon.WaitFor("/gamename gamma"));

    // A second reload leaves the running server alone, under the name it was started with.
    const std::vector<long> alpha = StartedPids(daemon.Log(), "session 1 \\(alpha\\)");
    ASSERT_EQ(alpha.size(), 1u);
    writeIni(dir.Path("forker.sh"), "gamma", "omega");
    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitFor("reloaded tarnwick.ini", 2));
    ASSERT_TRUE(daemon.WaitFor("session 2 (gamma): started", daemon.Count("session 2 (gamma): started") + 1));
    EXPECT_EQ(daemon.Count("session 1 (alpha): started"), 1);
    EXPECT_TRUE(probe::IsAlive(alpha.front()));
    std::vector<long> children = probe::ChildrenOf(alpha.front());

    daemon.Signal(SIGTERM);
    daemon.Signal(SIGTERM); // a second one during the shutdown changes nothing
    EXPECT_EQ(daemon.WaitForExit(), 0) << daemon.Log();
    const std::string log = daemon.Log();
    EXPECT_EQ(daemon.Count("shutting down"), 1);
    EXPECT_NE(log.find("session 1 (alpha): stopped after "), std::string::npos) << log;
    EXPECT_EQ(daemon.Count("session 1 (omega)"), 0) << log;
    EXPECT_EQ(daemon.Count("reloaded tarnwick.ini; running servers keep their settings until their next start"), 2);
    for (const char* session : {"session 1 \\(alpha\\)", "session 2 \\(beta\\)", "session 2 \\(gamma\\)"}) {
        for (long pid : StartedPids(log, session))
            EXPECT_TRUE(probe::WaitUntil([pid] { return Gone(pid); })) << pid;
    }
    for (long child : children)
        EXPECT_TRUE(probe::WaitUntil([child] { return Gone(child); })) << child;
}

// A reload follows the new check time, and one that cannot read the file keeps the settings in use: an unattended
// host goes on restarting. What the file names that Tarnwick does not read is said at each reading.
TEST_F(TarnwickdTest, ReloadFollowsTheCheckTimeAndKeepsWhatItCannotRead) {
    const std::string quitter = QuitterScript(dir);
    const std::string typos = "AUTORESTART=1\r\nMAX_PLAYERS=ten\r\n";
    auto ini = [&](const std::string& name, int checkTime) {
        return Section(1, name, 1, quitter) + typos + "[SYSTEM]\r\nAPP_CHECK_TIME=" + std::to_string(checkTime) +
               "\r\n[SESION2]\r\nLAN=1\r\n";
    };
    WriteFile(dir.Path("tarnwick.ini"), ini("al pha", 3600));
    Tarnwickd daemon(dir, {});
    ASSERT_TRUE(daemon.WaitFor("session 1 (alpha): ended after ")) << daemon.Log();
    EXPECT_EQ(daemon.Count("tarnwick.ini line 6: AUTORESTART in [SESSION1] is no setting Tarnwick knows"), 1)
        << daemon.Log();
    EXPECT_EQ(daemon.Count("tarnwick.ini line 7: MAX_PLAYERS=ten in [SESSION1] is not a number; it reads as 0"), 1);
    EXPECT_EQ(daemon.Count("tarnwick.ini line 10: [SESION2] is no section Tarnwick knows"), 1);

    WriteFile(dir.Path("tarnwick.ini"), ini("omega", 1));
    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitFor("session 1 (omega): started", 2)) << daemon.Log();
    EXPECT_EQ(daemon.Count("checking every 1.0 s"), 1);
    EXPECT_EQ(daemon.Count("AUTORESTART in [SESSION1] is no setting"), 2);

    // Grown past what Tarnwick reads, then gone: each time said why, and the server is restarted as before.
    WriteFile(dir.Path("tarnwick.ini"), ini("omega", 1) + ";" + std::string(std::size_t{5} << 20, 'x') + "\r\n");
    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitFor("cannot reload tarnwick.ini: it is larger than 4 MiB")) << daemon.Log();
    ASSERT_TRUE(daemon.WaitFor("session 1 (omega): started", daemon.Count("session 1 (omega): started") + 1));
    std::filesystem::remove(dir.Path("tarnwick.ini"));
    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitFor("cannot reload tarnwick.ini: it is not in " + dir.Path().string())) << daemon.Log();
    ASSERT_TRUE(daemon.WaitFor("session 1 (omega): started", daemon.Count("session 1 (omega): started") + 1));
    EXPECT_EQ(daemon.Count("session 1 (omega): automatic restart is off"), 0) << daemon.Log();
    EXPECT_EQ(daemon.Count("reloaded"), 1);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
}

// A directory without settings is said to be one, not two sessions left alone.
TEST_F(TarnwickdTest, DirectoryWithoutSettingsIsSaidSo) {
    Tarnwickd daemon(dir, {});
    ASSERT_TRUE(daemon.WaitFor("no tarnwick.ini in " + dir.Path().string() + ": nothing to supervise")) << daemon.Log();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
    EXPECT_EQ(daemon.Count("left alone"), 0) << daemon.Log();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("tarnwick.ini")));
}

// A second supervisor in the same directory names the first and leaves everything alone.
TEST_F(TarnwickdTest, HeldLockIsAClearError) {
    const std::string ini = Section(1, "alpha", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n";
    WriteFile(dir.Path("tarnwick.ini"), ini);
    Tarnwickd first(dir, {});
    ASSERT_TRUE(first.WaitFor("session 1 (alpha): started"));
    {
        ScratchDir other; // its own output files, same working directory
        Tarnwickd second(other, {"-C", dir.Path()});
        EXPECT_EQ(second.WaitForExit(), 1);
        EXPECT_EQ(second.Log(), "tarnwickd: Tarnwick is already running in this directory (process " +
                                    std::to_string(first.Pid()) + ").\n");
    }
    EXPECT_EQ(first.Count("started"), 1);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(), 0);
}

// A supervisor killed outright leaves its server running and recorded in tarnwick.run. The next one takes it over
// (one server, not two), learns nothing of how it ends but restarts it as usual, and ends what runs when it ends.
// The server is started through a script that runs it in its own place, so it runs another program than the one
// started: it is the same process all the same.
TEST_F(TarnwickdTest, ServerOfAKilledSupervisorIsTakenOverNotDuplicated) {
    // Session 2's server ends at once, so its starts count the ticks.
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, ServerScript(dir.Path("server.sh"), "")) +
                                            Section(2, "beta", 1, QuitterScript(dir)) +
                                            "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    long server = 0;
    {
        Tarnwickd first(dir, {});
        ASSERT_TRUE(first.WaitFor("session 1 (alpha): started")) << first.Log();
        server = StartedPids(first.Log(), "session 1 \\(alpha\\)").front();
        first.Signal(SIGKILL);
        EXPECT_EQ(first.WaitForExit(), -1);
    }
    ASSERT_TRUE(probe::IsAlive(server));
    EXPECT_NE(ReadFile(dir.Path("tarnwick.run")).find("PID=" + std::to_string(server)), std::string::npos);

    Tarnwickd second(dir, {});
    ASSERT_TRUE(second.WaitFor("session 1 (alpha): took over process " + std::to_string(server))) << second.Log();
    ASSERT_TRUE(second.WaitFor("session 2 (beta): started", 3)) << second.Log();
    EXPECT_EQ(second.Count("session 1 (alpha): started"), 0) << "a second copy";
    EXPECT_TRUE(probe::IsAlive(server));

    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGKILL), 0);
    ASSERT_TRUE(second.WaitFor("session 1 (alpha): started")) << second.Log();
    EXPECT_EQ(second.Count("session 1 (alpha): ended after "), 1);
    EXPECT_NE(second.Log().find("exit status unknown"), std::string::npos) << second.Log();
    const long restarted = StartedPids(second.Log(), "session 1 \\(alpha\\)").front();

    second.Signal(SIGTERM);
    EXPECT_EQ(second.WaitForExit(), 0) << second.Log();
    EXPECT_TRUE(probe::WaitUntil([restarted] { return Gone(restarted); }));
    EXPECT_EQ(ReadFile(dir.Path("tarnwick.run")), "") << "nothing left running";
}

// A record naming a group its process is not in (hand-made, or mixed up) is not taken over: were it, that group
// would be killed when the process ends.
TEST_F(TarnwickdTest, RecordNamingAGroupItsProcessIsNotInIsNotTakenOver) {
    Child victim({"sleep", "1000"}, true);
    Child recorded({"sleep", "2000"});
    ASSERT_TRUE(probe::WaitUntil([&] {
        const auto stat = probe::ReadProcStat(victim.Pid());
        return stat && stat->session == victim.Pid();
    }));
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, kServer) + Section(2, "beta", 1, QuitterScript(dir)) +
                                            "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    WriteFile(dir.Path("tarnwick.run"), RunRecord(recorded.Pid(), victim.Pid(), dir.Path(), kServer));
    Tarnwickd daemon(dir, {});
    ASSERT_TRUE(daemon.WaitFor("supervising")) << daemon.Log();

    const long recordedPid = recorded.Pid();
    recorded.End();
    // Two starts of session 2 later, a whole tick has looked at session 1 since.
    ASSERT_TRUE(daemon.WaitFor("session 2 (beta): started", daemon.Count("session 2 (beta): started") + 2))
        << daemon.Log();
    EXPECT_TRUE(probe::IsAlive(victim.Pid())) << daemon.Log();
    EXPECT_EQ(daemon.Count("session 1 (alpha): process " + std::to_string(recordedPid) + " named in "), 1)
        << daemon.Log();
    EXPECT_EQ(daemon.Count("tarnwick.run was left running, not taken over: it does not lead the process group "
                           "recorded for it"),
              1);
    EXPECT_EQ(daemon.Count("session 1 (alpha): started"), 1) << "a server of its own";
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
    EXPECT_TRUE(probe::IsAlive(victim.Pid()));
}

// A taken-over server is no child of ours: the moment it ends, its id is free, and may lead another group by the
// next look. Nothing is signalled by its numbers then. Reproduced in a process-id namespace of its own, where the
// id can be handed out again on purpose.
TEST_F(TarnwickdTest, IdOfAnEndedTakenOverServerUsedAgainIsNotSignalled) {
    if (std::system("unshare -Urpf --mount-proc true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no process-id namespaces here";
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    // Arguments: tarnwickd, the program to record, the directory. Prints the state of the process that got the
    // server's id; exits non-zero where the test could not be set up.
    WriteFile(dir.Path("reuse.sh"), R"sh(
cd "$3" || exit 9
field() { sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f"$2"; }
waitfor() {
    n=0
    until grep -q "$1" tarnwickd.err; do n=$((n + 1)); [ $n -gt 3000 ] && return 1; sleep 0.01; done
}
setsid sleep 1000 &
server=$!
until [ "$(field $server 4)" = "$server" ]; do :; done
printf '[SESSION1]\nPID=%s\nGROUP=%s\nSTART_TIME=%s\nEXECUTABLE="%s"\nSTARTED=0\nSESSION=%s\nBOOT=%s\nDIR=%s\nPROGRAM="%s"\n' \
    $server $server "$(field $server 20)" "$(readlink /proc/$server/exe)" $server \
    "$(cat /proc/sys/kernel/random/boot_id)" "$(stat -c %d:%i .)" "$2" > tarnwick.run
"$1" 2> tarnwickd.err &
daemon=$!
waitfor "took over process $server" || exit 10
#While the supervisor cannot look, the server ends and its id goes to a new group's leader.
kill -STOP $daemon
kill $server
wait $server
echo $((server - 1)) > /proc/sys/kernel/ns_last_pid
setsid sleep 1000 &
other=$!
[ "$other" = "$server" ] || exit 11
until [ "$(field $other 4)" = "$other" ]; do :; done
kill -CONT $daemon
waitfor "session 1 (alpha): started" || exit 12
if [ -e /proc/$other ]; then echo "other process: $(field $other 1)"; else echo "other process: gone"; fi
kill -TERM $daemon
wait $daemon
)sh");
    const std::string command = "unshare -Urpf --mount-proc sh '" + dir.Path("reuse.sh") + "' '" +
                                std::string(TARNWICKD_BINARY) + "' '" + kServer + "' '" + dir.Path().string() + "'";
    FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, run) != nullptr)
        out += buffer;
    const int status = ::pclose(run);
    const std::string log = ReadFile(dir.Path("tarnwickd.err"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out << log;
    EXPECT_EQ(out, "other process: S\n") << log;
    EXPECT_NE(log.find("session 1 (alpha): ended after "), std::string::npos) << log;
}

// A copy of a live directory (cp -a, another session name) is another directory: its supervisor leaves the
// original's server to the original's, says so, and starts its own.
TEST_F(TarnwickdTest, CopiedDirectoryDoesNotTakeOverTheOriginalsServer) {
    const std::string original = dir.Path("original");
    const std::string copy = dir.Path("copy");
    std::filesystem::create_directory(original);
    WriteFile(original + "/tarnwick.ini", Section(1, "alpha", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    Tarnwickd first(dir, {"-C", original});
    ASSERT_TRUE(first.WaitFor("session 1 (alpha): started")) << first.Log();
    const long server = StartedPids(first.Log(), "session 1 \\(alpha\\)").front();
    ASSERT_NE(ReadFile(original + "/tarnwick.run").find("PID=" + std::to_string(server)), std::string::npos);

    // Its files; the live control channel is a socket, which a copy cannot take over either.
    std::filesystem::create_directory(copy);
    for (const auto& entry : std::filesystem::directory_iterator(original)) {
        if (entry.is_regular_file())
            std::filesystem::copy(entry.path(), std::filesystem::path(copy) / entry.path().filename());
    }
    WriteFile(copy + "/tarnwick.ini", Section(1, "gamma", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    {
        ScratchDir other; // its own output files
        Tarnwickd second(other, {"-C", copy});
        ASSERT_TRUE(second.WaitFor("session 1 (gamma): started")) << second.Log();
        EXPECT_EQ(second.Count("took over"), 0);
        EXPECT_EQ(second.Count("session 1 (gamma): process " + std::to_string(server) + " named in "), 1)
            << second.Log();
        EXPECT_EQ(second.Count("was left running, not taken over: it was recorded for another directory"), 1);
        second.Signal(SIGTERM);
        EXPECT_EQ(second.WaitForExit(), 0);
    }
    EXPECT_TRUE(probe::IsAlive(server)) << "the original's server";
    EXPECT_EQ(first.Count("session 1 (alpha): ended"), 0) << first.Log();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(), 0);
    EXPECT_TRUE(probe::WaitUntil([server] { return Gone(server); }));
}

// A server the run file cannot name is one a restarted supervisor would start a second time: that is said when it
// starts, and the server is recorded once the file can be written, so the next supervisor takes it over.
TEST_F(TarnwickdTest, ServerTheRunFileCannotNameIsSaidSoAndRecordedOnceItCan) {
    std::filesystem::create_directory(dir.Path("tarnwick.run")); // no file can be written there, not even by root
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    long server = 0;
    {
        Tarnwickd first(dir, {});
        ASSERT_TRUE(first.WaitFor("session 1 (alpha): started")) << first.Log();
        server = StartedPids(first.Log(), "session 1 \\(alpha\\)").front();
        EXPECT_EQ(first.Count("session 1 (alpha): process " + std::to_string(server) + " not recorded in " +
                              dir.Path("tarnwick.run") +
                              " (it cannot be written): a supervisor started after this "
                              "one would start a second copy beside it"),
                  1)
            << first.Log();

        std::filesystem::remove(dir.Path("tarnwick.run"));
        ASSERT_TRUE(probe::WaitUntil([&] {
            return ReadFile(dir.Path("tarnwick.run")).find("PID=" + std::to_string(server)) != std::string::npos;
        }));
        first.Signal(SIGKILL);
        EXPECT_EQ(first.WaitForExit(), -1);
    }
    Tarnwickd second(dir, {});
    EXPECT_TRUE(second.WaitFor("session 1 (alpha): took over process " + std::to_string(server))) << second.Log();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_EQ(second.Count("session 1 (alpha): started"), 0) << second.Log();
    EXPECT_TRUE(probe::WaitUntil([server] { return Gone(server); }));
}

// A FIFO where a server's log belongs would hold any open for a writer until a reader came: that session is
// refused at once, saying why, and the supervisor goes on with the other one and still ends when told.
TEST_F(TarnwickdTest, FifoAtALogPathIsRefusedAndTheOtherSessionRuns) {
    WriteFile(dir.Path("tarnwick.ini"),
              Section(1, "alpha", 1, kServer) + Section(2, "beta", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    const std::string fifo = dir.Path("tarnwick-session1.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Tarnwickd daemon(dir, {});
    ASSERT_TRUE(daemon.WaitFor("session 2 (beta): started")) << daemon.Log();
    ASSERT_TRUE(daemon.WaitFor("session 1 (alpha): could not start: ")) << daemon.Log();
    EXPECT_EQ(daemon.Count("The file \"" + fifo + "\" is not a regular file."), 1) << daemon.Log();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0) << daemon.Log();
    EXPECT_EQ(daemon.Count("session 1 (alpha): started"), 0);
}

// A file-size limit below a log's size makes our writes there fail, not end the supervisor: it goes on
// starting the server (which the limit ends in turn) and ends when told.
TEST_F(TarnwickdTest, FileSizeLimitBelowALogIsARefusedWrite) {
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    WriteFile(dir.Path("tarnwick-session1.log"), std::string(8000, 'x') + "\n");
    std::optional<Tarnwickd> daemon;
    {
        const ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        daemon.emplace(dir, std::vector<std::string>{});
    }
    ASSERT_TRUE(daemon->WaitFor("session 1 (alpha): started", 2)) << daemon->Log();
    daemon->Signal(SIGTERM);
    EXPECT_EQ(daemon->WaitForExit(), 0) << daemon->Log();
    EXPECT_EQ(std::filesystem::file_size(dir.Path("tarnwick-session1.log")), 8001u);
}

// A password file others may read is not used, and the session it guards is not started public: the log says
// once which file and why, never what it holds. Mended, the file is read again and the session starts.
TEST_F(TarnwickdTest, SessionWhosePasswordFileIsRefusedWaitsUntilItIsMended) {
    const std::string alpha = ServerScript(dir.Path("alpha.sh"), "SKIRMORA_ARGS_FILE=" + dir.Path("args.txt"));
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, alpha) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    WriteFile(dir.Path("tarnwick.secret"), "[SESSION1]\nPASSWORD=leaked\n");
    ::chmod(dir.Path("tarnwick.secret").c_str(), 0644);
    Tarnwickd daemon(dir, {});
    ASSERT_TRUE(daemon.WaitFor("session 1 (alpha): could not start: ")) << daemon.Log();
    EXPECT_EQ(daemon.Count("tarnwick.secret\" may be read or changed by other users (permissions 0644), so it is not "
                           "used. Allow its owner alone to use it (chmod 600). The session is not started without its "
                           "password."),
              1)
        << daemon.Log();

    // Mended, it is read again at the next tick, which starts the session; the refusal was said once.
    ::chmod(dir.Path("tarnwick.secret").c_str(), 0600);
    ASSERT_TRUE(daemon.WaitFor("session 1 (alpha): started")) << daemon.Log();
    const std::vector<std::string> words = probe::WaitForArgsFile(dir.Path("args.txt"));
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
    EXPECT_EQ(daemon.Count("session 1 (alpha): could not start: "), 1);
    EXPECT_EQ(daemon.Log().find("leaked"), std::string::npos);
    EXPECT_EQ(std::count(words.begin(), words.end(), "leaked"), 1);
}

TEST_F(TarnwickdTest, CommandLine) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, "Usage: tarnwickd [-C DIR]", ""},
        {{"/?"}, 0, "Usage: tarnwickd [-C DIR]", ""},
        {{"--version"}, 0, "tarnwickd ", ""},
        {{"--bogus"}, 2, "", "tarnwickd: unknown option '--bogus'\nTry 'tarnwickd --help' for more information.\n"},
        {{"-C", dir.Path("nowhere")}, 1, "", "tarnwickd: cannot work in " + dir.Path("nowhere")},
    };
    for (const auto& c : cases) {
        Tarnwickd run(dir, c.args);
        EXPECT_EQ(run.WaitForExit(), c.exitCode) << c.args.front();
        EXPECT_EQ(run.Out().rfind(c.out, 0), 0u) << run.Out();
        EXPECT_EQ(run.Log().rfind(c.err, 0), 0u) << run.Log();
    }
    // The help speaks of this system's signals and points to the manual pages.
    Tarnwickd help(dir, {"--help"});
    ASSERT_EQ(help.WaitForExit(), 0);
    for (const char* text : {"SIGHUP re-reads tarnwick.ini", "SIGTERM", "--set-password N", "tarnwickd(8)"})
        EXPECT_NE(help.Out().find(text), std::string::npos) << text;
    EXPECT_EQ(help.Out().find("Ctrl+Break"), std::string::npos);
}

// --set-password as a host without a display uses it: the password from standard input, into tarnwick.secret for
// that session alone, readable by its owner alone, and taken by the next supervisor onto the server's command line.
TEST_F(TarnwickdTest, SetPasswordWritesTheSecretFileTheSupervisorUses) {
    const std::string input = dir.Path("input.txt");
    const std::string secret = dir.Path("tarnwick.secret");
    const struct {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string err;
        std::string secret; // the file afterwards
    } steps[] = {
        {{"--set-password", "2"}, "other\n", 0, "", "[SESSION2]\nPASSWORD=other\n"},
        {{"--set-password=1"}, "s3cret\r\n", 0, "", "[SESSION1]\nPASSWORD=s3cret\n[SESSION2]\nPASSWORD=other\n"},
        // Refused: nothing changes.
        {{"--set-password", "2"}, "two words\n", 1, "tarnwickd: a password cannot hold blanks", ""},
        {{"--set-password", "2"}, "", 1, "tarnwickd: no password was given", ""},
        {{"--set-password", "3"}, "x\n", 2, "tarnwickd: option '--set-password' needs a session, 1 or 2", ""},
        {{"--set-password"}, "x\n", 2, "tarnwickd: option '--set-password' needs a session, 1 or 2", ""},
        // An empty line removes that session's password, as an emptied box does.
        {{"--set-password", "2", "-C", dir.Path()}, "\n", 0, "", "[SESSION1]\nPASSWORD=s3cret\n"},
    };
    std::string expected;
    for (const auto& step : steps) {
        WriteFile(input, step.input);
        Tarnwickd run(dir, step.args, input);
        EXPECT_EQ(run.WaitForExit(), step.exitCode) << step.input;
        EXPECT_EQ(run.Log().rfind(step.err, 0), 0u) << run.Log();
        if (!step.secret.empty())
            expected = step.secret;
        EXPECT_EQ(ReadFile(secret), expected) << step.input;
        struct stat st {};
        ASSERT_EQ(::stat(secret.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(run.Out().find("s3cret"), std::string::npos);
    }

    probe::ScopedEnv argsFile{"SKIRMORA_ARGS_FILE", dir.Path("args.txt")};
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, kServer) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    Tarnwickd daemon(dir, {});
    const std::vector<std::string> words = probe::WaitForArgsFile(dir.Path("args.txt"));
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);
    const auto at = std::find(words.begin(), words.end(), "/password");
    ASSERT_NE(at, words.end()) << daemon.Log();
    ASSERT_NE(at + 1, words.end());
    EXPECT_EQ(*(at + 1), "s3cret");

    // A file others may read is not used; setting the password again replaces it with a private one, as typing
    // it again in the window does.
    ::chmod(secret.c_str(), 0644);
    WriteFile(input, "new\n");
    Tarnwickd replaced(dir, {"--set-password", "1"}, input);
    EXPECT_EQ(replaced.WaitForExit(), 0) << replaced.Log();
    EXPECT_EQ(ReadFile(secret), "[SESSION1]\nPASSWORD=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// On a terminal the password is asked for and not shown as it is typed, and the terminal echoes again afterwards.
TEST_F(TarnwickdTest, SetPasswordOnATerminalDoesNotShowIt) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    std::vector<std::string> words{TARNWICKD_BINARY, "--set-password", "1"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    std::string shown;
    auto readUntil = [&](const std::string& text) {
        return probe::WaitUntil(
            [&] {
                char buffer[256];
                pollfd p{master, POLLIN, 0};
                while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
                    const ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    shown.append(buffer, static_cast<std::size_t>(n));
                }
                return shown.find(text) != std::string::npos;
            },
            std::chrono::seconds(30));
    };
    ASSERT_TRUE(readUntil("Password for session 1: ")) << shown;
    ASSERT_EQ(::write(master, "hidden1\n", 8), 8);
    EXPECT_TRUE(readUntil("Set session 1's password")) << shown;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(shown.find("hidden1"), std::string::npos) << shown;
    termios after{};
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    ::close(slave);
    ::close(master);
    EXPECT_EQ(ReadFile(dir.Path("tarnwick.secret")), "[SESSION1]\nPASSWORD=hidden1\n");
}

TEST(Tarnwickd, LinksNoQt) {
    FILE* ldd = ::popen(("ldd " + std::string(TARNWICKD_BINARY)).c_str(), "r");
    ASSERT_NE(ldd, nullptr);
    std::string libraries;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, ldd) != nullptr)
        libraries += buffer;
    ASSERT_EQ(::pclose(ldd), 0);
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("Qt"), std::string::npos) << libraries;
}

// A server that exits at once: two restarts at the next ticks, then restarts 10 s and 20 s after its ends, each
// delay logged once. The log's own stamps bound the wait from below, whatever the machine's speed.
TEST_F(TarnwickdTest, ServerThatEndsAtOnceIsRestartedLessAndLessOften) {
    const std::string crasher = ServerScript(dir.Path("crasher.sh"), "SKIRMORA_EXIT_AFTER_MS=0:4");
    WriteFile(dir.Path("tarnwick.ini"), Section(1, "alpha", 1, crasher) + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    Tarnwickd daemon(dir, {});
    ASSERT_TRUE(daemon.WaitFor("next start in 20 s")) << daemon.Log();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.WaitForExit(), 0);

    // The starts and the delay lines, in their order, each with the second it was logged at.
    const std::string log = daemon.Log();
    const std::regex event(R"(\d{4}-\d\d-\d\dT(\d\d):(\d\d):(\d\d)\S* session 1 \(alpha\): )"
                           R"((started|ended 3 times in a row within a minute of starting: next start in 10 s|)"
                           R"(ended 4 times in a row within a minute of starting: next start in 20 s))");
    std::vector<std::pair<std::string, long>> events;
    for (std::sregex_iterator it(log.begin(), log.end(), event), end; it != end; ++it) {
        const long second = std::stol((*it)[1]) * 3600 + std::stol((*it)[2]) * 60 + std::stol((*it)[3]);
        events.emplace_back((*it)[4].str().substr(0, 10), second);
    }
    const std::vector<std::string> expected{"started", "started", "started", "ended 3 ti", "started", "ended 4 ti"};
    std::vector<std::string> kinds;
    for (const auto& e : events)
        kinds.push_back(e.first);
    ASSERT_EQ(kinds, expected) << log;
    // Stamps keep whole seconds: 10 s may read as 9.
    long waited = events[4].second - events[3].second;
    if (waited < 0)
        waited += 24 * 3600;
    EXPECT_GE(waited, 9) << log;
    EXPECT_EQ(daemon.Count("ended after 0."), 4) << log;
}
