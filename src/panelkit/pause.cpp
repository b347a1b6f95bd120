#include "panelkit/pause.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "console/screen/glyphs.hpp"

namespace vox {
namespace {

constexpr float kSecondsPerDay = 86400;
// The clock's step: a look this long after the end finds the time up.
constexpr std::chrono::milliseconds kClockTick{10};
// How often the spinner turns.
constexpr std::chrono::milliseconds kSpinnerTurn{100};

// How long the next poll may sleep when no key comes: until just past the end, or until the
// spinner's next turn. The pause reads the clock between polls, so it sleeps only as long as
// it asks.
std::chrono::milliseconds UntilNextLook(float secondsLeft, bool spinning) {
  if (!(secondsLeft >= 0)) return std::chrono::milliseconds{0};  // past the end, or no number
  const std::chrono::milliseconds toEnd = std::chrono::milliseconds{static_cast<long long>(
                                              std::min(secondsLeft, kSecondsPerDay) * 1000)} +
                                          kClockTick;
  return spinning ? std::min(toEnd, kSpinnerTurn) : toEnd;
}

char NextSpinner(char c) {
  switch (c) {
    case kSingleHorizontal:
      return '\\';
    case '\\':
      return kSingleVertical;
    case kSingleVertical:
      return '/';
    default:
      return kSingleHorizontal;
  }
}

}  // namespace

void TimedPause(Console& con, float seconds, float showSpinner) {
  const float start = con.SecondsSinceMidnight();
  char spinner = kSingleHorizontal;
  float now = 0;
  while (start + seconds >= now) {
    now = con.SecondsSinceMidnight();
    // The clock starts again at midnight; a pause across it goes on counting.
    if (now < start) now += kSecondsPerDay;
    if (!con.PollKeyWithin(UntilNextLook(start + seconds - now, showSpinner == 1)).empty()) {
      now = start + seconds + 1;
    }
    if (showSpinner == 1) {
      con.MoveCursor(1, 1);
      con.PrintText(std::string(1, spinner));
    }
    spinner = NextSpinner(spinner);
  }
}

}  // namespace vox
