#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/tty/terminfo.hpp"

namespace vox {

// What a terminal does beyond the VT100's cursor keys, erasing and SGR colours, as far as the
// renderer relies on it. A feature a terminal lacks is never sent to it.
struct TerminalFeatures {
  bool eightColors = false;         // bright foregrounds as bold, no SGR 90-97
  bool backgroundErase = false;     // erased cells take the current background (bce)
  bool eraseChars = false;          // ECH erases a run without moving the cursor
  bool absoluteColumnRow = false;   // CHA and VPA
  bool blinkShowsOnBlanks = false;  // blink lights the background, even of a blank
  bool insertDeleteLines = false;   // IL and DL
  bool scrollRegion = false;        // DECSTBM, inside which line feeds and reverse index scroll
  // Mode 2026: the terminal shows what comes between its set and its reset at once. Only the
  // terminal's own answer to DECRQM sets it.
  bool synchronizedOutput = false;
  // REP, which repeats the glyph just written: the entry lists it, so the terminal is asked
  // whether it repeats one-byte glyphs and whether glyphs of several bytes too (tmux, for
  // one, repeats one-byte glyphs only). Until it answers, nothing is repeated.
  bool repeatListed = false;
  bool repeatChar = false;
  bool repeatWide = false;
};

// The kinds of terminal the renderer knows by name, for a TERM without a terminfo entry.
namespace family {
// xterm and the terminals that answer to its name.
inline constexpr TerminalFeatures kXterm{.backgroundErase = true,
                                         .eraseChars = true,
                                         .absoluteColumnRow = true,
                                         .insertDeleteLines = true,
                                         .scrollRegion = true,
                                         .repeatListed = true};
// The Linux console: erasing in the current colours, eight colours, blink as a bright
// background.
inline constexpr TerminalFeatures kLinux{.eightColors = true,
                                         .backgroundErase = true,
                                         .eraseChars = true,
                                         .absoluteColumnRow = true,
                                         .blinkShowsOnBlanks = true,
                                         .insertDeleteLines = true,
                                         .scrollRegion = true};
// tmux and screen as their entries describe them: no erasing in colour promised, and eight
// colours unless the name says more.
inline constexpr TerminalFeatures kMultiplexer{.eightColors = true,
                                               .absoluteColumnRow = true,
                                               .insertDeleteLines = true,
                                               .scrollRegion = true};
// VT100-like and ANSI terminals with eight colours.
inline constexpr TerminalFeatures kEightColor{.eightColors = true, .scrollRegion = true};
// Any other terminal: the VT100's sequences and sixteen colours.
inline constexpr TerminalFeatures kPlain{.scrollRegion = true};
}  // namespace family

// The features of a TERM by its name alone.
TerminalFeatures KnownFeatures(std::string_view term);

// The features of a TERM: from its terminfo entry where one was found, else by its name.
// Eight colours where the entry says fewer than sixteen (or the name is one of the eight-
// colour terminals); the blink of the Linux console goes by the name.
TerminalFeatures FeaturesFor(std::string_view term, const std::optional<TerminfoFacts>& entry);

// Why the program cannot draw on this terminal, as the line to write on standard error before
// ending with status 2; nothing when it can. A terminal that cannot place its cursor (TERM=dumb,
// or an entry without cup) cannot show a screen; a TERM without an entry is taken to be
// xterm-compatible, as most terminals are.
std::optional<std::string> RefusalFor(std::string_view term,
                                      const std::optional<TerminfoFacts>& entry);

}  // namespace vox
