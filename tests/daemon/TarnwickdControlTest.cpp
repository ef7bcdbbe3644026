// `tarnwickd status|start|stop|...` against a real tarnwickd in a scratch directory, both as separate processes.

#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kServer = TARNWICK_STANDIN_SERVER;

// code stays -1 when the client runs past the deadline or ends by a signal.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs tarnwickd with `args`, its output going to files in `dir`; with `uid`, as that user. Does not wait.
pid_t Spawn(const ScratchDir& dir, const std::string& name, std::vector<std::string> args, uid_t uid = 0) {
    // Runs in the parent until fork. The parent returns the pid at once and never waits here.
    std::vector<std::string> words{TARNWICKD_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    const std::string out = dir.Path(name + ".out");
    const std::string err = dir.Path(name + ".err");
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only the child reaches this point. It truncates name.out and name.err in dir and points
    // standard output and error at them.
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // All group ids are set before the user ids, because once root's user id is given up the group
    // can no longer be changed. A failed drop exits with 127 before anything runs.
    if (uid != 0 && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
        _exit(127);
    // argv points into the child's own copy of words, which lives until execv replaces the
    // process. A failed exec also exits with 127.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Polls waitpid without blocking for up to 30 s. On timeout it kills and reaps the process so no
// zombie stays, then returns -1. A process ended by a signal also gives -1.
int WaitForExit(pid_t pid) {
    int status = 0;
    if (!probe::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Appends "-C <dir>/game" so the client reaches the same supervisor. Every call overwrites
// client.out and client.err, so they are read straight after the client ends.
Outcome Client(const ScratchDir& dir, std::vector<std::string> args, uid_t uid = 0) {
    args.push_back("-C");
    args.push_back(dir.Path("game"));
    Outcome outcome;
    outcome.code = WaitForExit(Spawn(dir, "client", args, uid));
    outcome.out = ReadFile(dir.Path("client.out"));
    outcome.err = ReadFile(dir.Path("client.err"));
    return outcome;
}

// The supervisor of `dir`/game, ended with SIGKILL if a test leaves it running.
class Supervisor final {
public:
    // The supervisor works in dir/game, and its event log lands in tarnwickd.err.
    explicit Supervisor(const ScratchDir& dir) : m_dir(dir), m_pid(Spawn(dir, "tarnwickd", {"-C", dir.Path("game")})) {}
    // WaitForExit sets m_pid to -1 after reaping, so a supervisor that already ended is not
    // signalled again here.
    ~Supervisor() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;

    std::string Log() const { return ReadFile(m_dir.Path("tarnwickd.err")); }
    // Counts matches by moving one byte past each hit, so overlapping hits count: "aa" in "aaa"
    // counts 2. The log is reread at every poll, for up to 30 s.
    bool WaitFor(const std::string& text, int times = 1) const {
        return probe::WaitUntil(
            [&] {
                const std::string log = Log();
                int n = 0;
                for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                    ++n;
                return n >= times;
            },
            std::chrono::seconds(30));
    }
    int WaitForExit() {
        const int code = ::WaitForExit(m_pid);
        m_pid = -1;
        return code;
    }

private:
    // Holds only a reference, so the ScratchDir must outlive the Supervisor. The fixture's dir is
    // a member and does.
    const ScratchDir& m_dir;
    pid_t m_pid;
};

// One session section with CRLF line ends. APP_COMMAND_LINE_BASIC is fixed to "/win".
std::string Section(int index, const std::string& name, int autoRestart, const std::string& file) {
    return "[SESSION" + std::to_string(index) + "]\r\nSESSION_NAME=" + name +
           "\r\nAUTO_RESTART=" + std::to_string(autoRestart) + "\r\nAPP_FILENAME=" + file +
           "\r\nAPP_COMMAND_LINE_BASIC=/win\r\n";
}

// One session's status line.
std::string StatusLine(const std::string& status, int index) {
    // The index must be followed by a space, so asking for session 1 never matches a line
    // "session=12 ...". Capture 2 runs to the end of the line, and the result is empty when there
    // is no such line.
    std::smatch match;
    const std::regex line("(^|\n)(session=" + std::to_string(index) + " [^\n]*)");
    return std::regex_search(status, match, line) ? match[2].str() : std::string();
}

// Sends raw bytes on the channel and reads the answer: what tarnwickd itself would never send.
std::string RawRequest(const ScratchDir& dir, const std::string& bytes) {
    // The path is copied into sun_path and cut off if too long. A failed connect returns a marker
    // text that no expected reply equals.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir.Path("game/tarnwick.ctl");
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "(no connection)";
    }
    // MSG_NOSIGNAL makes a peer that already closed return an error instead of raising SIGPIPE in
    // the test. The count is not checked, because the reply is what the cases compare.
    [[maybe_unused]] const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Closing the write side gives the supervisor end of input. That is how an empty byte string
    // arrives as an empty request.
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[512];
    pollfd entry{fd, POLLIN, 0};
    // Reads until the supervisor closes (recv returns 0), recv fails, or 10 s pass with no data.
    while (poll(&entry, 1, 10000) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return reply;
}

class TarnwickdControlTest : public ::testing::Test {
protected:
    // Every test's supervisor and client use dir/game as their directory.
    void SetUp() override { std::filesystem::create_directory(dir.Path("game")); }
    void WriteIni(const std::string& sections) {
        WriteFile(dir.Path("game/tarnwick.ini"), sections + "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    }
    // A stand-in server that exits with code 3 after 100 ms.
    std::string Quitter() {
        // exec replaces the shell, so the process the supervisor started is the server itself and
        // "$@" passes its arguments on.
        const std::string path = dir.Path("quitter.sh");
        WriteFile(path, "#!/bin/sh\nSKIRMORA_EXIT_AFTER_MS=100:3 exec " + kServer + " \"$@\"\n",
                  std::filesystem::perms::owner_all);
        return path;
    }

    probe::ScopedEnv noJournal{"JOURNAL_STREAM", ""};
    ScratchDir dir;
};

} // namespace

// Goes through status, start, stop, reload, a refused start and quit in that order; each step
// depends on the state the one before left.
TEST_F(TarnwickdControlTest, StatusStopStartReloadAndQuit) {
    // Session 1 restarts automatically and keeps running. Session 2 has restart off and runs the
    // quitter, so it only runs when asked to.
    WriteIni(Section(1, "alpha", 1, kServer) + Section(2, "beta", 0, Quitter()));
    Supervisor supervisor(dir);
    ASSERT_TRUE(supervisor.WaitFor("session 1 (alpha): started")) << supervisor.Log();

    Outcome status = Client(dir, {"status"});
    ASSERT_EQ(status.code, 0) << status.err;
    // since must be a UTC timestamp ending in Z, and restarts and quick_ends are still 0.
    const std::regex running(R"(session=1 state=running pid=\d+ since=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ restarts=0 )"
                             R"(auto_restart=1 last_end=- last_end_at=- quick_ends=0 next_start=- name=alpha)");
    EXPECT_TRUE(std::regex_match(StatusLine(status.out, 1), running)) << status.out;
    EXPECT_EQ(StatusLine(status.out, 2),
              "session=2 state=stopped pid=- since=- restarts=0 auto_restart=0 last_end=- last_end_at=- "
              "quick_ends=0 next_start=- name=beta");

    // A server that ended on its own: its code and when, a quick end, and nothing restarts it.
    Outcome start = Client(dir, {"start", "2"});
    EXPECT_EQ(start.code, 0) << start.err;
    EXPECT_NE(start.out.find("session 2 started (process "), std::string::npos) << start.out;
    // The quitter ends on its own about 100 ms after starting.
    ASSERT_TRUE(supervisor.WaitFor("session 2 (beta): ended")) << supervisor.Log();
    // One run that ended with code 3 must show as last_end "exit:3" with one quick end. pid is
    // null because nothing runs.
    status = Client(dir, {"status", "--json"});
    ASSERT_EQ(status.code, 0) << status.err;
    EXPECT_TRUE(std::regex_search(
        status.out, std::regex(R"("session":2,"state":"stopped","pid":null,"since":"[^"]+",)"
                               R"("restarts":0,"auto_restart":false,"last_end":"exit:3",)"
                               R"("last_end_at":"[^"]+Z","quick_ends":1,"next_start":null,"name":"beta"\})")))
        << status.out;

    // Stop: the server ends, automatic restart goes off in the file too, and the session stays stopped.
    Outcome stop = Client(dir, {"stop", "1"});
    EXPECT_EQ(stop.code, 0) << stop.err;
    ASSERT_TRUE(supervisor.WaitFor("session 1 (alpha): stopped")) << supervisor.Log();
    // Stop must rewrite only the value: the section keeps its CRLF lines with AUTO_RESTART=0 in
    // place.
    EXPECT_NE(ReadFile(dir.Path("game/tarnwick.ini")).find("[SESSION1]\r\nSESSION_NAME=alpha\r\nAUTO_RESTART=0"),
              std::string::npos);
    status = Client(dir, {"status"});
    EXPECT_TRUE(
        std::regex_match(StatusLine(status.out, 1),
                         std::regex(R"(session=1 state=stopped pid=- since=\S+Z restarts=0 auto_restart=0 )"
                                    R"(last_end=stopped last_end_at=\S+Z quick_ends=0 next_start=- name=alpha)")))
        << status.out;

    // Reload after an edit: the next start uses the new settings.
    WriteIni(Section(1, "alpha", 0, kServer) + Section(2, "gamma", 0, kServer));
    // The daemon accepts reload with code 0, unlike the window.
    EXPECT_EQ(Client(dir, {"reload"}).code, 0);
    ASSERT_TRUE(supervisor.WaitFor("reloaded tarnwick.ini"));
    start = Client(dir, {"start", "2"});
    EXPECT_EQ(start.code, 0) << start.err;
    EXPECT_TRUE(supervisor.WaitFor("session 2 (gamma): started")) << supervisor.Log();
    EXPECT_NE(Client(dir, {"status"}).out.find("session=2 state=running"), std::string::npos);

    // A refusal exits 1 and says why.
    const Outcome again = Client(dir, {"start", "2"});
    // A refused request exits with 1 and gives the supervisor's reason in one line on standard
    // error.
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "tarnwickd: session 2 is running already\n");

    EXPECT_EQ(Client(dir, {"quit"}).code, 0);
    // Quit ends the supervisor with code 0 and removes its socket. A later client exits with 3 and
    // names the directory it looked in.
    EXPECT_EQ(supervisor.WaitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("game/tarnwick.ctl")));
    const Outcome none = Client(dir, {"status"});
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(none.err, "tarnwickd: no supervisor runs in " + dir.Path("game") + "\n");
}

TEST_F(TarnwickdControlTest, GarbageOversizedAndSilentClientsDoNotStopSupervision) {
    // Session 1 runs the quitter with restart on, so its restart count shows supervision going on
    // while bad requests arrive.
    WriteIni(Section(1, "alpha", 1, Quitter()) + Section(2, "beta", 0, kServer));
    Supervisor supervisor(dir);
    ASSERT_TRUE(supervisor.WaitFor("session 1 (alpha): started")) << supervisor.Log();

    // A client that connects and says nothing holds nothing up, and is dropped at the deadline.
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.Path("game/tarnwick.ctl").c_str());
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string bytes;
        std::string reply;
    } cases[] = {
        {"\x01\xff garbage\n", "error\nunknown request '?? garbage'\n"},
        {"start 3\n", "error\n'start' needs a session, 1 or 2\n"},
        {"", "error\nempty request\n"},
        {std::string(5000, 'x'), "error\nrequest too long (more than 4096 bytes)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RawRequest(dir, c.bytes), c.reply) << c.bytes.substr(0, 20);
    // Session 1's server ends every 100 ms; its restarts go on meanwhile.
    EXPECT_TRUE(supervisor.WaitFor("session 1 (alpha): started", 3)) << supervisor.Log();
    EXPECT_EQ(Client(dir, {"status"}).code, 0);

    // Waits up to 10 s for the silent socket to become readable. recv returning 0 then means the
    // supervisor closed it.
    pollfd entry{silent, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 10000), 1);
    char byte = 0;
    EXPECT_EQ(recv(silent, &byte, 1, 0), 0) << "the silent client is let go";
    close(silent);
}

TEST_F(TarnwickdControlTest, ClientOfAnotherUserIsRefused) {
    const passwd* nobody = getpwnam("nobody");
    // Switching the client to nobody needs root, so the test is skipped for any other user.
    if (geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs root to run a client as nobody";
    WriteIni(Section(1, "alpha", 0, kServer) + Section(2, "beta", 0, kServer));
    Supervisor supervisor(dir);
    // The socket file exists only once the supervisor has set up its channel, and it must be
    // created with mode 0600 exactly.
    ASSERT_TRUE(probe::WaitUntil([&] { return std::filesystem::exists(dir.Path("game/tarnwick.ctl")); }));
    struct stat info {};
    ASSERT_EQ(lstat(dir.Path("game/tarnwick.ctl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Even with the file opened to everyone, each side asks the system who is at the other end.
    chmod(dir.Path().c_str(), 0777); // and the client's output files go there
    chmod(dir.Path("game").c_str(), 0755);
    chmod(dir.Path("game/tarnwick.ctl").c_str(), 0666);
    // Running as nobody, the client must exit with 1 and name the supervisor's user id. The
    // supervisor logs the refusal with the client's uid and never logs the request. A client
    // running as root still gets an answer.
    const Outcome refused = Client(dir, {"stop", "1"}, nobody->pw_uid);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "tarnwickd: the supervisor in this directory runs as user 0, not as you\n");
    EXPECT_TRUE(supervisor.WaitFor("refused a control request from user " + std::to_string(nobody->pw_uid)));
    EXPECT_EQ(supervisor.Log().find("control request: stop"), std::string::npos);
    EXPECT_EQ(Client(dir, {"status"}).code, 0);
}

TEST_F(TarnwickdControlTest, ChannelOfADeadSupervisorIsReplacedAndALinkIsNotFollowed) {
    WriteIni(Section(1, "alpha", 0, kServer) + Section(2, "beta", 0, kServer));
    // A socket nobody listens on, as a killed supervisor leaves it.
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.Path("game/tarnwick.ctl").c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    EXPECT_EQ(Client(dir, {"status"}).code, 3);
    {
        // Supervisor is scoped to this block. It is reaped by WaitForExit before the block ends,
        // so its destructor sends nothing.
        Supervisor supervisor(dir);
        ASSERT_TRUE(supervisor.WaitFor("supervising"));
        EXPECT_EQ(Client(dir, {"status"}).code, 0) << supervisor.Log();
        EXPECT_EQ(Client(dir, {"quit"}).code, 0);
        EXPECT_EQ(supervisor.WaitForExit(), 0);
    }
    // A link in its place is removed, never followed: what it points at stays as it was.
    WriteFile(dir.Path("target"), "keep");
    // A symbolic link at the channel's path makes the client exit with 1. symlink_status looks at
    // the link itself, so the wait ends only once a real socket has replaced it.
    std::filesystem::create_symlink(dir.Path("target"), dir.Path("game/tarnwick.ctl"));
    const Outcome viaLink = Client(dir, {"status"});
    EXPECT_EQ(viaLink.code, 1);
    EXPECT_EQ(viaLink.err, "tarnwickd: tarnwick.ctl is not a control channel\n");
    Supervisor supervisor(dir);
    ASSERT_TRUE(probe::WaitUntil(
        [&] { return std::filesystem::is_socket(std::filesystem::symlink_status(dir.Path("game/tarnwick.ctl"))); }));
    EXPECT_EQ(Client(dir, {"status"}).code, 0) << supervisor.Log();
    EXPECT_EQ(ReadFile(dir.Path("target")), "keep");
}

// A server that exits at once: from its third quick end on, status counts them and says when the delayed start
// comes, on the line and in JSON alike.
TEST_F(TarnwickdControlTest, StatusDuringACrashLoopDelay) {
    const std::string crasher = dir.Path("crasher.sh");
    // The crasher exits at once with code 4, which status shows as last_end=exit:4.
    WriteFile(crasher, "#!/bin/sh\nSKIRMORA_EXIT_AFTER_MS=0:4 exec " + kServer + " \"$@\"\n",
              std::filesystem::perms::owner_all);
    WriteIni(Section(1, "alpha", 1, crasher));
    Supervisor supervisor(dir);
    // The third quick end in a row is what first delays the next start.
    ASSERT_TRUE(supervisor.WaitFor("session 1 (alpha): ended 3 times in a row")) << supervisor.Log();

    // The time taken just before asking status uses the same format as status's stamps. Strings of
    // that fixed-width form sort as their times do: "…T10:00:05Z" > "…T10:00:04Z". So the
    // comparison below shows next_start lies after the request.
    char asked[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(asked, sizeof asked, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const Outcome status = Client(dir, {"status"});
    ASSERT_EQ(status.code, 0) << status.err;
    std::smatch line;
    const std::string session1 = StatusLine(status.out, 1);
    ASSERT_TRUE(std::regex_match(session1, line,
                                 std::regex(R"(session=1 state=stopped pid=- since=\S+Z restarts=\d+ auto_restart=1 )"
                                            R"(last_end=exit:4 last_end_at=\S+Z quick_ends=(\d+) next_start=(\S+Z) )"
                                            R"(name=alpha)")))
        << status.out;
    // On a slow host the wait may be over and a later quick end counted by the time status is asked.
    const int quickEnds = std::stoi(line[1]);
    EXPECT_GE(quickEnds, 3) << status.out;
    EXPECT_GT(line[2].str(), std::string(asked)) << status.out;
    // The count status reports must also appear in the log's message, so the two agree.
    EXPECT_NE(supervisor.Log().find("ended " + std::to_string(quickEnds) + " times in a row"), std::string::npos);
    // The other session has no count and no start due.
    EXPECT_NE(StatusLine(status.out, 2).find(" quick_ends=0 next_start=- name="), std::string::npos) << status.out;

    const Outcome json = Client(dir, {"status", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_TRUE(
        std::regex_search(json.out, std::regex(R"("session":1,"state":"stopped",.*"quick_ends":[3-9]\d*,)"
                                               R"("next_start":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ","name":"alpha"\})")))
        << json.out;
    // Session 2 has no section in this file, yet JSON still reports it, with an empty name.
    EXPECT_NE(json.out.find(R"("quick_ends":0,"next_start":null,"name":"")"), std::string::npos) << json.out;
}
