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

namespace {

enum class ValueKind { None, Text, Number, TwoNumbers };

const std::map<std::string, ValueKind>& KnownSwitches() {
    static const std::map<std::string, ValueKind> table = {
        {"/win", ValueKind::None},           {"/norender", ValueKind::None},
        {"/autonet", ValueKind::Text},       {"/resolution", ValueKind::TwoNumbers},
        {"/nosound", ValueKind::None},       {"/gamename", ValueKind::Text},
        {"/password", ValueKind::Text},      {"/playerlimit", ValueKind::Number},
        {"/playercount", ValueKind::Number}, {"/bots", ValueKind::Number},
        {"/heroes", ValueKind::None},        {"/noteamdamage", ValueKind::None},
        {"/nonames", ValueKind::None},       {"/sideselect", ValueKind::None},
        {"/difficulty", ValueKind::Number},  {"/throttle", ValueKind::Number},
        {"/lan", ValueKind::None},           {"/spawn", ValueKind::Number},
        {"/randomize", ValueKind::None},
    };
    return table;
}

std::optional<long long> ParseNumber(const std::string& word) {
    long long value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

struct ParsedLine {
    std::map<std::string, std::vector<std::string>> values; // switch -> its values, the last one given wins
    std::vector<std::string> rotation;
};

// Returns an empty text when the line is understood, else the reason.
std::string ParseLine(const std::vector<std::string>& words, ParsedLine& parsed) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.empty() || word.front() != '/') {
            parsed.rotation.push_back(word);
            continue;
        }
        if (!parsed.rotation.empty())
            return "unexpected word \"" + parsed.rotation.front() + "\" before " + word;
        const auto known = KnownSwitches().find(word);
        if (known == KnownSwitches().end())
            return "unknown switch " + word;

        std::size_t count = 0;
        switch (known->second) {
        case ValueKind::None:
            break;
        case ValueKind::Text:
        case ValueKind::Number:
            count = 1;
            break;
        case ValueKind::TwoNumbers:
            count = 2;
            break;
        }
        if (words.size() - i - 1 < count)
            return "switch " + word + " lacks its value";
        std::vector<std::string> values(words.begin() + static_cast<long>(i) + 1,
                                        words.begin() + static_cast<long>(i + 1 + count));
        if (known->second == ValueKind::Number || known->second == ValueKind::TwoNumbers) {
            for (const std::string& value : values) {
                if (!ParseNumber(value))
                    return "switch " + word + " needs a number, not \"" + value + "\"";
            }
        }
        parsed.values[word] = values;
        i += count;
    }
    if (parsed.rotation.size() % 3 != 0)
        return "the map rotation is not made of triples (map code, two ticket counts): " +
               std::to_string(parsed.rotation.size()) + " words";
    return {};
}

std::string ValueOf(const ParsedLine& parsed, const std::string& name, const std::string& absent) {
    const auto it = parsed.values.find(name);
    return it == parsed.values.end() || it->second.empty() ? absent : it->second.front();
}

std::string Describe(const ParsedLine& parsed) {
    std::string line = "Skirmora dedicated server: session \"" + ValueOf(parsed, "/gamename", "") + "\"";
    line += ", player limit " + ValueOf(parsed, "/playerlimit", "?");
    line += ", start at " + ValueOf(parsed, "/playercount", "?");
    line += ", bots " + ValueOf(parsed, "/bots", "?");
    line += ", difficulty " + ValueOf(parsed, "/difficulty", "?");
    line += ", throttle " + ValueOf(parsed, "/throttle", "?");
    line += ", spawn " + ValueOf(parsed, "/spawn", "?");
    for (const char* flag : {"/password", "/lan", "/heroes", "/noteamdamage", "/nonames", "/sideselect"}) {
        if (parsed.values.count(flag) != 0)
            line += std::string(", ") + (flag + 1);
    }
    const std::size_t maps = parsed.rotation.size() / 3;
    line += ", " + std::to_string(maps) + (maps == 1 ? " map" : " maps");
    if (parsed.values.count("/randomize") != 0)
        line += " in random order";
    for (std::size_t i = 0; i < parsed.rotation.size(); i += 3)
        line += (i == 0 ? ": " : ", ") + parsed.rotation[i];
    return line;
}

// Every word received, then the working directory, one per line.
bool WriteArgsFile(const std::string& path, const std::vector<std::string>& received) {
    std::string text;
    for (const std::string& word : received)
        text += word + '\n';
    text += WorkingDirectory() + '\n';
    return WriteFileWhole(path, text);
}

struct ExitAfter {
    long long ms = 0;
    int code = 0;
};

std::optional<ExitAfter> ParseExitAfter(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto ms = ParseNumber(text.substr(0, colon));
    const auto code = ParseNumber(text.substr(colon + 1));
    if (!ms || !code || *ms < 0 || *code < 0 || *code > 0x7fffffff)
        return std::nullopt;
    return ExitAfter{*ms, static_cast<int>(*code)};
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
        exitAfter = ParseExitAfter(*text);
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
