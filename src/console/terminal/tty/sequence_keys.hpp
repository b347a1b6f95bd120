#pragma once

#include <optional>
#include <string_view>

#include "console/screen/keys.hpp"
#include "console/terminal/tty/key_decoder.hpp"

namespace vox {

// The key of a CSI sequence's body (what follows "ESC ["), or nothing for one that names no
// key (mouse and status reports, keys the PC keyboard does not have). `kittyKeys`: the kitty
// keyboard protocol is pushed, in which CSI P is F1 and not st's Delete.
std::optional<Key> CsiKey(std::string_view body, KeyProfile profile, bool kittyKeys = false);

// Whether a CSI sequence's body has the shape of a terminal's answer: a private marker
// (device attributes, mode reports, the kitty keyboard flags, mouse reports) or a cursor
// position report (row ; column R, which is also xterm's Shift+F3 and the like).
bool IsAnswerShaped(std::string_view body);

// The key of an SS3 sequence's body (what follows "ESC O").
std::optional<Key> Ss3Key(std::string_view body);

// The same key pressed with Alt, as the PC keyboard reports it.
std::optional<Key> WithAlt(std::optional<Key> key);

// Alt with an ordinary character (the terminal sends ESC and the character).
std::optional<Key> AltKey(char c);

}  // namespace vox
