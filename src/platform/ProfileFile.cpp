#include "platform/ProfileFile.h"

#include "platform/InputLimits.h"
#include "text/Utf8.h"

#include <climits>
#include <cstdint>
#include <set>
#include <utility>

namespace platform {

namespace {

// A CR is a blank too: a lone one at the very end of the file is what remains of an unfinished line end.
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const std::string_view inner = text.substr(1);
    return Trim(inner.substr(0, inner.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::size_t valueStart; // offset of the value's first non-blank (or of the line's end)
};

// The key and where its value starts, when the line is a key line (within a section).
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '[')
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::size_t valueStart = line.find_first_not_of(kBlanks, equals + 1);
    if (valueStart == std::string_view::npos)
        valueStart = line.size();
    return KeyLine{Trim(line.substr(0, equals)), valueStart};
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

int ParseLeadingInt(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // Stop growing once past the int range, so a long digit run cannot overflow.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude <= kLimit)
            magnitude = magnitude * 10 + (text[i] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

ProfileFile::ProfileFile(std::string_view text) {
    // An editor may have saved the file with a byte-order mark; it must not hide the first section.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        m_bom = kUtf8Bom;
        text.remove_prefix(kUtf8Bom.size());
    }
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            m_lines.push_back({std::string(text), {}});
            break;
        }
        std::string_view content = text.substr(0, newline);
        if (!content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
            m_lines.push_back({std::string(content), "\r\n"});
        } else {
            m_lines.push_back({std::string(content), "\n"});
        }
        text.remove_prefix(newline + 1);
    }
}

ProfileFile ProfileFile::Load(const std::string& path) {
    ReadStatus ignored = ReadStatus::Ok;
    return Load(path, ignored);
}

ProfileFile ProfileFile::Load(const std::string& path, ReadStatus& status) {
    std::string text;
    status = ReadFileContents(path, text, kMaxIniFileBytes);
    if (status != ReadStatus::Ok)
        return {};
    return ProfileFile(text);
}

const std::vector<ProfileFile::Name>& ProfileFile::GetNames() const {
    if (m_names)
        return *m_names;
    std::vector<Name>& names = m_names.emplace();
    std::size_t header = std::string::npos;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view content = m_lines[i].content;
        // An empty name may not point into the line at all.
        auto offset = [content](std::string_view name) {
            return name.empty() ? 0 : static_cast<std::size_t>(name.data() - content.data());
        };
        if (const std::optional<std::string_view> name = SectionName(content)) {
            header = i;
            names.push_back({i, i, offset(*name), name->size()});
        } else if (header != std::string::npos) {
            if (const std::optional<KeyLine> line = ParseKeyLine(content))
                names.push_back({i, header, offset(line->key), line->key.size()});
        }
    }
    return names;
}

std::string_view ProfileFile::NameOf(const Name& name) const {
    return std::string_view(m_lines[name.line].content).substr(name.start, name.length);
}

std::size_t ProfileFile::FindSection(std::string_view section) const {
    for (const Name& name : GetNames()) {
        if (name.header == name.line && EqualNoCase(NameOf(name), section))
            return name.line;
    }
    return std::string::npos;
}

std::size_t ProfileFile::FindKey(std::size_t header, std::string_view key) const {
    for (const Name& name : GetNames()) {
        if (name.header == header && name.line != header && EqualNoCase(NameOf(name), key))
            return name.line;
    }
    return std::string::npos;
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(Trim(section));
    if (header == std::string::npos)
        return std::nullopt;
    const std::size_t index = FindKey(header, Trim(key));
    if (index == std::string::npos)
        return std::nullopt;
    const std::string_view content = m_lines[index].content;
    return std::string(Trim(content.substr(ParseKeyLine(content)->valueStart)));
}

std::string ProfileFile::GetText(std::string_view section, std::string_view key, std::string_view defaultValue,
                                 std::size_t maxLength) const {
    const std::optional<std::string> value = Find(section, key);
    return std::string(utf8::Cut(value ? Unquote(*value) : defaultValue, maxLength));
}

std::string_view ProfileFile::Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::optional<std::string> value = Find(section, key);
    return value ? ParseLeadingInt(*value) : defaultValue;
}

std::string ProfileFile::LineEnd() const {
    for (const Line& line : m_lines) {
        if (!line.end.empty())
            return line.end;
    }
    return "\n";
}

