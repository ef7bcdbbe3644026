// Stand-in for the game's dedicated server on Windows, for the tests under Wine. It checks the command line as
// main.cpp does on Linux; its knobs are the ones the Windows tests use.
//
// It checks its command line the way Tarnwick builds it: every word that starts with "/" must be a known
// switch, followed by as many values as the switch takes (numbers where numbers belong), and the words after
// the last switch are the map rotation, in triples of map code and two ticket texts. A command line it cannot
// understand makes it print why on stderr and exit with code 2. Otherwise it prints one line naming the session
// and what it parsed, then runs until it is terminated.
//
// Environment, for tests:
//   SKIRMORA_ARGS_FILE=<path>         first writes every word it received (argv[0] included), one per line,
//                                     then its working directory as the last line; the file appears complete.
//   SKIRMORA_EXIT_AFTER_MS=<ms>:<code> exits with <code> after <ms> milliseconds instead of running on (Linux
//                                     keeps the low 8 bits of the code, Windows all of them).
//   SKIRMORA_WRITE_BYTES=<n>          after its first line, writes <n> bytes of filler lines to stdout as fast as
//                                     it can, then the line "wrote <n> bytes".
//   SKIRMORA_FORK_CHILD=1             starts a child of its own that runs until it is killed.
//   SKIRMORA_COMMAND_LINE_FILE=<path> writes its command line exactly as it received it.

#include "System.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommandLineCheck.h"

namespace {

using namespace standin;

// Every word received, then the working directory, one per line.
bool WriteArgsFile(const std::string& path, const std::vector<std::string>& received) {
    std::string text;
    for (const std::string& word : received)
        text += word + '\n';
    text += WorkingDirectory() + '\n';
    return WriteFileWhole(path, text);
}

// Full-speed output, to show that a busy or absent reader never holds the server up.
bool WriteFiller(long long bytes) {
    std::string chunk;
    for (int i = 0; i < 1024; ++i)
        chunk += std::string(63, static_cast<char>('a' + i % 26)) + '\n';
    long long left = bytes;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(chunk.size())));
        if (std::fwrite(chunk.data(), 1, n, stdout) != n)
            return false;
        left -= static_cast<long long>(n);
    }
    std::printf("wrote %lld bytes\n", bytes);
    return std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (IsStubbornChild())
        RunUntilKilled();
    const std::vector<std::string> received = ReceivedWords(argc, argv);
    if (const auto argsFile = EnvironmentValue("SKIRMORA_ARGS_FILE")) {
        if (!WriteArgsFile(*argsFile, received))
            std::fprintf(stderr, "Skirmora dedicated server: cannot write %s\n", argsFile->c_str());
    }
    if (const auto lineFile = EnvironmentValue("SKIRMORA_COMMAND_LINE_FILE")) {
        if (!WriteFileWhole(*lineFile, ReceivedCommandLine(argc, argv)))
            std::fprintf(stderr, "Skirmora dedicated server: cannot write %s\n", lineFile->c_str());
    }

    std::optional<ExitAfter> exitAfter;
    if (const auto text = EnvironmentValue("SKIRMORA_EXIT_AFTER_MS")) {
        exitAfter = ParseExitAfter(*text, 0x7fffffff);
        if (!exitAfter) {
            std::fprintf(stderr, "Skirmora dedicated server: SKIRMORA_EXIT_AFTER_MS must be <ms>:<code>\n");
            return 2;
        }
    }

    const std::vector<std::string> words(received.begin() + (received.empty() ? 0 : 1), received.end());
    ParsedLine parsed;
    const std::string problem = ParseLine(words, parsed);
    if (!problem.empty()) {
        std::fprintf(stderr, "Skirmora dedicated server: cannot understand the command line: %s\n", problem.c_str());
        return 2;
    }
    std::printf("%s\n", Describe(parsed).c_str());
    std::fflush(stdout);

    if (const auto text = EnvironmentValue("SKIRMORA_WRITE_BYTES")) {
        const auto bytes = ParseNumber(*text);
        if (!bytes || *bytes < 0) {
            std::fprintf(stderr, "Skirmora dedicated server: SKIRMORA_WRITE_BYTES must be a byte count\n");
            return 2;
        }
        if (!WriteFiller(*bytes))
            std::perror("Skirmora dedicated server: write");
    }

    if (EnvironmentValue("SKIRMORA_FORK_CHILD") == "1")
        StartStubbornChild();

    if (exitAfter) {
        SleepMilliseconds(exitAfter->ms);
        return exitAfter->code;
    }
    RunUntilKilled();
}
