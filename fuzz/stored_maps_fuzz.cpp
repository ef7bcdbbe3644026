// Random stored rotations (the MAPS value) read back into a session page's list. The pieces join back to
// the text, and the maps selected are exactly those a plain reading of the text gives, cut at the 24 a page
// holds: per non-empty piece, every era-1 row with that code and then every era-2 row, in row order.
//
// Input: optional add-on codes, one per line, ended by a NUL, then the stored text. The codes become add-on
// rows of alternating eras, so shared and empty codes are reached as well as the built-in ones.

#include "maps/MapCatalog.h"
#include "maps/MapRotation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxSelectedMaps = 24;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void AddCodes(std::string_view codes, MapCatalog& era1, MapCatalog& era2) {
    int n = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= codes.size(); ++i) {
        if (i < codes.size() && codes[i] != '\n')
            continue;
        const std::string code(codes.substr(start, i - start));
        (n % 2 == 0 ? era1 : era2).Append({"ADD-ON " + std::to_string(n), code, "a:", "b:", "1", "2"});
        ++n;
        start = i + 1;
    }
}

// The reference reading, one character at a time.
std::vector<SelectedMap> ReadPlainly(std::string_view stored, const MapCatalog& era1, const MapCatalog& era2) {
    std::vector<SelectedMap> expected;
    if (stored.empty())
        return expected;
    std::string piece;
    const auto take = [&] {
        for (const MapCatalog* catalog : {&era1, &era2}) {
            for (int row = 0; row < catalog->GetCount() && !piece.empty(); ++row) {
                if (catalog->GetEntry(row).m_strCode == piece)
                    expected.push_back(SelectedMap{catalog, row});
            }
        }
        piece.clear();
    };
    for (const char c : stored) {
        if (c == ' ')
            take();
        else
            piece += c;
    }
    take();
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view stored(reinterpret_cast<const char*>(data), size);
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    if (const std::size_t nul = stored.find('\0'); nul != std::string_view::npos) {
        AddCodes(stored.substr(0, nul), era1, era2);
        stored.remove_prefix(nul + 1);
    }

    const std::vector<std::string_view> pieces = SplitStoredMaps(stored);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Require(pieces[i].find(' ') == std::string_view::npos);
        joined += (i == 0 ? "" : " ") + std::string(pieces[i]);
    }
    Require(joined == stored);

    const std::vector<SelectedMap> selected = SelectStoredMaps(stored, era1, era2, kMaxSelectedMaps);
    std::vector<SelectedMap> expected = ReadPlainly(stored, era1, era2);
    if (expected.size() > kMaxSelectedMaps)
        expected.resize(kMaxSelectedMaps);
    Require(selected == expected);
    return 0;
}
