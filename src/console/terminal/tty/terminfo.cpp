/*
 * Reads a compiled terminfo entry and extracts the few facts the renderer uses. TerminfoFolders
 * lists where to look, in search order. ReadTerminfo tries each folder under both the first letter
 * and its hex code. ReadEntryFile loads only small regular files. ParseTerminfo walks the header's
 * section sizes to reach the boolean, number and string-offset sections. The parser checks those
 * sizes against the entry's length before reading. A file that fails to read or parse only moves
 * the search on to the next path.
 */
#include "console/terminal/tty/terminfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vox {
namespace {

constexpr int kClassicMagic = 0432;
constexpr int kWideNumbersMagic = 01036;  // numbers stored in 32 bits

// Where each capability stands in its section; fixed by the compiled format.
constexpr int kBceBoolean = 28;
constexpr int kColorsNumber = 13;
constexpr int kCsrString = 3;
constexpr int kHpaString = 8;
constexpr int kCupString = 10;
constexpr int kDl1String = 22;
constexpr int kSmacsString = 25;
constexpr int kEchString = 37;
constexpr int kRmacsString = 38;
constexpr int kIl1String = 53;
constexpr int kDlString = 106;
constexpr int kIlString = 110;
constexpr int kRepString = 121;
constexpr int kVpaString = 127;
constexpr int kAcscString = 146;
constexpr int kEnacsString = 155;

// The largest compiled entries, with every extension, stay well below this.
constexpr std::size_t kMostEntryBytes = 1 << 16;

// A string capability without its padding ($<5>, $<2*/>), which a terminal never sees.
std::string WithoutPadding(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Example: "ab$<5>c" becomes "abc". A "$<" without a closing '>' is kept as text.
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The whole of a regular file of at most kMostEntryBytes; nothing for anything else. The open
// does not wait (a FIFO without a writer, a device that is not ready), and what is not a
// regular file is closed unread.
std::optional<std::string> ReadEntryFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // The size is checked before reading, so the buffer is allocated once and never exceeds
  // kMostEntryBytes.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::size_t>(st.st_size) > kMostEntryBytes) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t size = 0;
  // The loop reads until the buffer is full or the file ends, and retries on EINTR. A file that
  // turns out shorter is cut to what was read.
  for (ssize_t n;
       size < bytes.size() && (n = read(fd, bytes.data() + size, bytes.size() - size)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(size);
  return bytes;
}

int Short(std::string_view bytes, std::size_t at) {
  const auto lo = static_cast<unsigned char>(bytes[at]);
  const auto hi = static_cast<unsigned char>(bytes[at + 1]);
  // The value is little-endian and sign-extended through int16_t, so 0xFFFF reads as -1, which the
  // callers' >= 0 tests reject.
  return static_cast<std::int16_t>(lo | (hi << 8));
}

std::int32_t Long(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The bytes are assembled from the highest down, so the value is read little-endian.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<TerminfoFacts> ParseTerminfo(std::string_view entry) {
  // The header takes 12 bytes; this reads its first five 16-bit values.
  if (entry.size() < 12) return std::nullopt;
  const int magic = Short(entry, 0);
  if (magic != kClassicMagic && magic != kWideNumbersMagic) return std::nullopt;
  const int numberSize = magic == kWideNumbersMagic ? 4 : 2;
  const int namesSize = Short(entry, 2), booleans = Short(entry, 4), numbers = Short(entry, 6);
  const int strings = Short(entry, 8);
  if (namesSize < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;

  std::size_t at = 12 + static_cast<std::size_t>(namesSize);
  const std::size_t booleanStart = at;
  at += static_cast<std::size_t>(booleans);
  // Example: names 20 and booleans 37 put at at 12 + 20 + 37 = 69, which is padded to 70.
  at += at % 2;  // numbers start on an even byte
  const std::size_t numberStart = at;
  at += static_cast<std::size_t>(numbers) * numberSize;
  const std::size_t stringStart = at;
  at += static_cast<std::size_t>(strings) * 2;
  // Once the sections fit, each offset read below lies inside the entry. The text a string offset
  // points to is checked separately in stringValue.
  if (at > entry.size()) return std::nullopt;

  const std::size_t tableStart = at;
  auto hasString = [&](int index) {
    // An index past the section, or a negative offset, means the capability is absent.
    return index < strings && Short(entry, stringStart + 2 * static_cast<std::size_t>(index)) >= 0;
  };
  // A string's text, up to its NUL; empty when absent or when it lies outside the entry.
  auto stringValue = [&](int index) -> std::string {
    if (!hasString(index)) return {};
    const std::size_t from =
        tableStart + static_cast<std::size_t>(Short(entry, stringStart + 2 * index));
    if (from >= entry.size()) return {};
    const std::size_t end = entry.find('\0', from);
    if (end == std::string_view::npos) return {};
    return WithoutPadding(entry.substr(from, end - from));
  };
  TerminfoFacts facts;
  // Only a byte of exactly 1 counts as set.
  facts.backgroundErase = kBceBoolean < booleans && entry[booleanStart + kBceBoolean] == 1;
  if (kColorsNumber < numbers) {
    const std::size_t place = numberStart + static_cast<std::size_t>(kColorsNumber) * numberSize;
    const int colors = numberSize == 4 ? Long(entry, place) : Short(entry, place);
    // A negative count leaves facts.colors as TerminfoFacts initialises it.
    if (colors >= 0) facts.colors = colors;
  }
  facts.eraseChars = hasString(kEchString);
  facts.repeatChar = hasString(kRepString);
  facts.columnAddress = hasString(kHpaString);
  facts.rowAddress = hasString(kVpaString);
  facts.cursorAddress = hasString(kCupString);
  facts.scrollRegion = hasString(kCsrString);
  // Either the counted form or the single-line form is enough.
  facts.insertLines = hasString(kIlString) || hasString(kIl1String);
  facts.deleteLines = hasString(kDlString) || hasString(kDl1String);
  facts.lineDrawingPairs = stringValue(kAcscString);
  facts.lineDrawingOn = stringValue(kSmacsString);
  facts.lineDrawingOff = stringValue(kRmacsString);
  facts.lineDrawingEnable = stringValue(kEnacsString);
  return facts;
}

std::vector<std::string> TerminfoFolders() {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                           "/usr/lib/terminfo"};
  std::vector<std::string> folders;
  // The search order is TERMINFO, then ~/.terminfo, then TERMINFO_DIRS, then the system folders.
  if (const char* own = std::getenv("TERMINFO"); own && *own) folders.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs && *dirs) {
    std::string_view rest = dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      // An empty part, from a leading, trailing or doubled colon, stands for the system folders at
      // that place. They are still appended at the end, so "a::b" gives a, the system folders, b,
      // and then the system folders again.
      if (part.empty()) {
        folders.insert(folders.end(), system.begin(), system.end());
      } else {
        folders.emplace_back(part);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  folders.insert(folders.end(), system.begin(), system.end());
  return folders;
}

std::optional<TerminfoFacts> ReadTerminfo(std::string_view term,
                                          const std::vector<std::string>& folders) {
  // A name with a slash or a leading dot is refused, so it can neither add folders to the built
  // path nor be "." or "..".
  if (term.empty() || term.find('/') != std::string_view::npos || term.front() == '.') {
    return std::nullopt;
  }
  char hex[3];
  // Example: TERM=xterm is looked up as x/xterm and then as 78/xterm in each folder, before the
  // next folder is tried.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term.front()));
  for (const std::string& folder : folders) {
    for (const std::string& letter : {std::string(1, term.front()), std::string(hex)}) {
      const std::string path = folder + "/" + letter + "/" + std::string(term);
      const std::optional<std::string> bytes = ReadEntryFile(path);
      if (!bytes) continue;
      // A file that does not parse moves the search on to the next path rather than ending it.
      if (auto facts = ParseTerminfo(*bytes)) return facts;
    }
  }
  return std::nullopt;
}

}  // namespace vox
