// Random profile-file bytes, then reads and writes. Beyond never crashing, a write may change only the
// written key's line, or add the key's line (and its section's header) in one place, ending the line in
// front of them if it had no line end; every other byte stays as it was.
//
// Input: optional "section\0key\0value\0" naming one write, then the file's bytes. Further writes take
// their names from the file itself, so that replacing a key and adding one to a section are reached too.

#include "platform/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using platform::ProfileFile;

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

[[noreturn]] void Fail() {
    std::abort();
}

void Require(bool condition) {
    if (!condition)
        Fail();
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The file's lines, each with its LF if it has one.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

bool IsLineEnd(std::string_view text) {
    return text == "\n" || text == "\r\n";
}

// A line that was added: exactly `content` and a line end.
bool IsAddedLine(std::string_view line, std::string_view content) {
    return line.size() > content.size() && line.substr(0, content.size()) == content &&
           IsLineEnd(line.substr(content.size()));
}

void CheckWrite(std::string_view before, std::string_view section, std::string_view key, std::string_view value) {
    ProfileFile file(before);
    Require(file.Text() == before);
    const bool existed = file.Find(section, key).has_value();

    if (!file.Set(section, key, value)) {
        Require(!ProfileFile::IsValidName(section, key));
        Require(file.Text() == before);
        return;
    }
    const std::string after = file.Text();
    const std::string_view written = value.substr(0, value.find_first_of("\r\n"));
    Require(ProfileFile(after).Find(section, key) == std::optional<std::string>(Trim(written)));

    // A byte-order mark stays where it is and belongs to no line.
    std::string_view oldText = before;
    std::string_view newText = after;
    if (oldText.starts_with(kUtf8Bom)) {
        Require(newText.starts_with(kUtf8Bom));
        oldText.remove_prefix(kUtf8Bom.size());
        newText.remove_prefix(kUtf8Bom.size());
    }

    // Lines alike at both ends are untouched; what lies between is all the write changed.
    const std::vector<std::string_view> old = Lines(oldText);
    const std::vector<std::string_view> now = Lines(newText);
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const std::vector<std::string_view> oldMid(old.begin() + head, old.end() - tail);
    const std::vector<std::string_view> newMid(now.begin() + head, now.end() - tail);

    if (existed) {
        Require(oldMid.size() == newMid.size() && oldMid.size() <= 1);
        if (oldMid.empty())
            return; // the same value again
        // The key keeps its spelling and spacing, and the line keeps its line end.
        const std::string_view was = oldMid[0];
        const std::string_view is = newMid[0];
        const std::size_t equals = was.find('=');
        Require(equals != std::string_view::npos && is.substr(0, equals + 1) == was.substr(0, equals + 1));
        const auto endOf = [](std::string_view line) {
            return line.ends_with("\r\n") ? 2 : line.ends_with("\n") ? 1 : 0;
        };
        Require(endOf(was) == endOf(is));
        Require(is.substr(0, is.size() - static_cast<std::size_t>(endOf(is))).find('\n') == std::string_view::npos);
        return;
    }

    std::size_t added = 0;
    if (!oldMid.empty()) {
        // Only the file's last line, when it lacked a line end, may change: it gains one.
        Require(oldMid.size() == 1 && tail == 0 && head + 1 == old.size() && !oldMid[0].ends_with('\n'));
        std::string_view was = oldMid[0];
        if (was.ends_with('\r'))
            was.remove_suffix(1); // a lone CR becomes part of the new CR LF
        Require(IsAddedLine(newMid[0], was));
        added = 1;
    }
    const std::string keyLine = std::string(Trim(key)) + "=" + std::string(written);
    const std::size_t newLines = newMid.size() - added;
    Require(newLines == 1 || newLines == 2);
    if (newLines == 2)
        Require(IsAddedLine(newMid[added], "[" + std::string(Trim(section)) + "]"));
    Require(IsAddedLine(newMid.back(), keyLine));
}

// The first section header's name and the first key line after it, as a person reading the file sees them.
struct FileNames {
    std::string_view section;
    std::string_view key;
};

std::optional<FileNames> NamesFromFile(std::string_view text) {
    std::optional<FileNames> names;
    for (std::string_view line : Lines(text)) {
        const std::string_view trimmed = Trim(line.substr(0, line.find('\n')));
        if (!names) {
            if (trimmed.starts_with('['))
                names = FileNames{Trim(trimmed.substr(1, trimmed.find(']') - 1)), {}};
            continue;
        }
        if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
            names->key = Trim(trimmed.substr(0, equals));
            break;
        }
    }
    return names;
}

void CheckReads(std::string_view text, std::string_view section, std::string_view key) {
    const ProfileFile file(text);
    for (const std::size_t limit : {0u, 1u, 3u, 259u, 1039u})
        Require(file.GetText(section, key, "default text", limit).size() <= limit);
    (void)file.GetInt(section, key, -1);
    (void)file.GetInt("SYSTEM", "APP_CHECK_TIME", 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    std::vector<std::string_view> names;
    for (int i = 0; i < 3; ++i) {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos)
            break;
        names.push_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    const std::string_view text =
        names.size() == 3 ? input : std::string_view(reinterpret_cast<const char*>(data), size);

    if (names.size() == 3) {
        CheckReads(text, names[0], names[1]);
        CheckWrite(text, names[0], names[1], names[2]);
    }
    if (const std::optional<FileNames> found = NamesFromFile(text)) {
        CheckReads(text, found->section, found->key);
        CheckWrite(text, found->section, found->key, " new value ");
        CheckWrite(text, found->section, "ADDED_KEY", "1");
    }
    CheckWrite(text, "SESSION1", "MAPS", "cal1l nev1k ");
    return 0;
}
