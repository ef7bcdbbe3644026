/*
 * Checks ParseProgramOptions against tables of command lines. Each row gives the arguments and
 * whether a directory option is accepted, then the action, directory and error it must yield.
 * Further checks cover the password session number, --user-dir, and control requests sent to a
 * running supervisor. The last check pins the exact text UsageErrorText builds.
 */
#include "cli/ProgramOptions.h"

#include <gtest/gtest.h>

using Action = ProgramOptions::Action;

TEST(ProgramOptions, ReadsTheCommandLine) {
    // The rows pin these rules: the last directory option wins ("--directory a -C b" gives "b");
    // an earlier error outweighs a later --help ("--bogus -h" stays an error); a directory given
    // before --help is kept; and with acceptsDirectory false, -C and --set-password are unknown
    // options.
    const struct {
        std::vector<std::string> args;
        bool acceptsDirectory;
        Action action;
        std::string directory;
        std::string error;
    } cases[] = {
        {{}, true, Action::Run, "", ""},
        {{"-C", "/srv/game"}, true, Action::Run, "/srv/game", ""},
        {{"-C/srv/game"}, true, Action::Run, "/srv/game", ""},
        {{"--directory=/srv/game"}, true, Action::Run, "/srv/game", ""},
        {{"--directory", "a", "-C", "b"}, true, Action::Run, "b", ""},
        {{"--help"}, true, Action::Help, "", ""},
        {{"--bogus", "-h"}, true, Action::Error, "", "unknown option '--bogus'"},
        {{"-C", "x", "--help"}, true, Action::Help, "x", ""},
        {{"--version"}, false, Action::Version, "", ""},
        {{"-C"}, true, Action::Error, "", "option '-C' needs a directory"},
        {{"--directory="}, true, Action::Error, "", "option '--directory=' needs a directory"},
        {{"-C", "x"}, false, Action::Error, "", "unknown option '-C'"},
        {{"-"}, true, Action::Error, "", "unknown option '-'"},
        {{"stray"}, true, Action::Error, "", "unexpected argument 'stray'"},
        {{"/?"}, false, Action::Help, "", ""},
        {{"--set-password", "2", "-C", "x"}, true, Action::SetPassword, "x", ""},
        {{"--set-password=1"}, true, Action::SetPassword, "", ""},
        {{"--set-password"}, true, Action::Error, "", "option '--set-password' needs a session, 1 or 2"},
        {{"--set-password", "0"}, true, Action::Error, "", "option '--set-password' needs a session, 1 or 2"},
        {{"--set-password=12"}, true, Action::Error, "", "option '--set-password' needs a session, 1 or 2"},
        {{"--set-password", "1"}, false, Action::Error, "", "unknown option '--set-password'"},
    };
    // Failures are tagged with the row's first argument, or "(none)" for the empty command line.
    for (const auto& c : cases) {
        const ProgramOptions o = ParseProgramOptions(c.args, c.acceptsDirectory);
        const std::string where = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(o.action, c.action) << where;
        EXPECT_EQ(o.directory, c.directory) << where;
        EXPECT_EQ(o.error, c.error) << where;
    }
    // Both the separate-word form and the "=" form must carry the session number through to
    // passwordSession.
    EXPECT_EQ(ParseProgramOptions({"--set-password", "2"}, true).passwordSession, 2);
    EXPECT_EQ(ParseProgramOptions({"--set-password=1"}, true).passwordSession, 1);
    // The window alone takes --user-dir.
    EXPECT_TRUE(ParseProgramOptions({"--user-dir"}, false, true).userDir);
    EXPECT_EQ(ParseProgramOptions({"--user-dir"}, false, true).action, Action::Run);
    EXPECT_EQ(ParseProgramOptions({"--user-dir"}, true).action, Action::Error);
    // Requests to a running supervisor: the words it is sent, or why there is none.
    const struct {
        std::vector<std::string> args;
        std::string request;
        std::string error;
    } requests[] = {
        {{"status", "-C", "x"}, "status", ""},
        {{"status", "--json"}, "status --json", ""},
        {{"stop", "2"}, "stop 2", ""},
        {{"-C", "x", "restart", "1"}, "restart 1", ""},
        {{"reload"}, "reload", ""},
        {{"start"}, "", "'start' needs a session, 1 or 2"},
        {{"start", "3"}, "", "'start' needs a session, 1 or 2"},
        {{"reload", "--json"}, "", "unknown option '--json'"},
        {{"status", "quit"}, "", "unexpected argument 'quit'"},
    };
    for (const auto& r : requests) {
        const ProgramOptions o = ParseProgramOptions(r.args, true);
        // A row with no expected error must parse as Control, and any other row as Error.
        EXPECT_EQ(o.action, r.error.empty() ? Action::Control : Action::Error) << r.args.front();
        // The request text is only compared on success; on an error row o.request is compared with
        // itself, so it may hold anything.
        EXPECT_EQ(o.request, r.error.empty() ? r.request : o.request) << r.args.front();
        EXPECT_EQ(o.error, r.error) << r.args.front();
    }
    // When no directory is accepted, control words are refused as well.
    EXPECT_EQ(ParseProgramOptions({"status"}, false).action, Action::Error);
    EXPECT_EQ(UsageErrorText("tarnwickd", "unknown option '-x'"),
              "tarnwickd: unknown option '-x'\nTry 'tarnwickd --help' for more information.\n");
}
