#pragma once

#include <cstddef>

namespace platform {

// How much of each file that people or other programs put beside Tarnwick it will read. Each is far above
// what a real file holds, and keeps a hostile or damaged file (a sparse file of many gigabytes costs nothing
// on disk) from taking the memory or the time of start-up.

// Bytes read of one add-on mapinfo.txt; a real one is a few KiB. A longer file is read up to the bound.
inline constexpr std::size_t kMaxMapInfoBytes = std::size_t{1} << 20;
// Bytes kept of one mapinfo.txt line, well above the 254 characters the format allows; the rest of a longer
// line is skipped.
inline constexpr std::size_t kMaxMapInfoLineBytes = 4096;
// A larger help document is not shown at all.
inline constexpr std::size_t kMaxHelpFileBytes = std::size_t{16} << 20;
// A larger INI file is treated as one that cannot be read: defaults are used and it is never replaced.
inline constexpr std::size_t kMaxIniFileBytes = std::size_t{4} << 20;

} // namespace platform
