#include "diagnostics/TraceClock.h"

#include <cstdint>
#include <ctime>

namespace {

constexpr std::int64_t Quarter = 15 * 60;
constexpr double UnixEpochDays = 25569.0; // 1 January 1970 in days since 30 December 1899

struct OffsetCache {
    std::int64_t quarter = -1; // the UTC quarter of an hour the offset was found for
    std::int64_t offset = 0; // seconds east of UTC
};

thread_local OffsetCache t_cache;

} // namespace

double TraceLocalNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec;
    const std::int64_t quarter = seconds >= 0 ? seconds / Quarter : (seconds - Quarter + 1) / Quarter;
    if (quarter != t_cache.quarter) {
        const time_t t = time_t(seconds);
        tm local{};
        t_cache.offset = localtime_r(&t, &local) ? std::int64_t(local.tm_gmtoff) : 0;
        t_cache.quarter = quarter;
    }
    const std::int64_t ms = (seconds + t_cache.offset) * 1000 + now.tv_nsec / 1000000;
    return UnixEpochDays + double(ms) / 86400000.0;
}
