#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vox {

// The glyph of every code page 437 code as a Unicode code point; 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 code of a code point typed on the host, when the code page has it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

void AppendUtf8(std::string& out, char32_t codePoint);

// Code page 437 text as UTF-8, one glyph per byte.
std::string Cp437ToUtf8(std::string_view text);

// The code point of strict UTF-8 (no overlong forms, no surrogates) at `at`, which is moved
// past it; nothing, with `at` left where it was, where the text there is not well-formed.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at);

}  // namespace vox
