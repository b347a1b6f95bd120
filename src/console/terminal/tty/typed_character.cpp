#include "console/terminal/tty/typed_character.hpp"

#include <optional>
#include <string>

#include "console/screen/cp437.hpp"

namespace vox {
namespace {

// Length of the UTF-8 sequence a lead byte starts, or 0 for a byte that cannot lead one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

TypedRead ReadUtf8(std::string_view s, char32_t& cp, std::size_t& used) {
  const std::size_t length = Utf8Length(static_cast<unsigned char>(s[0]));
  if (length == 0) return TypedRead::kInvalid;
  if (s.size() >= length) {
    std::size_t at = 0;
    const std::optional<char32_t> read = NextCodePoint(s, at);
    if (!read) return TypedRead::kInvalid;
    cp = *read;
    used = at;
    return TypedRead::kCharacter;
  }
  // Cut short: it can still become a character when its lowest or its highest completion is
  // one. The code points that share a prefix form one range, and the code points the reader
  // refuses (overlong forms below, surrogates and those above U+10FFFF) are ranges too, so a
  // prefix whose both ends are refused can only end refused.
  for (const char fill : {'\x80', '\xBF'}) {
    std::string whole(s);
    whole.append(length - s.size(), fill);
    std::size_t at = 0;
    if (NextCodePoint(whole, at)) return TypedRead::kPrefix;
  }
  return TypedRead::kInvalid;
}

}  // namespace

TypedRead ReadTyped(Charset charset, std::string_view s, char32_t& cp, std::size_t& used) {
  if (charset == Charset::kUtf8) return ReadUtf8(s, cp, used);
  const std::optional<char32_t> inSet = CodePointOfByte(charset, static_cast<unsigned char>(s[0]));
  if (!inSet) return TypedRead::kInvalid;
  cp = *inSet;
  used = 1;
  return TypedRead::kCharacter;
}

}  // namespace vox
