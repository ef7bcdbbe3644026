#pragma once

#include "platform/AtomicFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An INI ("profile") file held as its lines, so that an edit changes only the bytes it must.
//
// Reading rules:
// - "[NAME]" starts a section; a line whose first non-blank is '[' always starts one, its name running to
//   the first ']' (or the line's end). "KEY=VALUE" is a key line. Names match without regard to ASCII case,
//   and blanks (space, tab, CR) around names and values are not part of them.
// - Lines starting with ';', lines without '=' and key lines before the first section are never keys;
//   they are kept as they are.
// - When a section or a key within a section appears twice, the first one counts, for reads and writes.
// - LF and CR LF line ends are both read.
class ProfileFile final {
public:
    ProfileFile() = default;
    explicit ProfileFile(std::string_view text);

    // Loads the file at `path`. A missing or unreadable file gives an empty profile, as a reader sees it; so does
    // one over kMaxIniFileBytes (platform/InputLimits.h), which is never read into memory. `status` tells which.
    static ProfileFile Load(const std::string& path);
    static ProfileFile Load(const std::string& path, ReadStatus& status);

    // The value as it stands in the file, blanks around it removed and quotes kept; nullopt when absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // The value without one pair of quotes around it (see Unquote), or `defaultValue` when the key is absent;
    // either one then cut to `maxLength` bytes (never inside a UTF-8 character).
    std::string GetText(std::string_view section, std::string_view key, std::string_view defaultValue,
                        std::size_t maxLength) const;
    // The leading decimal integer of the value (0 when there is none), or `defaultValue` when the key is absent.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Replaces the key's value where it stands, or adds the key after the last key line of its section,
    // or adds the section at the end. New lines take the file's line-end style (LF when it has none).
    // A value is cut at its first line break so that it can never add lines. False for an invalid name.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

    // One section header or key line, for a reader that checks what a file names.
    struct Entry {
        std::size_t line;    // counted from 1
        std::string section; // the header's own name, or the section a key line stands in
        std::string key;     // empty for a header
        std::string value;   // as Find gives it
        bool counts;         // false for a repeated section or key, which reads and writes pass over
    };
    // Every section header and key line in file order.
    std::vector<Entry> Entries() const;

    // Hand-edited files quote paths and names with blanks (KEY="C:\Games\My Server"), so a text read drops
    // one pair of the same quote character, " or ', that encloses the whole value; the blanks inside stay.
    // Anything else is kept as it stands: "abc', a lone ", a"b". Writing stores values as given.
    static std::string_view Unquote(std::string_view value);

    // Whether two section or key names are the same name, as reads match them: without regard to ASCII case.
    static bool IsSameName(std::string_view a, std::string_view b);

    // False for names that could not be read back as written (empty, holding a line break, '=' in a key,
    // ']' in a section, a key starting like a comment or a section).
    static bool IsValidName(std::string_view section, std::string_view key);

private:
    struct Line {
        std::string content; // without its line end
        std::string end;     // "\n", "\r\n", or empty for a last line without one
    };

    // Index of the first header line of `section`, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index of the first key line of `key` in the section starting at `header`, or npos.
    std::size_t FindKey(std::size_t header, std::string_view key) const;
    std::string LineEnd() const;
    // Gives the last line, which has no line end, the end `end`.
    static void Terminate(Line& line, const std::string& end);

    // The section headers and key lines in file order, each with where its name stands in its line. Built on
    // the first look-up, so that a save setting every key of a section parses each line once, not once per
    // key. Replacing a value keeps it valid (the name before the '=' stays where it is); adding lines clears it.
    struct Name {
        std::size_t line;
        std::size_t header; // the line's own index for a header; its section's header for a key line
        std::size_t start, length;
    };
    const std::vector<Name>& GetNames() const;
    std::string_view NameOf(const Name& name) const;

    std::string m_bom; // a UTF-8 byte-order mark the file started with, kept as it was
    std::vector<Line> m_lines;
    mutable std::optional<std::vector<Name>> m_names;
};

struct ProfileEdit {
    std::string section;
    std::string key;
    std::string value;
};

// The leading decimal integer of `text` as atoi reads it: white space, an optional sign, then digits;
// 0 when there are none. Values beyond the range of int are clamped to it. The session page's number
// boxes read their text the same way.
int ParseLeadingInt(std::string_view text);

std::string ReadProfileText(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view defaultValue, std::size_t maxLength);
int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue);

// Both write functions read the file once (a file that cannot be read, or is over kMaxIniFileBytes or would grow
// past it, is never written) and replace it atomically: a temporary file in the same directory,
// with the old file's permissions, is written, flushed to disk and renamed over the old one. A missing file is
// created. On any failure they return false and the old file stays exactly as it was. (Where the directory
// refuses new files but the file itself is writable, it is overwritten in place; see ReplaceFileContents.)
bool WriteProfileValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
// Applies the edits in order, giving the same bytes as one WriteProfileValue per edit. When any name is
// invalid nothing is written.
bool WriteProfileValues(const std::string& path, const std::vector<ProfileEdit>& edits);

} // namespace platform
