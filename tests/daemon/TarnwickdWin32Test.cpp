// tarnwickd.exe as a Windows host runs it: a real process in a directory whose name is not ASCII, supervising the
// Windows stand-in server, ended from the console or killed outright.

#include "platform/AtomicFile.h"
#include "platform/WideText.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/WindowsProcessProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// tarnwickd.exe started in `dir` on a console of its own, as in a terminal window, with `args` after its name,
// its standard output and error going to the file `logName` there and its standard input from the file `input`
// when one is named.
class Tarnwickd final {
public:
    Tarnwickd(const std::filesystem::path& dir, const std::string& logName, const std::wstring& args = L"",
              const std::filesystem::path& input = {})
        : m_err(dir / logName) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE err = ::CreateFileW(m_err.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        const HANDLE in = input.empty() ? INVALID_HANDLE_VALUE
                                        : ::CreateFileW(input.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                        &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in != INVALID_HANDLE_VALUE ? in : ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = err;
        startup.hStdError = err;
        std::wstring commandLine = L"\"" + platform::Widen(TARNWICKD_BINARY) + L"\"" + args;
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                             dir.wstring().c_str(), &startup, &info)) {
            ::CloseHandle(info.hThread);
            m_process = info.hProcess;
            m_pid = static_cast<long>(info.dwProcessId);
        }
        if (err != INVALID_HANDLE_VALUE)
            ::CloseHandle(err);
        if (in != INVALID_HANDLE_VALUE)
            ::CloseHandle(in);
    }
    ~Tarnwickd() {
        if (m_process != nullptr) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 20000);
            ::CloseHandle(m_process);
        }
    }
    Tarnwickd(const Tarnwickd&) = delete;
    Tarnwickd& operator=(const Tarnwickd&) = delete;

    long Pid() const { return m_pid; }
    std::string Log() const { return ReadFile(m_err); }
    bool WaitFor(const std::string& text, int times = 1) const {
        return probe::WaitUntil([&] { return StartedPids(text).size() >= static_cast<std::size_t>(times); },
                                std::chrono::seconds(30));
    }
    // The process ids the log names in the lines that start with `prefix` and go on with ", process N".
    std::vector<long> StartedPids(const std::string& prefix) const {
        const std::string log = Log();
        std::vector<long> pids;
        const std::regex started(prefix + R"(, process (\d+))");
        for (std::sregex_iterator it(log.begin(), log.end(), started), end; it != end; ++it)
            pids.push_back(std::stol((*it)[1]));
        return pids;
    }

    // What its console sends when the user presses Ctrl+C. Only a process on that console can send it, so this
    // process joins the console for the moment, deaf to the event itself.
    bool SendCtrlC() const {
        ::FreeConsole();
        if (!::AttachConsole(static_cast<DWORD>(m_pid)))
            return false;
        ::SetConsoleCtrlHandler(nullptr, TRUE);
        const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        ::FreeConsole();
        return sent;
    }
    bool Kill() const { return ::TerminateProcess(m_process, 9); }
    // The exit code, or -1 when it did not end within the deadline.
    long WaitForExit() const {
        if (::WaitForSingleObject(m_process, 30000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process, &code);
        return static_cast<long>(code);
    }

private:
    std::filesystem::path m_err;
    HANDLE m_process = nullptr;
    long m_pid = 0;
};

// A scratch directory with a name of letters beyond ASCII, holding a tarnwick.ini with session 1 on automatic
// restart, checked every second.
class TarnwickdTest : public ::testing::Test {
protected:
    TarnwickdTest() : m_dir(scratch.Path() / std::filesystem::path(u8"Spiel-Ünïcödé-服务器")) {
        std::filesystem::create_directory(m_dir);
        WriteFile(m_dir / "tarnwick.ini", "[SESSION1]\r\nSESSION_NAME=alpha\r\nAUTO_RESTART=1\r\nAPP_FILENAME=" +
                                              std::string(TARNWICK_STANDIN_SERVER) +
                                              "\r\nAPP_COMMAND_LINE_BASIC=/win /norender\r\n"
                                              "[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    }

    ScratchDir scratch;
    const std::filesystem::path m_dir;
};

const std::string kStarted = "session 1 \\(alpha\\): started";

} // namespace

// A server that ends is started again, in the session's working directory with its non-ASCII name.
TEST_F(TarnwickdTest, RestartsWhatEndsInADirectoryOfAnyName) {
    probe::ScopedEnv quitter("SKIRMORA_EXIT_AFTER_MS", "100:3");
    Tarnwickd daemon(m_dir, "tarnwickd.err");
    ASSERT_GT(daemon.Pid(), 0);
    ASSERT_TRUE(daemon.WaitFor(kStarted, 2)) << daemon.Log();
    const std::string log = daemon.Log();
    EXPECT_NE(log.find("supervising " + Utf8(m_dir)), std::string::npos) << log;
    EXPECT_NE(log.find("session 1 (alpha): ended after "), std::string::npos) << log;
    EXPECT_NE(log.find(", exit code 3: Skirmora dedicated server: session \"alpha\""), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(m_dir / "tarnwick-session1.log"));
}

// However tarnwickd ends, from the console or killed, its server and the server's own child go with it: the
// console's Ctrl+C is a shutdown in order, and a killed supervisor closes the job its servers run in.
TEST_F(TarnwickdTest, ServerAndItsChildEndWithTheSupervisor) {
    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1");
    const struct {
        const char* how;
        bool kill;
        long exitCode;
    } cases[] = {
        {"Ctrl+C", false, 0},
        {"killed", true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Tarnwickd daemon(m_dir, std::string(c.how) + ".err");
        ASSERT_TRUE(daemon.WaitFor(kStarted)) << daemon.Log();
        const long server = daemon.StartedPids(kStarted).front();
        std::vector<long> children;
        ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(server)).empty(); }));

        ASSERT_TRUE(c.kill ? daemon.Kill() : daemon.SendCtrlC());
        EXPECT_EQ(daemon.WaitForExit(), c.exitCode) << daemon.Log();
        // The job ends its processes as it closes; the deadline only allows for a loaded machine.
        EXPECT_TRUE(probe::WaitUntil([&] { return !probe::IsAlive(server) && !probe::IsAlive(children.front()); },
                                     std::chrono::seconds(5)));
        if (!c.kill) {
            EXPECT_NE(daemon.Log().find("shutting down"), std::string::npos) << daemon.Log();
        }
    }
    // The killed supervisor's hold on its directory went with it: a new one starts there.
    Tarnwickd again(m_dir, "again.err");
    EXPECT_TRUE(again.WaitFor(kStarted)) << again.Log();
}

