#pragma once

#include <chrono>

// How a server that keeps ending soon after its start is restarted. A run shorter than kQuickRun is a quick
// end; the first kRestartsAtOnce quick ends in a row are restarted at the next check, each later one after a
// wait that doubles from kFirstDelay up to kLongestDelay. A longer run, a Start by hand or Stop begins anew.
namespace restart_delay {

inline constexpr std::chrono::seconds kQuickRun{60};
inline constexpr int kRestartsAtOnce = 2;
inline constexpr std::chrono::seconds kFirstDelay{10};
inline constexpr std::chrono::seconds kLongestDelay{5 * 60};

// The wait before the automatic restart that follows `quickEnds` quick ends in a row: 0 for the first two.
constexpr std::chrono::seconds After(int quickEnds) {
    if (quickEnds <= kRestartsAtOnce)
        return std::chrono::seconds{0};
    std::chrono::seconds delay = kFirstDelay;
    for (int n = kRestartsAtOnce + 1; n < quickEnds && delay < kLongestDelay; ++n)
        delay *= 2;
    return delay < kLongestDelay ? delay : kLongestDelay;
}

} // namespace restart_delay
