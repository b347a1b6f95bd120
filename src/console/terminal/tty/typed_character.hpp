#pragma once

#include <cstddef>
#include <string_view>

#include "console/terminal/tty/output_charset.hpp"

namespace vox {

// What the bytes at the start of a terminal's input hold: a well-formed character, the first
// bytes of one that more bytes may complete, or bytes that are no character (an overlong
// form, a surrogate, a stray continuation byte, a byte the set leaves out).
enum class TypedRead { kCharacter, kPrefix, kInvalid };

// The character at the start of `s` (not empty) as a terminal set to `charset` sends it, typed
// or pasted: UTF-8 is read by the same strict reader as host names; in a single-byte set the
// byte is the whole character. `cp` and `used` are set for a character only.
TypedRead ReadTyped(Charset charset, std::string_view s, char32_t& cp, std::size_t& used);

}  // namespace vox
