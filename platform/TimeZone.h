#pragma once

namespace parlex::platform {

// The handheld's time-zone record: UTC = local + bias (minutes).
struct TimeZoneInformation {
    enum class Mode { Unknown, Standard, Daylight };
    int bias = 0;
    int standard_bias = 0;
    int daylight_bias = 0;
    Mode mode = Mode::Unknown;
};

// The host's time zone now, as that record.
TimeZoneInformation host_time_zone();

}  // namespace parlex::platform
