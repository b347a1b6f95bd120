#include "console/terminal/tty/bracketed_paste.hpp"

#include <algorithm>
#include <optional>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/typed_character.hpp"

namespace vox {
namespace {

// The longest suffix of `s` that may be the start of the paste's end.
std::size_t PasteEndPrefix(std::string_view s) {
  for (std::size_t n = std::min(s.size(), kPasteEnd.size() - 1); n > 0; --n) {
    if (s.substr(s.size() - n) == kPasteEnd.substr(0, n)) return n;
  }
  return 0;
}

}  // namespace

BracketedPaste::Taken BracketedPaste::take(std::string_view s, bool final) {
  const std::size_t room = kLongest - bytes_.size();
  const std::size_t end = s.find(kPasteEnd);
  if (end != std::string_view::npos && end <= room) {
    bytes_.append(s.substr(0, end));
    return {end + kPasteEnd.size(), true};
  }
  // What is surely pasted text: all but what may yet be the start of the end.
  const std::size_t text = end != std::string_view::npos ? end
                           : final                       ? s.size()
                                                         : s.size() - PasteEndPrefix(s);
  if (text > room) {
    bytes_.append(s.substr(0, room));
    return {room, true};
  }
  bytes_.append(s.substr(0, text));
  return {text, final};
}

std::string BracketedPaste::finish(Charset charset) {
  std::string text = PastedCharacters(bytes_, charset);
  bytes_.clear();
  return text;
}

std::string PastedCharacters(std::string_view bytes, Charset charset) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t cp = 0;
    std::size_t used = 0;
    // The paste is whole: a character its end cuts short is no character.
    if (ReadTyped(charset, bytes.substr(at), cp, used) != TypedRead::kCharacter) {
      ++at;  // no character: dropped byte by byte, as typed
      continue;
    }
    at += used;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
    const std::optional<std::uint8_t> code = UnicodeToCp437(cp);
    if (code && *code >= 0x20 && *code != 0x7F) text += static_cast<char>(*code);
  }
  return text;
}

}  // namespace vox
