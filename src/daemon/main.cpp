// tarnwickd: supervises the servers of tarnwick.ini without a display, as a service or from a terminal.

#include "cli/ProgramOptions.h"
#include "cli/SupervisorHelp.h"
#include "daemon/Daemon.h"
#include "daemon/EventLog.h"
#include "maps/MapCatalog.h"
#include "platform/AtomicFile.h"
#include "platform/ControlChannel.h"
#include "platform/CurrentDirectory.h"
#include "platform/DirectoryLock.h"
#include "platform/Process.h"
#include "platform/ProcessTree.h"
#include "platform/StandardError.h"
#include "platform/Terminal.h"
#include "platform/TerminationSignals.h"
#include "session/SessionSettings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "tarnwickd";
// What a request to a directory where no supervisor runs exits with, apart from a refusal (1).
constexpr int kNoSupervisorExitCode = 3;

// --set-password N: the password goes where Start in the window puts it, through the same writer (readable
// by its owner alone on both systems). The directory's lock is not taken, so a running supervisor does not
// stand in the way; it reads the file again at its next reload or start.
int SetPassword(int session) {
    std::string password;
    if (!platform::ReadLineWithoutEcho("Password for session " + std::to_string(session) + ": ", password)) {
        std::fprintf(stderr, "%s: no password was given; nothing changed\n", kProgram);
        return 1;
    }
    // The server would take a blank as the end of the password, as Start in the window refuses it.
    if (platform::HoldsBlank(password)) {
        std::fprintf(stderr, "%s: a password cannot hold blanks (spaces or tabs); nothing changed\n", kProgram);
        return 1;
    }
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings record(session, era1, era2);
    if (!record.StorePassword(password)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, record.GetSecretError().c_str());
        return 1;
    }
    const std::string path = record.GetSecretPath();
    if (password.empty())
        std::printf("Removed session %d's password from %s.\n", session, path.c_str());
    else
        std::printf("Set session %d's password in %s.\n", session, path.c_str());
    std::printf("A running tarnwickd reads it when it reloads (SIGHUP) or starts again; a server that runs keeps\n"
                "its password until its next start.\n");
    return 0;
}

// A request to the supervisor of the directory: its answer on standard output, a refusal on standard error.
int SendControlRequest(const std::string& request, const std::string& directory) {
    std::string reply;
    std::string error;
    switch (platform::CallControl(request, reply, error)) {
    case platform::ControlCallResult::NoSupervisor:
        std::fprintf(stderr, "%s: no supervisor runs in %s\n", kProgram,
                     directory.empty() ? platform::CurrentDirectory().c_str() : directory.c_str());
        return kNoSupervisorExitCode;
    case platform::ControlCallResult::Failed:
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    case platform::ControlCallResult::Answered:
        break;
    }
    const std::size_t lineEnd = reply.find('\n');
    const std::string verdict = reply.substr(0, lineEnd);
    const std::string text = lineEnd == std::string::npos ? std::string() : reply.substr(lineEnd + 1);
    if (verdict == "ok") {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: %s", kProgram,
                 verdict == "error" ? text.c_str() : "the supervisor's answer is garbled\n");
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ProgramOptions options = ParseProgramOptions(args, true);
    if (const auto exitCode = AnswerProgramOptions(options, kProgram, SupervisorHelpText(), TARNWICK_VERSION))
        return *exitCode;

    platform::IgnoreBrokenPipe();
    std::string error;
    if (!options.directory.empty() && !platform::ChangeCurrentDirectory(options.directory, error)) {
        std::fprintf(stderr, "%s: cannot work in %s: %s\n", kProgram, options.directory.c_str(), error.c_str());
        return 1;
    }
    if (options.action == ProgramOptions::Action::SetPassword)
        return SetPassword(options.passwordSession);
    if (options.action == ProgramOptions::Action::Control)
        return SendControlRequest(options.request, options.directory);
    // The window takes the same lock: one supervisor per directory, never two starting the same servers.
    platform::DirectoryLock lock;
    long holder = 0;
    switch (lock.Acquire(platform::JoinPath(platform::CurrentDirectory(), "tarnwick.lock"), holder, error)) {
    case platform::DirectoryLock::Result::Acquired:
        break;
    case platform::DirectoryLock::Result::HeldByOther:
        if (holder > 0)
            std::fprintf(stderr, "%s: Tarnwick is already running in this directory (process %ld).\n", kProgram,
                         holder);
        else
            std::fprintf(stderr, "%s: Tarnwick is already running in this directory.\n", kProgram);
        return 1;
    case platform::DirectoryLock::Result::Failed:
        std::fprintf(stderr, "%s: cannot lock tarnwick.lock: %s\n", kProgram, error.c_str());
        return 1;
    }
    // A server's helper that leaves its group and outlives its parent becomes ours, so that it can be ended.
    platform::BecomeChildSubreaper();
    // A save cut short by a kill leaves a hidden temporary beside the INI file; clear away those of dead writers.
    platform::RemoveStaleTemporaries(platform::JoinPath(platform::CurrentDirectory(), "tarnwick.ini"));

    const int signalFd = platform::InstallTerminationSignalPipe();
    if (signalFd < 0) {
        std::fprintf(stderr, "%s: cannot set up signal handling\n", kProgram);
        return 1;
    }

    platform::WatchChildEnds();
    EventLog log(std::cerr, !platform::StandardErrorIsJournal());
    // Without its channel the supervisor still supervises; only `tarnwickd status` and the like cannot reach it.
    platform::ControlListener control;
    if (!control.Open(error))
        log.Write("no control channel: " + error);
    Daemon daemon(log);
    return daemon.Run(signalFd, control.IsOpen() ? &control : nullptr);
}
