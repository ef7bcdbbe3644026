#include "maps/AddOnDiscovery.h"

#include "maps/MapCatalog.h"
#include "platform/CurrentDirectory.h"
#include "platform/DirectorySearch.h"
#include "platform/InputFile.h"
#include "platform/InputLimits.h"
#include "platform/Process.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kFieldCount = 7;
constexpr std::size_t kReadSize = 64 * 1024;

// One record: no quoting and no trimming; fields a short line lacks stay empty.
void AddRecord(std::string_view text, MapCatalog& era1, MapCatalog& era2) {
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return;

    std::array<std::string_view, kFieldCount> fields;
    std::size_t nField = 0;
    while (nField + 1 < kFieldCount) {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos)
            break;
        fields[nField++] = text.substr(0, comma);
        text.remove_prefix(comma + 1);
    }
    fields[nField] = text; // the last field keeps any further commas

    // The code and the ticket counts go onto the server's command line as words of their own; a blank
    // in one would put further words there (even switches), so such a record is malformed.
    if (platform::HoldsBlank(fields[2]) || platform::HoldsBlank(fields[5]) || platform::HoldsBlank(fields[6]))
        return;

    const MapEntry entry{std::string(fields[1]), std::string(fields[2]), std::string(fields[3]),
                         std::string(fields[4]), std::string(fields[5]), std::string(fields[6])};
    MapCatalog& catalog = fields[0] == "ODW" ? era1 : era2;
    catalog.Append(entry); // a full catalogue drops the record
}

// A line as it stood before its LF. Only a real CR is a line-end character; files written with
// LF alone keep their last character.
void AddLine(std::string_view line, MapCatalog& era1, MapCatalog& era2) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    AddRecord(line, era1, era2);
}

// Splits the bytes into lines as they arrive, keeping at most the line bound of each line.
class LineSplitter final {
public:
    LineSplitter(MapCatalog& era1, MapCatalog& era2) : m_era1(era1), m_era2(era2) {}

    void Feed(std::string_view chunk) {
        for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n')) {
            const std::string_view rest = chunk.substr(0, lf);
            if (m_pending.empty() && !m_bCut && rest.size() <= platform::kMaxMapInfoLineBytes) {
                AddLine(rest, m_era1, m_era2);
            } else {
                Keep(rest);
                EndLine();
            }
            chunk.remove_prefix(lf + 1);
        }
        Keep(chunk);
    }

    // The last line may lack a line end; without an LF nothing in front of it is a line end either.
    void Finish() {
        AddRecord(m_pending, m_era1, m_era2);
        m_pending.clear();
    }

private:
    void Keep(std::string_view piece) {
        const std::size_t room = platform::kMaxMapInfoLineBytes - m_pending.size();
        if (piece.size() > room)
            m_bCut = true;
        m_pending.append(piece.substr(0, room));
    }

    void EndLine() {
        // A line cut short has lost its end, so its last kept byte is text, not a CR.
        if (m_bCut)
            AddRecord(m_pending, m_era1, m_era2);
        else
            AddLine(m_pending, m_era1, m_era2);
        m_pending.clear();
        m_bCut = false;
    }

    MapCatalog& m_era1;
    MapCatalog& m_era2;
    std::string m_pending; // the start of a line that runs on into the next read
    bool m_bCut = false;   // the pending line was longer than the bound
};

} // namespace

void LoadMapInfoFile(const std::string& path, MapCatalog& era1, MapCatalog& era2) {
    platform::InputFile file;
    if (!file.Open(path))
        return;

    std::vector<char> buffer(kReadSize);
    LineSplitter lines(era1, era2);
    // A file past the bound is read as if it ended there.
    for (std::size_t budget = platform::kMaxMapInfoBytes; budget > 0;) {
        const long nRead = file.Read(buffer.data(), std::min(buffer.size(), budget));
        if (nRead < 0)
            return; // a line cut off by a read error is not a record
        if (nRead == 0)
            break;
        budget -= static_cast<std::size_t>(nRead);
        lines.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(nRead)));
    }
    lines.Finish();
}

void DiscoverAddOnMaps(const std::string& baseDir, MapCatalog& era1, MapCatalog& era2) {
    const std::string addOnDir = platform::JoinPath(baseDir, "AddOn");
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::ListDirectory(addOnDir, entries))
        return;

    // std::string compares as unsigned bytes, which gives the byte order of the names.
    std::sort(entries.begin(), entries.end(), [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) {
        return a.strName < b.strName;
    });
    for (const platform::DirectoryEntry& entry : entries) {
        if (!entry.bIsDirectory || entry.strName == "." || entry.strName == "..")
            continue;
        LoadMapInfoFile(platform::JoinPath(platform::JoinPath(addOnDir, entry.strName), "mapinfo.txt"), era1, era2);
    }
}