// --set-password writes tarnwick.secret through the writer the window uses, with an access list for the user
// alone: the reader that refuses a file others may read takes it. A password with a blank changes nothing.
TEST_F(TarnwickdTest, SetPasswordWritesASecretFileForTheUserAlone) {
    const std::filesystem::path input = m_dir / "input.txt";
    const std::filesystem::path secret = m_dir / "tarnwick.secret";
    WriteFile(input, "s3cret\r\n");
    Tarnwickd set(m_dir, "set.err", L" --set-password 1", input);
    EXPECT_EQ(set.WaitForExit(), 0) << set.Log();
    std::string text;
    std::string error;
    EXPECT_EQ(platform::ReadPrivateFileContents(Utf8(secret), text, 4096, error), platform::ReadStatus::Ok) << error;
    EXPECT_NE(text.find("[SESSION1]"), std::string::npos) << text;
    EXPECT_NE(text.find("PASSWORD=s3cret"), std::string::npos) << text;

    // A file of its own: Wine may not yet have let go of the first one.
    const std::filesystem::path blankInput = m_dir / "blank.txt";
    WriteFile(blankInput, "two words\r\n");
    Tarnwickd blank(m_dir, "blank.err", L" --set-password 1", blankInput);
    EXPECT_EQ(blank.WaitForExit(), 1);
    EXPECT_NE(blank.Log().find("cannot hold blanks"), std::string::npos) << blank.Log();
    std::string after;
    EXPECT_EQ(platform::ReadPrivateFileContents(Utf8(secret), after, 4096, error), platform::ReadStatus::Ok);
    EXPECT_EQ(after, text);
}

// The help speaks of the console, not of signals Windows does not have, and answers /? as Windows programs do.
TEST_F(TarnwickdTest, HelpSpeaksOfTheConsole) {
    Tarnwickd help(m_dir, "help.out", L" /?");
    EXPECT_EQ(help.WaitForExit(), 0);
    const std::string text = help.Log();
    EXPECT_EQ(text.rfind("Usage: tarnwickd [-C DIR]", 0), 0u) << text;
    for (const char* said : {"Ctrl+C, Ctrl+Break, closing the console", "--set-password N", "/?"})
        EXPECT_NE(text.find(said), std::string::npos) << said;
    EXPECT_EQ(text.find("SIGHUP"), std::string::npos) << text;
}

// The control channel on Windows: a named pipe of the directory that the same commands reach, reload included.
TEST_F(TarnwickdTest, StatusStopStartReloadAndQuitThroughThePipe) {
    auto request = [&](const std::wstring& args, std::string& out) {
        Tarnwickd client(m_dir, "client.out", L" " + args);
        const long code = client.WaitForExit();
        out = client.Log();
        return code;
    };
    std::string out;
    EXPECT_EQ(request(L"status", out), 3) << out;
    Tarnwickd daemon(m_dir, "tarnwickd.err");
    ASSERT_TRUE(daemon.WaitFor(kStarted)) << daemon.Log();

    ASSERT_EQ(request(L"status", out), 0) << out;
    EXPECT_EQ(out.rfind("session=1 state=running pid=" + std::to_string(daemon.StartedPids(kStarted).front()), 0), 0u)
        << out;
    EXPECT_EQ(request(L"stop 1", out), 0) << out;
    EXPECT_TRUE(probe::WaitUntil([&] {
        return request(L"status --json", out) == 0 && out.find(R"("session":1,"state":"stopped")") != std::string::npos;
    })) << out;
    EXPECT_NE(ReadFile(m_dir / "tarnwick.ini").find("AUTO_RESTART=0"), std::string::npos);
    EXPECT_EQ(request(L"reload", out), 0) << out;
    EXPECT_EQ(request(L"start 1", out), 0) << out;
    EXPECT_EQ(request(L"start 1", out), 1) << out;
    EXPECT_EQ(out.rfind("tarnwickd: session 1 is running already", 0), 0u) << out;

    EXPECT_EQ(request(L"quit", out), 0) << out;
    EXPECT_EQ(daemon.WaitForExit(), 0) << daemon.Log();
    EXPECT_EQ(request(L"status", out), 3) << out;
}
