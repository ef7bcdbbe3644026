#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line both executables share: --help (also /?, as Windows programs take it), --version, and, for
// the supervisor, -C DIR, --set-password N and the requests to a running supervisor.
struct ProgramOptions {
    enum class Action { Run, Help, Version, SetPassword, Control, Error };
    Action action = Action::Run;
    std::string directory;   // -C DIR; empty for the current directory
    int passwordSession = 0; // --set-password N: the session, 1 or 2
    bool userDir = false;    // --user-dir (the window): work in the user's data directory
    std::string request;     // Action::Control: "status", "status --json", "start 1", "reload"...
    std::string error;       // what was wrong, for Action::Error

    // The exit code of a command line that was wrong: the usual one for a usage error.
    static constexpr int kUsageExitCode = 2;
};

// `args` without the program name. `acceptsDirectory` allows the supervisor's -C DIR (also -CDIR and
// --directory=DIR), --set-password N (also --set-password=N) and a request to the running supervisor
// (status [--json], start N, stop N, restart N, reload, quit); `acceptsUserDir` allows --user-dir.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& args, bool acceptsDirectory,
                                   bool acceptsUserDir = false);

// "<program>: <error>" and a pointer to --help, two lines, for standard error.
std::string UsageErrorText(const std::string& program, const std::string& error);

// What --help, --version or a wrong command line answer: the help text or "<program> <version>" on standard
// output, or the usage error on standard error, and the exit code. Nothing when the program is to run.
std::optional<int> AnswerProgramOptions(const ProgramOptions& options, const char* program, const char* help,
                                        const char* version);
