/*
 * Checks a server command line word by word against a fixed table of switches, gathering each
 * switch's values and the trailing map rotation into ParsedLine, and builds a one-line summary
 * from the result. ParseLine fills ParsedLine; ValueOf and Describe only read it. ParseNumber
 * backs both ParseLine and ParseExitAfter, which reads the exit setting apart from the command
 * line.
 */
#pragma once
// The stand-in server's reading of its command line and knobs, shared by the Linux and Windows programs.

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace standin {
// How many words follow a switch and whether they must be numbers: None takes none, Text and
// Number one, TwoNumbers two.
enum class ValueKind { None, Text, Number, TwoNumbers };

inline const std::map<std::string, ValueKind>& KnownSwitches() {
    // Built on the first call and shared after it; lookup uses the exact word, so a switch with
    // anything attached to it is unknown.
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

// The whole word must be a decimal integer: "12" gives 12 and "-3" gives -3, while "", "+5", " 5"
// and "12x" give nothing, as do values beyond long long.
inline std::optional<long long> ParseNumber(const std::string& word) {
    long long value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

struct ParsedLine {
    std::map<std::string, std::vector<std::string>> values; // switch -> its values, the last one given wins
    // The words not starting with '/', in the order given, read in triples.
    std::vector<std::string> rotation;
};

// Returns an empty text when the line is understood, else the reason.
inline std::string ParseLine(const std::vector<std::string>& words, ParsedLine& parsed) {
    // A word not starting with '/', an empty one included, goes to the rotation, and any switch
    // after that is an error, so the rotation must come last: "/bots 4 cal1l 200 200" passes,
    // "cal1l 200 200 /bots 4" fails at /bots.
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
        // The words left after the switch; i is below the size, so this cannot wrap. "/resolution
        // 800" at the end leaves 1, fewer than 2.
        if (words.size() - i - 1 < count)
            return "switch " + word + " lacks its value";
        std::vector<std::string> values(words.begin() + static_cast<long>(i) + 1,
                                        words.begin() + static_cast<long>(i + 1 + count));
        // Text values are taken whatever they are, so in "/password /lan" the word "/lan" becomes
        // the password.
        if (known->second == ValueKind::Number || known->second == ValueKind::TwoNumbers) {
            for (const std::string& value : values) {
                if (!ParseNumber(value))
                    return "switch " + word + " needs a number, not \"" + value + "\"";
            }
        }
        // A switch given twice keeps only its last values.
        parsed.values[word] = values;
        // Skips the values, so they are read neither as switches nor as rotation words.
        i += count;
    }
    // Six rotation words make two maps, five fail here, and an empty rotation passes.
    if (parsed.rotation.size() % 3 != 0)
        return "the map rotation is not made of triples (map code, two ticket counts): " +
               std::to_string(parsed.rotation.size()) + " words";
    return {};
}

// absent is returned both when the switch is missing and when it has no values, as is the case for
// every None switch.
inline std::string ValueOf(const ParsedLine& parsed, const std::string& name, const std::string& absent) {
    const auto it = parsed.values.find(name);
    return it == parsed.values.end() || it->second.empty() ? absent : it->second.front();
}

inline std::string Describe(const ParsedLine& parsed) {
    // Missing values show as "?", or as nothing for the session name; flags are listed by their
    // name without the slash, via flag + 1, so the password itself never appears.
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
    // Whole triples only; with "cal1l 200 200 nev1k 200 220" the line ends "2 maps: cal1l, nev1k",
    // naming only each triple's first word.
    const std::size_t maps = parsed.rotation.size() / 3;
    line += ", " + std::to_string(maps) + (maps == 1 ? " map" : " maps");
    if (parsed.values.count("/randomize") != 0)
        line += " in random order";
    for (std::size_t i = 0; i < parsed.rotation.size(); i += 3)
        line += (i == 0 ? ": " : ", ") + parsed.rotation[i];
    return line;
}

// SKIRMORA_EXIT_AFTER_MS's "<ms>:<code>", with the highest exit code the system can pass on.
struct ExitAfter {
    long long ms = 0;
    int code = 0;
};

// Splits at the first colon: "1500:3" gives 1500 ms and code 3, while "1500", "x:3", "-1:3",
// "1:2:3" or a code above maxCode give nothing.
inline std::optional<ExitAfter> ParseExitAfter(const std::string& text, long long maxCode) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const auto ms = ParseNumber(text.substr(0, colon));
    const auto code = ParseNumber(text.substr(colon + 1));
    if (!ms || !code || *ms < 0 || *code < 0 || *code > maxCode)
        return std::nullopt;
    return ExitAfter{*ms, static_cast<int>(*code)};
}

} // namespace standin
