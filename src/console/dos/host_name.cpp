/*
 * Maps host names and text, which are UTF-8, to and from code page 437 as DOS uses it. A name
 * converts only if every character decodes and exists in the code page and the upper-cased result
 * passes the DOS component rules; any failure yields no name at all. Text conversions never fail:
 * they pass bytes below 0x80 through unchanged.
 */
#include "console/dos/host_name.hpp"

#include <cstdint>

#include "console/dos/dos_path.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/cp437.hpp"

namespace vox {

std::optional<std::string> DosNameOfHostName(std::string_view hostName) {
  std::string dosName;
  for (std::size_t at = 0; at < hostName.size();) {
    const std::optional<char32_t> cp = NextCodePoint(hostName, at);
    if (!cp) return std::nullopt;
    const std::optional<std::uint8_t> code = UnicodeToCp437(*cp);
    if (!code) return std::nullopt;
    dosName += UpperAscii(static_cast<char>(*code));
  }
  // Checked after upper-casing, so the rules judge the name DOS will actually see.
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
    // Bytes that do not decode are kept as code page 437 bytes rather than dropped.
    if (!cp) {
      dosText += text[at++];
      continue;
    }
    const std::optional<std::uint8_t> code = UnicodeToCp437(*cp);
    // A character whose code would fall below 0x80 becomes '?', so it cannot act as a control
    // code.
    dosText += code && *code >= 0x80 ? static_cast<char>(*code) : '?';
  }
  return dosText;
}

}  // namespace vox
