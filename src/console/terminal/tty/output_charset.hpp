#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/tty/terminfo.hpp"

namespace vox {

// The character sets the program can write its code page 437 glyphs in: the locale's, as
// nl_langinfo(CODESET) names it.
enum class Charset {
  kUtf8,
  kLatin1,  // ISO 8859-1
  kLatin9,  // ISO 8859-15: Latin-1 with the euro sign and eight letters in place of others
  kCp437,   // the PC's own set: its glyphs as they are, but for the control codes
  kAscii,   // the C and POSIX locales, and any set this list does not know
};

// The set for a locale's codeset name, in any of its spellings (UTF-8, utf8, ISO-8859-1,
// ISO8859-15, ANSI_X3.4-1968, ...). A set it does not know is taken as ASCII, which every
// set the program may meet agrees with.
Charset CharsetForCodeset(std::string_view codeset);

// The character a byte of 128 or more stands for in a single-byte set, as a terminal set to
// it sends typed keys; nothing for UTF-8 (whose bytes are read together) and for ASCII.
std::optional<char32_t> CodePointOfByte(Charset charset, unsigned char byte);

// The terminal's line-drawing set, as terminfo describes it: acsc pairs each VT100 graphic
// character with the one the terminal takes for it between `on` and `off`; `enable` makes
// the set available (some terminals keep it in G1).
struct LineDrawingSet {
  std::string enable, on, off;
  std::string pairs;
  // The terminal's character for a VT100 graphic character; nothing when it has none.
  std::optional<char> find(char vt100) const;
};

// The set from the entry, else the VT100's (ESC ( 0 and ESC ( B), which every terminal that
// answers to an ANSI name has.
LineDrawingSet LineDrawingFor(std::string_view term, const std::optional<TerminfoFacts>& entry);

// How one code page 437 glyph goes to the terminal.
struct GlyphBytes {
  enum class Set : std::uint8_t {
    kEither,       // the same in and out of the line-drawing set (the blank)
    kText,         // outside the line-drawing set only
    kLineDrawing,  // inside it only
  };
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  Set set = Set::kEither;
  std::string_view view() const { return {bytes.data(), size}; }
};

// Every glyph in a character set: UTF-8 takes them all; a single-byte set takes those it has,
// draws lines, corners and shades with the terminal's line-drawing set (double lines become
// the single ones), and gives the rest its nearest ASCII look-alike.
class GlyphTable {
 public:
  explicit GlyphTable(Charset charset = Charset::kUtf8, LineDrawingSet lineDrawing = {});

  const GlyphBytes& operator[](std::uint8_t code) const { return glyphs_[code]; }
  Charset charset() const { return charset_; }
  const LineDrawingSet& lineDrawing() const { return lineDrawing_; }
  // Whether any glyph is drawn with the line-drawing set.
  bool usesLineDrawing() const { return usesLineDrawing_; }

 private:
  Charset charset_;
  LineDrawingSet lineDrawing_;
  std::array<GlyphBytes, 256> glyphs_{};
  bool usesLineDrawing_ = false;
};

}  // namespace vox
