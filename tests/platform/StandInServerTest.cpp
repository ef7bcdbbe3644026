#include "platform/Process.h"
#include "support/ChildProcessProbe.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

namespace {

// Runs the stand-in to its end and gives its exit code. With SKIRMORA_EXIT_AFTER_MS=0:5 a command line
// it understands ends with 5; one it cannot understand ends with 2.
int RunStandIn(const std::string& line) {
    const std::vector<std::string> words = platform::SplitArguments(line);
    std::vector<char*> argv{const_cast<char*>(TARNWICK_STANDIN_SERVER)};
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, TARNWICK_STANDIN_SERVER, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(StandInServer, AcceptsOurCommandLineAndRejectsWhatItCannotUnderstand) {
    probe::ScopedEnv exitAfter("SKIRMORA_EXIT_AFTER_MS", "0:5");
    const std::string full = " /win /norender /autonet dedicated /resolution 320 240 /nosound /gamename MyServer "
                             "/password secret /playerlimit 8 /playercount 2 /bots 16 /heroes /noteamdamage /nonames "
                             "/sideselect /difficulty 3 /throttle 1024 /lan /spawn 5  /randomize cal1l 200 200 nev1k "
                             "abc 220 ";
    const struct {
        std::string line;
        int exitCode;
    } cases[] = {
        {full, 5},
        {"", 5},
        {" /gamename x;touch${IFS}pwned /difficulty -1 /throttle 0 /spawn 0   ", 5},
        {full + "/quit", 2},                 // unknown switch
        {"/bots many", 2},                   // number expected
        {"/spawn 0 /resolution 320", 2},     // value missing
        {"/spawn 0  cal1l 200", 2},          // rotation not in triples
        {"/gamename two words /bots 16", 2}, // a stray word between switches
        {"/spawn 0  cal1l 200 200 /lan", 2}, // a switch after the rotation
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunStandIn(c.line), c.exitCode) << '"' << c.line << '"';
}
