/*
 * Forwards the tick count and sleep to the platform's clock, which Stopwatch and SecondsStopwatch
 * read.
 */
#include "runtime/Stopwatch.h"

#include "platform/Platform.h"

namespace parlex {

std::uint32_t tick_count() { return platform::Platform::instance().clock().tick_count(); }

void sleep_ms(std::uint32_t milliseconds) { platform::Platform::instance().clock().sleep(milliseconds); }

}  // namespace parlex
