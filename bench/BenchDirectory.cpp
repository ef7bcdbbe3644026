/*
 * Gives a benchmark run its own scratch directory under BENCH_TMPDIR or the system temporary
 * directory, deleted with its contents when the object goes, and builds add-on trees whose
 * mapinfo.txt records alternate between the two eras.
 */
#include "BenchDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

BenchDirectory::BenchDirectory() {
    // On the same disk as the build, not a RAM disk, so that file writes cost what they cost for a user.
    const char* base = std::getenv("BENCH_TMPDIR");
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable string.
    std::string pattern =
        (fs::path(base != nullptr ? base : fs::temp_directory_path().string()) / "tarnwick-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch directory in " + pattern);
    m_path = fs::canonical(pattern).string();
}

BenchDirectory::~BenchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ignored);
}

void MakeAddOnTree(const std::string& base, int directories, int records) {
    for (int d = 0; d < directories; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "addon%04d", d);
        const fs::path dir = fs::path(base) / "AddOn" / name;
        fs::create_directories(dir);
        std::ofstream out(dir / "mapinfo.txt", std::ios::binary);
        for (int r = 0; r < records; ++r) {
            // The parity of d + r picks the era: for d = 3, r = 2 the sum is odd, giving DW,ADD-ON
            // 0003-02 DW,a000322u,union:,KSR:,200,250.
            const bool eraOne = (d + r) % 2 == 0;
            char line[160];
            std::snprintf(line, sizeof line, "%s,ADD-ON %04d-%02d %s,a%04d%d%c,%s,%s,200,250\r\n",
                          eraOne ? "ODW" : "DW", d, r, eraOne ? "ODW" : "DW", d, r, eraOne ? 'l' : 'u',
                          eraOne ? "league:" : "union:", eraOne ? "dominion:" : "KSR:");
            out << line;
        }
        if (!out)
            throw std::runtime_error("cannot write " + (dir / "mapinfo.txt").string());
    }
}
