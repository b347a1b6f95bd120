#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/errors.hpp"
#include "console/screen/screen.hpp"
#include "console/terminal/clock.hpp"
#include "console/terminal/terminal.hpp"

namespace vox {

// The text console: the screen's rules live in Screen, this class adds what the program sees
// of it: arguments as single-precision values rounded half to even and checked (error 5),
// the keyboard, the bell and the clock. The display is shown only when the program is about
// to wait, never once per character.
class Console {
 public:
  Console(Display& display, KeySource& keys, Clock& clock);
  // Over a whole terminal: its display and its keys.
  Console(Terminal& terminal, Clock& clock) : Console(terminal, terminal, clock) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen();
  void SetTextWindow(float top, float bottom, Site site = Site::current());
  void SetColor(std::optional<float> foreground, std::optional<float> background = std::nullopt,
                std::optional<float> border = std::nullopt, Site site = Site::current());
  void MoveCursor(std::optional<float> row, std::optional<float> column = std::nullopt,
                  std::optional<float> visible = std::nullopt, Site site = Site::current());
  void PrintText(std::string_view text, bool endLine = false);
  // A 16-bit integer prints the same as the equal single-precision value.
  void PrintNumber(float value, bool endLine = false);
  std::int16_t CursorRow() const;
  std::int16_t CursorColumn() const;
  std::string WaitKey();
  // The next key, or "" when none is waiting. It never holds a key back: when none is there
  // it shows the screen and lets the terminal wait briefly for one (kPollWait); but when the
  // caller has drawn nothing, read no clock and taken no key since its last poll that found
  // none, the caller only waits for a key and cannot tell the difference, so the terminal
  // sleeps until one comes (repainting on a resize, ending on an ending signal meanwhile).
  std::string PollKey();
  // PollKey for a caller that must act again by a time of its own (a pause's end): when no key
  // is waiting the console may sleep up to `most` for one.
  std::string PollKeyWithin(std::chrono::milliseconds most);
  void Beep();
  float SecondsSinceMidnight();

  // While a field takes keys (see KeySource::setFieldOpen); FieldKeys says so for its life.
  void SetFieldOpen(bool open) { keys_.setFieldOpen(open); }

  // A new line as the fatal error report and the command interpreter start one.
  void StartNewLine() { screen_.newLine(); }
  // Whether the keyboard and the screen are a real terminal.
  bool Interactive() const { return display_.interactive(); }
  void PauseAndDiscardTypeAhead(std::chrono::milliseconds pause);
  // The hardware cursor, shown only while a command runs.
  void ShowCursor(bool visible) { screen_.setCursorVisible(visible); }
  // Ends the run as a wait would when a signal has asked the program to end, without waiting:
  // for work that goes on long between two waits, such as the copy of a large file.
  void EndIfAsked();
  // Puts the screen on the display: before a wait, before a command runs and before the
  // program ends. A screen unchanged since it was last shown is not sent again.
  void Present();

  const Screen& screen() const { return screen_; }

  // How long PollKey lets the terminal wait for a key before it answers that none is there,
  // when the caller has done something since its last poll: short enough that a key acts at
  // once, long enough that a loop that draws or reads the clock leaves the processor idle.
  static constexpr std::chrono::milliseconds kPollWait{15};

 private:
  // What a caller could have learnt or shown since a poll: the screen's version and a count
  // of the other things it can see (the clock, the bell, keys taken by WaitKey).
  struct Activity {
    std::uint64_t screenVersion;
    std::uint64_t events;
    friend bool operator==(const Activity&, const Activity&) = default;
  };
  Activity activity() const { return {screen_.version(), events_}; }
  std::string poll(std::optional<std::chrono::milliseconds> most);
  std::optional<Key> takeDeliveredKey(std::chrono::milliseconds wait);
  void ring(int bells);

  Display& display_;
  KeySource& keys_;
  Clock& clock_;
  Screen screen_;
  std::optional<std::uint64_t> presentedVersion_;
  std::uint64_t events_ = 0;
  // Set by a poll that found no key: what the caller could see then.
  std::optional<Activity> emptyPollAt_;
};

// A text at a row and column, ending the line: how the screens place each of their texts.
void PrintLineAt(Console& con, float row, float column, std::string_view text,
                 Site site = Site::current());

// A field taking keys, for the life of this object, on every path out of it.
class FieldKeys {
 public:
  explicit FieldKeys(Console& con) : con_(con) { con_.SetFieldOpen(true); }
  ~FieldKeys() { con_.SetFieldOpen(false); }
  FieldKeys(const FieldKeys&) = delete;
  FieldKeys& operator=(const FieldKeys&) = delete;

 private:
  Console& con_;
};

}  // namespace vox
