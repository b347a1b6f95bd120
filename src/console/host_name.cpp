/*
 * Converts between host names and text in UTF-8 and DOS names and text in code page 437. Names are
 * strict: an invalid byte sequence, or a character with no code page 437 form, makes the host
 * entry invisible to DOS. Text is lenient: invalid bytes are copied through unchanged, and
 * characters that cannot be shown become '?'.
 */
#include "console/host_name.hpp"

#include <cstdint>

#include "console/ascii.hpp"
#include "console/cp437.hpp"
#include "console/dos_path.hpp"

namespace vox {
namespace {

// The next code point of strict UTF-8 (no overlong forms, no surrogates), or nothing.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // The caller guarantees that at < text.size(). On failure `at` is left unchanged, so each caller
  // decides how to step past the bad byte.
  const std::uint8_t lead = byte(at);
  int length;
  char32_t cp;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused.
  if (at + length > text.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // Refuses overlong forms: E0 80 80 decodes to 0, which is below 0x800, the smallest value that
  // needs three bytes.
  const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += length;
  return cp;
}

}  // namespace

std::optional<std::string> DosNameOfHostName(std::string_view hostName) {
  std::string dosName;
  for (std::size_t at = 0; at < hostName.size();) {
    const std::optional<char32_t> cp = NextCodePoint(hostName, at);
    if (!cp) return std::nullopt;
    const std::optional<std::uint8_t> code = UnicodeToCp437(*cp);
    if (!code) return std::nullopt;
    dosName += UpperAscii(static_cast<char>(*code));
  }
  // The name rules are applied to the converted, upper-cased name, not to the host bytes.
  if (!IsValidDosComponent(dosName, Wildcards::kRefused)) return std::nullopt;
  return dosName;
}

std::string HostNameOfDosName(std::string_view dosName) { return Cp437ToUtf8(dosName); }

std::string HostTextOfDosText(std::string_view text) {
  std::string hostText;
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      hostText += c;
    } else {
      AppendUtf8(hostText, Cp437ToUnicode(code));
    }
  }
  return hostText;
}

std::string DosTextOfHostText(std::string_view text) {
  std::string dosText;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<std::uint8_t>(text[at]) < 0x80) {
      dosText += text[at++];
      continue;
    }
    const std::optional<char32_t> cp = NextCodePoint(text, at);
    if (!cp) {
      // An invalid byte passes through as its raw value, and only that byte is skipped.
      dosText += text[at++];
      continue;
    }
    const std::optional<std::uint8_t> code = UnicodeToCp437(*cp);
    // A non-ASCII character whose code would fall below 0x80 becomes '?', so every output byte
    // below 0x80 comes from that same ASCII byte in the input.
    dosText += code && *code >= 0x80 ? static_cast<char>(*code) : '?';
  }
  return dosText;
}

}  // namespace vox
