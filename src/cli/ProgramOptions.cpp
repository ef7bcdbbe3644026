/*
 * Parses the command line in one pass from left to right into a ProgramOptions, stopping at --help
 * or at the first error, which the fail lambda records as Action::Error. Which words are accepted
 * depends on the two flags, so both executables share the parser. AnswerProgramOptions then
 * answers help, version and error outcomes with an exit code, and returns nothing for Run,
 * SetPassword and Control so that the caller carries on.
 */
#include "cli/ProgramOptions.h"

#include <cstdio>

namespace {

// Matches only the exact request words; "start", "stop" and "restart" still need their session
// number, which the parser checks.
bool IsControlCommand(const std::string& word) {
    for (const char* command : {"status", "start", "stop", "restart", "reload", "quit"}) {
        if (word == command)
            return true;
    }
    return false;
}

} // namespace

ProgramOptions ParseProgramOptions(const std::vector<std::string>& args, bool acceptsDirectory, bool acceptsUserDir) {
    ProgramOptions options;
    // Marks the options as an error and returns a copy, so that each failing branch ends parsing
    // with one return statement.
    auto fail = [&options](std::string error) {
        options.action = ProgramOptions::Action::Error;
        options.error = std::move(error);
        return options;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            options.action = ProgramOptions::Action::Help;
            // Arguments after --help are never examined, so they cannot turn it into an error.
            return options; // whatever else was given, help is what was asked for
        }
        if (arg == "--version") {
            options.action = ProgramOptions::Action::Version;
            // Version is only recorded here; a later bad argument still replaces it with Error.
            continue;
        }
        if (acceptsUserDir && arg == "--user-dir") {
            options.userDir = true;
            continue;
        }
        if (acceptsDirectory && (arg == "--set-password" || arg.compare(0, 15, "--set-password=") == 0)) {
            std::string session;
            // "--set-password" is 14 characters, so anything longer is the "=" form:
            // "--set-password=2" yields "2". The bare form takes the next argument instead.
            if (arg.size() > 14)
                session = arg.substr(15);
            else if (i + 1 < args.size())
                session = args[++i];
            // An empty session, from a missing argument or "--set-password=", fails here too, so
            // the session[0] below always exists.
            if (session != "1" && session != "2")
                return fail("option '--set-password' needs a session, 1 or 2");
            options.action = ProgramOptions::Action::SetPassword;
            // The character '1' or '2' becomes the number 1 or 2.
            options.passwordSession = session[0] - '0';
            continue;
        }
        // --json is accepted only right after "status", which turns the request into "status
        // --json".
        if (acceptsDirectory && options.action == ProgramOptions::Action::Control && arg == "--json" &&
            options.request == "status") {
            options.request += " --json";
            continue;
        }
        // A request word counts only while the action is still Run, so a second request word falls
        // through to "unexpected argument".
        if (acceptsDirectory && options.action == ProgramOptions::Action::Run && IsControlCommand(arg)) {
            options.action = ProgramOptions::Action::Control;
            options.request = arg;
            if (arg == "start" || arg == "stop" || arg == "restart") {
                if (i + 1 >= args.size() || (args[i + 1] != "1" && args[i + 1] != "2"))
                    return fail("'" + arg + "' needs a session, 1 or 2");
                // The number joins the request, so "stop 1" becomes the request "stop 1".
                options.request += " " + args[++i];
            }
            continue;
        }
        if (acceptsDirectory && (arg == "-C" || arg == "--directory")) {
            if (i + 1 >= args.size())
                return fail("option '" + arg + "' needs a directory");
            options.directory = args[++i];
        } else if (acceptsDirectory && arg.size() > 2 && arg.compare(0, 2, "-C") == 0) {
            options.directory = arg.substr(2);
        } else if (acceptsDirectory && arg.compare(0, 12, "--directory=") == 0) {
            options.directory = arg.substr(12);
        } else if (!arg.empty() && arg.front() == '-') {
            return fail("unknown option '" + arg + "'");
        } else {
            return fail("unexpected argument '" + arg + "'");
        }
        // Catches an empty value, as in "--directory=" or "-C" followed by "", for every directory
        // form.
        if (options.directory.empty())
            return fail("option '" + arg + "' needs a directory");
    }
    return options;
}

std::string UsageErrorText(const std::string& program, const std::string& error) {
    return program + ": " + error + "\nTry '" + program + " --help' for more information.\n";
}

std::optional<int> AnswerProgramOptions(const ProgramOptions& options, const char* program, const char* help,
                                        const char* version) {
    // Returns a code only for outcomes that end the program here.
    switch (options.action) {
    case ProgramOptions::Action::Help:
        std::fputs(help, stdout);
        return 0;
    case ProgramOptions::Action::Version:
        std::printf("%s %s\n", program, version);
        return 0;
    case ProgramOptions::Action::Error:
        std::fputs(UsageErrorText(program, options.error).c_str(), stderr);
        return ProgramOptions::kUsageExitCode;
    case ProgramOptions::Action::Run:
    case ProgramOptions::Action::SetPassword:
    case ProgramOptions::Action::Control:
        break;
    }
    return std::nullopt;
}
