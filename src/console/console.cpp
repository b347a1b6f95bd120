/*
 * Carries out the program's screen, keyboard, bell and clock requests over a Screen it owns and a
 * display, key source and clock it is given. Float arguments pass through Checked, which raises
 * before any state changes. Output changes only the Screen, and Present sends it to the display
 * when its version has moved. Each wait, beep or clock read bumps events_, which together with the
 * screen version lets poll tell a caller that only waits for a key from one that is busy.
 */
#include "console/console.hpp"

#include <algorithm>

#include "console/screen/number_form.hpp"
#include "console/screen/whole_number.hpp"

namespace vox {
Console::Console(Display& display, KeySource& keys, Clock& clock)
    : display_(display), keys_(keys), clock_(clock) {}

void Console::ClearScreen() { screen_.clearWindow(); }

void Console::SetTextWindow(float top, float bottom, Site site) {
  const int wholeTop = Checked(top, 1, kScreenRows, site);
  // The bottom is checked with the checked top as its lower bound, so 10 then 5 raises while 5 and
  // 5 give a one-row window.
  const int wholeBottom = Checked(bottom, wholeTop, kScreenRows, site);
  screen_.setWindow(wholeTop, wholeBottom);
}

void Console::SetColor(std::optional<float> foreground, std::optional<float> background,
                       std::optional<float> border, Site site) {
  // A call with no argument at all raises, but any one argument is enough; an omitted colour keeps
  // the screen's current one.
  if (!foreground && !background && !border) Raise(err::kIllegalFunctionCall, site);
  const int fore = foreground ? Checked(*foreground, 0, 31, site) : screen_.foreColor();
  const int back = background ? Checked(*background, 0, 15, site) : screen_.backColor();
  const std::optional<int> edge =
      border ? std::optional<int>(Checked(*border, 0, 15, site)) : std::nullopt;
  // All three values are checked before anything is set, so a bad border leaves the colours
  // unchanged too.
  screen_.setColors(fore, back);
  if (edge) screen_.setBorder(*edge);
}

void Console::MoveCursor(std::optional<float> row, std::optional<float> column,
                         std::optional<float> visible, Site site) {
  int newRow = screen_.cursorRow();
  if (row) {
    newRow = Checked(*row, 1, kScreenRows, site);
    const bool inWindow = newRow >= screen_.windowTop() && newRow <= screen_.windowBottom();
    // The last row stays reachable outside the window when the window ends above it; any other row
    // outside the window raises.
    const bool spareRow25 = newRow == kScreenRows && screen_.windowBottom() < kScreenRows;
    if (!inWindow && !spareRow25) Raise(err::kIllegalFunctionCall, site);
  }
  const int newColumn = column ? Checked(*column, 1, kScreenColumns, site) : screen_.cursorColumn();
  const std::optional<int> shown =
      visible ? std::optional<int>(Checked(*visible, 0, 1, site)) : std::nullopt;
  screen_.moveCursor(newRow, newColumn);
  if (shown) screen_.setCursorVisible(*shown == 1);
}

void Console::PrintText(std::string_view text, bool endLine) {
  ring(screen_.printItem(text, endLine));
}

void Console::PrintNumber(float value, bool endLine) { PrintText(NumberForm(value), endLine); }

std::int16_t Console::CursorRow() const { return static_cast<std::int16_t>(screen_.reportedRow()); }

std::int16_t Console::CursorColumn() const {
  return static_cast<std::int16_t>(screen_.reportedColumn());
}

std::optional<Key> Console::takeDeliveredKey(std::chrono::milliseconds wait) {
  std::optional<Key> key = keys_.readKey(wait);
  // An extended key whose scan code is not delivered is dropped as if none had come, so WaitKey
  // keeps waiting and poll reports nothing.
  if (key && key->isExtended() && !IsDeliveredScanCode(key->scan)) return std::nullopt;
  return key;
}

std::string Console::WaitKey() {
  // Counting the wait as an event changes activity(), so an idle-poll record no longer matches and
  // the next empty poll uses the short wait.
  ++events_;
  Present();
  for (;;) {
    const std::optional<Key> key = takeDeliveredKey(KeySource::kForever);
    // An extended key and Ctrl+Break both come as the single character 0.
    if (key) return std::string(1, static_cast<char>(key->ch));
  }
}

std::string Console::PollKey() { return poll(std::nullopt); }

std::string Console::PollKeyWithin(std::chrono::milliseconds most) { return poll(most); }

std::string Console::poll(std::optional<std::chrono::milliseconds> most) {
  std::optional<Key> key = takeDeliveredKey(std::chrono::milliseconds{0});
  if (!key) {
    // A caller that has drawn nothing, read no clock and taken no key since its last poll
    // found none cannot tell how long this one takes: its loop only waits for a key, so the
    // terminal sleeps until one comes (a signal or a resize still wakes it).
    const bool onlyWaiting = emptyPollAt_ == activity();
    // With the same screen version and event count as at the last empty poll, the wait is
    // unbounded; otherwise it is kPollWait. A given `most` overrides both, with a negative value
    // clamped to zero.
    std::chrono::milliseconds wait = onlyWaiting ? KeySource::kForever : kPollWait;
    if (most) wait = std::max(*most, std::chrono::milliseconds{0});
    Present();
    key = takeDeliveredKey(wait);
  }
  std::string text;
  if (key && key->isExtended()) {
    // An extended key becomes two characters, 0 then its scan code. Ctrl+Break yields an empty
    // string here, while WaitKey returns it as a single 0.
    text = std::string{'\0', static_cast<char>(key->scan)};
  } else if (key && !key->isCtrlBreak()) {
    text = std::string(1, static_cast<char>(key->ch));
  }
  // Only an empty result records the activity; a key taken clears the record, so the following
  // poll cannot sleep without bound.
  emptyPollAt_ = text.empty() ? std::optional<Activity>(activity()) : std::nullopt;
  return text;
}

void Console::Present() {
  // presentedVersion_ starts empty, so the first call always presents.
  if (presentedVersion_ == screen_.version()) return;
  display_.present(screen_);
  presentedVersion_ = screen_.version();
}

void Console::EndIfAsked() {
  if (keys_.endAsked()) throw ProgramEnd{0};
}

void Console::Beep() {
  ++events_;
  display_.beep();
}

float Console::SecondsSinceMidnight() {
  ++events_;
  return static_cast<float>(clock_.secondsSinceMidnight());
}

void Console::PauseAndDiscardTypeAhead(std::chrono::milliseconds pause) {
  ++events_;
  Present();
  keys_.pauseAndDiscardTypeAhead(pause);
}

void PrintLineAt(Console& con, float row, float column, std::string_view text, Site site) {
  con.MoveCursor(row, column, std::nullopt, site);
  con.PrintText(text, true);
}

// Each bell that printItem reports goes through Beep, so printed bells also count as events.
void Console::ring(int bells) {
  for (int i = 0; i < bells; ++i) Beep();
}

}  // namespace vox
