/*
 * Builds the time-zone record from the C library's zone state: bias holds the standard offset, and
 * whichever of standard or daylight time is in force now gets its difference from it.
 */
#include "platform/TimeZone.h"

#include <ctime>

namespace parlex::platform {

TimeZoneInformation host_time_zone() {
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    TimeZoneInformation info;
    // `timezone` is the standard offset in seconds west of UTC.
    info.bias = static_cast<int>(timezone / 60);
    // tm_gmtoff is seconds east of UTC, so UTC+3 gives -180.
    int current_bias = static_cast<int>(-local.tm_gmtoff / 60);
    if (!daylight) {
        info.bias = current_bias;
        info.mode = TimeZoneInformation::Mode::Unknown;
    } else if (local.tm_isdst > 0) {
        info.mode = TimeZoneInformation::Mode::Daylight;
        info.daylight_bias = current_bias - info.bias;
    } else {
        info.mode = TimeZoneInformation::Mode::Standard;
        info.standard_bias = current_bias - info.bias;
    }
    return info;
}

}  // namespace parlex::platform
