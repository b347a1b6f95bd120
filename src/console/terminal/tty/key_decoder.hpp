#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/keys.hpp"

namespace vox {

// Where terminals disagree on a sequence: CSI 23~ and 24~ are F11 and F12 on xterm, tmux,
// screen and the Linux console, but Shift+F1 and Shift+F2 on rxvt and PuTTY, which send the
// shifted F3-F10 as CSI 25~-34~ where the others send shifted F1-F8.
enum class KeyProfile { kXterm, kRxvt };

KeyProfile ProfileForTerm(std::string_view term);

// Turns the bytes a terminal sends into PC keys: ordinary characters as code page 437 codes,
// everything else as scan codes. Pure: bytes and the time in milliseconds go in, keys come
// out. A lone ESC is told from the start of a sequence by waiting `escDelayMs` for more.
class KeyDecoder {
 public:
  // Without `altPrefix`, ESC and a character are two keys, not Alt with the character: for
  // keys read from a file, where nothing tells a typed pause.
  KeyDecoder(KeyProfile profile, int escDelayMs, bool altPrefix = true)
      : profile_(profile), escDelayMs_(escDelayMs), altPrefix_(altPrefix) {}

  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& out);
  // Decides what waiting has made clear: a lone ESC, an Alt key, a broken sequence dropped.
  void expire(std::int64_t nowMs, std::vector<Key>& out);
  // No more bytes will come: decide everything now.
  void flush(std::vector<Key>& out);
  // When expire() has something to decide.
  std::optional<std::int64_t> deadline() const;

 private:
  enum class Parse { kDone, kIncomplete };
  Parse parseOne(bool final, std::vector<Key>& out);
  // A sequence introduced by ESC [ or ESC O at `at`; the bytes it used, 0 when incomplete.
  std::size_t parseSequence(std::size_t at, bool alt, bool final, std::vector<Key>& out);
  void drain(bool final, std::vector<Key>& out);

  KeyProfile profile_;
  int escDelayMs_;
  bool altPrefix_;
  std::string pending_;
  std::int64_t lastByteMs_ = 0;
  bool skippingGarbage_ = false;  // inside an overlong sequence that a read cut short
};

}  // namespace vox