void ProfileFile::Terminate(Line& line, const std::string& end) {
    // A lone CR at the end becomes part of a CR LF, exactly as the file will be read back.
    if (!line.content.empty() && line.content.back() == '\r') {
        line.content.pop_back();
        line.end = "\r\n";
    } else {
        line.end = end;
    }
}

bool ProfileFile::IsSameName(std::string_view a, std::string_view b) {
    return EqualNoCase(a, b);
}

bool ProfileFile::IsValidName(std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos)
        return false;
    if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos)
        return false;
    // A key written with these first characters would read back as a comment or a section.
    return key.front() != ';' && key.front() != '[';
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsValidName(section, key))
        return false;
    section = Trim(section);
    key = Trim(key);
    value = value.substr(0, value.find_first_of("\r\n"));
    const std::string end = LineEnd();

    const std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        if (!m_lines.empty() && m_lines.back().end.empty())
            Terminate(m_lines.back(), end);
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chained operator+ when optimising.
        std::string headerLine = "[";
        headerLine.append(section).append("]");
        std::string keyLine(key);
        keyLine.append("=").append(value);
        m_lines.push_back({std::move(headerLine), end});
        m_lines.push_back({std::move(keyLine), end});
        m_names.reset();
        return true;
    }

    const std::size_t index = FindKey(header, key);
    if (index != std::string::npos) {
        // Keep the key's own spelling and spacing; only the value changes.
        std::string& content = m_lines[index].content;
        content.replace(ParseKeyLine(content)->valueStart, std::string::npos, value);
        return true;
    }

    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < m_lines.size() && !SectionName(m_lines[i].content); ++i) {
        if (ParseKeyLine(m_lines[i].content))
            insertAt = i + 1;
    }
    if (m_lines[insertAt - 1].end.empty())
        Terminate(m_lines[insertAt - 1], end);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   Line{std::string(key) + "=" + std::string(value), end});
    m_names.reset();
    return true;
}

std::vector<ProfileFile::Entry> ProfileFile::Entries() const {
    // Names are compared in lower case through sets, so that a hostile file of many lines stays quick.
    auto lower = [](std::string_view name) {
        std::string text(name);
        for (char& c : text)
            c = LowerAscii(c);
        return text;
    };
    std::vector<Entry> entries;
    std::set<std::string> sections;
    std::set<std::pair<std::size_t, std::string>> keys;
    // The names come in file order, so a key line's section is the header seen last.
    std::string section;
    bool sectionCounts = false;
    for (const Name& name : GetNames()) {
        const std::string_view content = m_lines[name.line].content;
        if (name.header == name.line) {
            section = NameOf(name);
            sectionCounts = sections.insert(lower(section)).second;
            entries.push_back({name.line + 1, section, {}, {}, sectionCounts});
            continue;
        }
        const bool counts = sectionCounts && keys.insert({name.header, lower(NameOf(name))}).second;
        entries.push_back({name.line + 1, section, std::string(NameOf(name)),
                           std::string(Trim(content.substr(ParseKeyLine(content)->valueStart))), counts});
    }
    return entries;
}

std::string ProfileFile::Text() const {
    std::string text = m_bom;
    for (const Line& line : m_lines)
        text += line.content + line.end;
    return text;
}

std::string ReadProfileText(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view defaultValue, std::size_t maxLength) {
    return ProfileFile::Load(path).GetText(section, key, defaultValue, maxLength);
}

int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue) {
    return ProfileFile::Load(path).GetInt(section, key, defaultValue);
}

bool WriteProfileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value) {
    return WriteProfileValues(path, {ProfileEdit{std::string(section), std::string(key), std::string(value)}});
}

bool WriteProfileValues(const std::string& path, const std::vector<ProfileEdit>& edits) {
    for (const ProfileEdit& edit : edits) {
        if (!ProfileFile::IsValidName(edit.section, edit.key))
            return false;
    }
    std::string before;
    const ReadStatus status = ReadFileContents(path, before, kMaxIniFileBytes);
    // A file that is there but cannot be read (or is too large to) must not be replaced by one holding only our keys.
    if (status != ReadStatus::Ok && status != ReadStatus::Missing)
        return false;
    ProfileFile profile(before);
    for (const ProfileEdit& edit : edits)
        profile.Set(edit.section, edit.key, edit.value);
    const std::string after = profile.Text();
    if (status == ReadStatus::Ok && after == before)
        return true; // nothing changes, so the disk need not be touched
    if (after.size() > kMaxIniFileBytes)
        return false; // a file we would refuse to read back is never made
    return ReplaceFileContents(path, after);
}

} // namespace platform
