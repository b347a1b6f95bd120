#include "console/terminal/tty/output_charset.hpp"

#include <cctype>

#include "console/screen/cp437.hpp"

namespace vox {
namespace {

// The byte of a code point in a single-byte set; nothing where the set lacks it.
std::optional<std::uint8_t> SingleByte(Charset charset, std::uint8_t cp437, char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<std::uint8_t>(u);
  switch (charset) {
    case Charset::kLatin1:
      if (u >= 0xA0 && u <= 0xFF) return static_cast<std::uint8_t>(u);
      return std::nullopt;
    case Charset::kLatin9: {
      // The eight places where 8859-15 differs from 8859-1.
      struct Swap {
        char32_t u;
        std::uint8_t byte;
      };
      static constexpr Swap kSwaps[] = {{U'\u20AC', 0xA4}, {U'\u0160', 0xA6}, {U'\u0161', 0xA8},
                                        {U'\u017D', 0xB4}, {U'\u017E', 0xB8}, {U'\u0152', 0xBC},
                                        {U'\u0153', 0xBD}, {U'\u0178', 0xBE}};
      for (const Swap& swap : kSwaps) {
        if (swap.u == u) return swap.byte;
      }
      for (const Swap& swap : kSwaps) {
        if (swap.byte == u) return std::nullopt;  // taken by another glyph
      }
      if (u >= 0xA0 && u <= 0xFF) return static_cast<std::uint8_t>(u);
      return std::nullopt;
    }
    case Charset::kCp437:
      // The codes below 32 and 127 would be taken as control codes.
      if (cp437 >= 0x80) return cp437;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The VT100 graphic character that draws a glyph: lines and corners (double and mixed ones
// as single), shades, blocks as scan lines, and the few symbols the set has.
std::optional<char> Vt100Graphic(char32_t u) {
  if (u >= 0x2500 && u <= 0x256C) {
    // Box drawing: which arms the glyph has, whatever their weight.
    struct Arms {
      char32_t u;
      char vt100;
    };
    static constexpr Arms kBoxes[] = {
        {U'\u2500', 'q'}, {U'\u2502', 'x'}, {U'\u250C', 'l'}, {U'\u2510', 'k'}, {U'\u2514', 'm'},
        {U'\u2518', 'j'}, {U'\u251C', 't'}, {U'\u2524', 'u'}, {U'\u252C', 'w'}, {U'\u2534', 'v'},
        {U'\u253C', 'n'}, {U'\u2550', 'q'}, {U'\u2551', 'x'}, {U'\u2552', 'l'}, {U'\u2553', 'l'},
        {U'\u2554', 'l'}, {U'\u2555', 'k'}, {U'\u2556', 'k'}, {U'\u2557', 'k'}, {U'\u2558', 'm'},
        {U'\u2559', 'm'}, {U'\u255A', 'm'}, {U'\u255B', 'j'}, {U'\u255C', 'j'}, {U'\u255D', 'j'},
        {U'\u255E', 't'}, {U'\u255F', 't'}, {U'\u2560', 't'}, {U'\u2561', 'u'}, {U'\u2562', 'u'},
        {U'\u2563', 'u'}, {U'\u2564', 'w'}, {U'\u2565', 'w'}, {U'\u2566', 'w'}, {U'\u2567', 'v'},
        {U'\u2568', 'v'}, {U'\u2569', 'v'}, {U'\u256A', 'n'}, {U'\u256B', 'n'}, {U'\u256C', 'n'},
    };
    for (const Arms& box : kBoxes) {
      if (box.u == u) return box.vt100;
    }
    return std::nullopt;
  }
  switch (u) {
    case U'\u2591':  // the three shades: the checkerboard
    case U'\u2592':
    case U'\u2593':
      return 'a';
    case U'\u2588':  // the full block
      return '0';
    case U'\u2584':  // the lower half block: the lowest scan line
      return 's';
    case U'\u2580':  // the upper half block: the highest scan line
      return 'o';
    case U'\u2666':
      return '`';
    case U'\u00B0':
      return 'f';
    case U'\u00B1':
      return 'g';
    case U'\u2264':
      return 'y';
    case U'\u2265':
      return 'z';
    case U'\u03C0':
      return '{';
    case U'\u00A3':
      return '}';
    case U'\u00B7':
    case U'\u2219':
      return '~';
    default:
      return std::nullopt;
  }
}

// An ASCII look-alike of every code page 437 glyph, for what neither the set nor the line-
// drawing set has: letters without their accents, arrows as carets, lines as - | +.
constexpr std::string_view kAsciiLook =
    " oo****oooooodd*><|!PS-|^v><L-^v"  // 0-31 (0 shows as a blank)
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"  // 32-127
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"                                   // 128-175
    ".:#|++++++|+++++++++-++++++++=+++++++++++++#_||~"                                   // 176-223
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";                                                  // 224-255
static_assert(kAsciiLook.size() == 256);

}  // namespace

Charset CharsetForCodeset(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_')
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (name == "UTF8") return Charset::kUtf8;
  if (name == "ISO88591" || name == "LATIN1" || name == "ISO885911987") return Charset::kLatin1;
  if (name == "ISO885915" || name == "LATIN9") return Charset::kLatin9;
  if (name == "IBM437" || name == "CP437") return Charset::kCp437;
  return Charset::kAscii;
}

std::optional<char> LineDrawingSet::find(char vt100) const {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == vt100) return pairs[i + 1];
  }
  return std::nullopt;
}

LineDrawingSet LineDrawingFor(std::string_view term, const std::optional<TerminfoFacts>& entry) {
  if (entry) {
    return {entry->lineDrawingEnable, entry->lineDrawingOn, entry->lineDrawingOff,
            entry->lineDrawingPairs};
  }
  if (term == "dumb") return {};
  return {"", "\x1b(0", "\x1b(B", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};
}

GlyphTable::GlyphTable(Charset charset, LineDrawingSet lineDrawing)
    : charset_(charset), lineDrawing_(std::move(lineDrawing)) {
  const bool canShift = !lineDrawing_.on.empty() && !lineDrawing_.off.empty();
  for (int code = 0; code < 256; ++code) {
    GlyphBytes& glyph = glyphs_[code];
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    auto single = [&glyph](char byte, GlyphBytes::Set set) {
      glyph.bytes[0] = byte;
      glyph.size = 1;
      glyph.set = set;
    };
    if (u == U' ') {
      single(' ', GlyphBytes::Set::kEither);
    } else if (charset_ == Charset::kUtf8) {
      std::string bytes;
      AppendUtf8(bytes, u);
      for (std::size_t i = 0; i < bytes.size(); ++i) glyph.bytes[i] = bytes[i];
      glyph.size = static_cast<std::uint8_t>(bytes.size());
      glyph.set = GlyphBytes::Set::kEither;
    } else if (const auto byte = SingleByte(charset_, static_cast<std::uint8_t>(code), u)) {
      single(static_cast<char>(*byte), GlyphBytes::Set::kText);
    } else if (const auto vt100 = canShift ? Vt100Graphic(u) : std::nullopt;
               vt100 && lineDrawing_.find(*vt100)) {
      single(*lineDrawing_.find(*vt100), GlyphBytes::Set::kLineDrawing);
      usesLineDrawing_ = true;
    } else if (vt100 && *vt100 == '0' && lineDrawing_.find('a')) {
      // A full block where the terminal has no block: the checkerboard comes nearest.
      single(*lineDrawing_.find('a'), GlyphBytes::Set::kLineDrawing);
      usesLineDrawing_ = true;
    } else {
      single(kAsciiLook[code], GlyphBytes::Set::kText);
    }
  }
}

std::optional<char32_t> CodePointOfByte(Charset charset, unsigned char byte) {
  if (byte < 0x80) return byte;
  switch (charset) {
    case Charset::kLatin1:
      return byte;
    case Charset::kLatin9:
      // The eight places where Latin-9 differs from Latin-1.
      switch (byte) {
        case 0xA4:
          return U'\u20AC';
        case 0xA6:
          return U'\u0160';
        case 0xA8:
          return U'\u0161';
        case 0xB4:
          return U'\u017D';
        case 0xB8:
          return U'\u017E';
        case 0xBC:
          return U'\u0152';
        case 0xBD:
          return U'\u0153';
        case 0xBE:
          return U'\u0178';
        default:
          return byte;
      }
    case Charset::kCp437:
      return Cp437ToUnicode(byte);
    case Charset::kUtf8:
    case Charset::kAscii:
      break;
  }
  return std::nullopt;
}

}  // namespace vox
