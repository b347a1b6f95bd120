/*
 * Reads the wall clock as local seconds since midnight to hundredths: 13:05:07.456 gives 47107.45.
 */
#include <ctime>

#include "console/terminal/clock.hpp"

namespace vox {

double SystemClock::secondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const long hundredths = now.tv_nsec / 10'000'000;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths / 100.0;
}

}  // namespace vox
