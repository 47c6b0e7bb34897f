// The local time of trace entries.
#include "diagnostics/TraceClock.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

// Unix seconds plus the zone's offset give local seconds. Dividing by 86400 turns them into days,
// and 25569 moves the count to one whose day 0 is 1899.12.30, as FormatTraceTime reads it.
double localNowInDays()
{
    const time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return (double(now) + double(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

TEST(TraceClockTest, GivesTheLocalTimeOfTheZoneInForce)
{
    // A fresh thread looks the offset up anew.
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"UTC0", "XST-5:30", "YST+8"}) {
        // POSIX TZ strings: the zone names are arbitrary, and a minus sign means east of UTC.
        qputenv("TZ", zone);
        tzset();
        double traced = 0;
        std::thread([&] { traced = TraceLocalNow(); }).join();
        // Two seconds allow for a change of second between the two readings.
        EXPECT_LT(std::fabs(traced - localNowInDays()) * 86400.0, 2.0) << zone;
    }
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

} // namespace
