#pragma once

#include <string_view>

namespace vox {

// The terminal's input modes that the program sets while it holds the terminal, and the
// bytes that put each back. Each is undone at every end, before a loan of the terminal and
// before a suspend, and set again after.

// The kitty keyboard protocol, flag 1: every key that is not text is reported without
// ambiguity (ESC as CSI 27 u, Alt+c as CSI 99;3 u, the keypad's keys by their own numbers),
// which is all the PC keyboard needs. The push saves the terminal's flags on its stack; the
// pop puts them back, so each push is matched by one pop.
inline constexpr int kKittyDisambiguate = 1;
inline constexpr std::string_view kKittyKeysPush = "\x1b[>1u";
inline constexpr std::string_view kKittyKeysPop = "\x1b[<u";

// Bracketed paste: the terminal marks pasted text with CSI 200~ and CSI 201~.
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";

// xterm's meta-sends-escape and alt-sends-escape (private modes 1036 and 1039): Alt with a key
// as ESC and the key, where a stock xterm sends the key's character with bit 7 set. Their
// values before are saved (XTSAVE) and put back (XTRESTORE) at the end; terminals without
// these modes ignore all three.
inline constexpr std::string_view kMetaSendsEscapeOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
inline constexpr std::string_view kMetaSendsEscapeRestore = "\x1b[?1036;1039r";

}  // namespace vox
