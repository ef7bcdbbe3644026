// Random bytes as a mapinfo.txt. Beyond never crashing: the catalogues never exceed their capacity, no row
// holds a line break or a comma where fields are split, every row's fields come from one line of the file,
// and era-1 rows only from lines starting with the era keyword.
//
// The file lives in memory and is read through its /proc path, so the real reading code runs each time.
// An input whose first byte is odd is moved to straddle the reader's 64 KiB buffer, behind one line of NUL
// bytes that adds nothing, so that lines split across two reads are reached too.

#include "maps/AddOnDiscovery.h"
#include "maps/MapCatalog.h"
#include "platform/InputLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

int MemoryFile() {
    static const int fd = ::memfd_create("mapinfo.txt", 0);
    Require(fd >= 0);
    return fd;
}

void WriteAll(int fd, std::string_view bytes) {
    Require(::ftruncate(fd, 0) == 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        Require(n > 0);
        done += static_cast<std::size_t>(n);
    }
}

void CheckAddedRows(const MapCatalog& catalog, bool eraOne, std::string_view file) {
    Require(catalog.GetCount() >= MapCatalog::kBuiltInRows && catalog.GetCount() <= MapCatalog::kMaxRows);
    for (int i = MapCatalog::kBuiltInRows; i < catalog.GetCount(); ++i) {
        const MapEntry& e = catalog.GetEntry(i);
        const std::string fields[] = {e.m_strName,       e.m_strCode,         e.m_strSide1Label,
                                      e.m_strSide2Label, e.m_strSide1Tickets, e.m_strSide2Tickets};
        std::string joined;
        for (std::size_t f = 0; f < 6; ++f) {
            Require(fields[f].find('\n') == std::string::npos);
            Require(f == 5 || fields[f].find(',') == std::string::npos);
            joined += (f == 0 ? "" : ",") + fields[f];
        }
        // A short line leaves its last fields empty; the commas standing for them are not in the file.
        joined.erase(joined.find_last_not_of(',') + 1);
        Require(joined.size() <= platform::kMaxMapInfoLineBytes);
        if (!joined.empty())
            Require(file.find((eraOne ? "ODW," : ",") + joined) != std::string_view::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string file;
    if (size > 1 && (data[0] & 1) != 0) {
        file.assign(kReadSize - size / 2 - 1, '\0');
        file += '\n';
    }
    file.append(input);

    const int fd = MemoryFile();
    WriteAll(fd, file);
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    LoadMapInfoFile("/proc/self/fd/" + std::to_string(fd), era1, era2);

    CheckAddedRows(era1, true, file);
    CheckAddedRows(era2, false, file);
    std::size_t lines = 1;
    for (const char c : input)
        lines += c == '\n' ? 1 : 0;
    const auto added = static_cast<std::size_t>(era1.GetCount() + era2.GetCount() - 2 * MapCatalog::kBuiltInRows);
    Require(added <= lines);
    return 0;
}
