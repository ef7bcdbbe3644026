/*
 * Breaks an instant into local wall-clock fields with localtime_r, with the offset from tm_gmtoff
 * in minutes; a failed conversion gives the 1970 defaults.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

LocalTime ToLocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr)
        return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(tm.tm_gmtoff / 60)};
}

} // namespace platform
