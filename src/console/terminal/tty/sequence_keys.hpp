#pragma once

#include <optional>
#include <string_view>

#include "console/screen/keys.hpp"
#include "console/terminal/tty/key_decoder.hpp"

namespace vox {

// The key of a CSI sequence's body (what follows "ESC ["), or nothing for one that names no
// key (mouse and status reports, keys the PC keyboard does not have).
std::optional<Key> CsiKey(std::string_view body, KeyProfile profile);

// The key of an SS3 sequence's body (what follows "ESC O").
std::optional<Key> Ss3Key(std::string_view body);

// The same key pressed with Alt, as the PC keyboard reports it.
std::optional<Key> WithAlt(std::optional<Key> key);

// Alt with an ordinary character (the terminal sends ESC and the character).
std::optional<Key> AltKey(char c);

}  // namespace vox
