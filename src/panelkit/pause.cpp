#include "panelkit/pause.hpp"

#include <string>

#include "console/glyphs.hpp"

namespace vox {
namespace {

constexpr float kSecondsPerDay = 86400;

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
    if (!con.PollKey().empty()) now = start + seconds + 1;
    if (showSpinner == 1) {
      con.MoveCursor(1, 1);
      con.PrintText(std::string(1, spinner));
    }
    spinner = NextSpinner(spinner);
  }
}

}  // namespace vox
