#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line both executables share: --help, --version, and, for the supervisor, -C DIR.
struct ProgramOptions {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string directory; // -C DIR; empty for the current directory
    bool userDir = false;  // --user-dir (the window): work in the user's data directory
    std::string error;     // what was wrong, for Action::Error

    // The exit code of a command line that was wrong: the usual one for a usage error.
    static constexpr int kUsageExitCode = 2;
};

// `args` without the program name. `acceptsDirectory` allows -C DIR (also -CDIR and --directory=DIR),
// `acceptsUserDir` allows --user-dir.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& args, bool acceptsDirectory,
                                   bool acceptsUserDir = false);

// "<program>: <error>" and a pointer to --help, two lines, for standard error.
std::string UsageErrorText(const std::string& program, const std::string& error);

// What --help, --version or a wrong command line answer: the help text or "<program> <version>" on standard
// output, or the usage error on standard error, and the exit code. Nothing when the program is to run.
std::optional<int> AnswerProgramOptions(const ProgramOptions& options, const char* program, const char* help,
                                        const char* version);
