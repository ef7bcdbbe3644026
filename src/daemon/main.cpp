// tarnwickd: supervises the servers of tarnwick.ini without a display, as a service or from a terminal.

#include "cli/ProgramOptions.h"
#include "daemon/Daemon.h"
#include "daemon/EventLog.h"
#include "platform/AtomicFile.h"
#include "platform/CurrentDirectory.h"
#include "platform/DirectoryLock.h"
#include "platform/ProcessTree.h"
#include "platform/StandardError.h"
#include "platform/TerminationSignals.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "tarnwickd";

constexpr const char* kHelp =
    "Usage: tarnwickd [-C DIR]\n"
    "Supervises the Skirmora dedicated servers set up in tarnwick.ini, without a display.\n"
    "\n"
    "Every session whose AUTO_RESTART is 1 is started at once and started again whenever a check finds\n"
    "its server ended; a session with 0 is left alone. Settings are read, never written: set them up\n"
    "with the Tarnwick window, or edit tarnwick.ini. Each server's output goes to tarnwick-session1.log\n"
    "or tarnwick-session2.log; every start, end and failure is logged to standard error.\n"
    "\n"
    "  -C DIR, --directory=DIR  work in DIR (default: the current directory)\n"
    "  -h, --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Signals: SIGTERM or SIGINT ends both servers and exits; SIGHUP re-reads tarnwick.ini.\n";

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ProgramOptions options = ParseProgramOptions(args, true);
    if (const auto exitCode = AnswerProgramOptions(options, kProgram, kHelp, TARNWICK_VERSION))
        return *exitCode;

    platform::IgnoreBrokenPipe();
    std::string error;
    if (!options.directory.empty() && !platform::ChangeCurrentDirectory(options.directory, error)) {
        std::fprintf(stderr, "%s: cannot work in %s: %s\n", kProgram, options.directory.c_str(), error.c_str());
        return 1;
    }
    // The window takes the same lock: one supervisor per directory, never two starting the same servers.
    platform::DirectoryLock lock;
    long holder = 0;
    switch (lock.Acquire(platform::JoinPath(platform::CurrentDirectory(), "tarnwick.lock"), holder, error)) {
    case platform::DirectoryLock::Result::Acquired:
        break;
    case platform::DirectoryLock::Result::HeldByOther:
        if (holder > 0)
            std::fprintf(stderr, "%s: Tarnwick is already running in this directory (process %ld).\n", kProgram, holder);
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
    Daemon daemon(log);
    return daemon.Run(signalFd);
}
