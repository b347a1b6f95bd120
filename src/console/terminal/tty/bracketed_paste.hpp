#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/terminal/tty/output_charset.hpp"

namespace vox {

// The body of the sequence that starts a bracketed paste (CSI 200~); CSI 201~ ends it.
inline constexpr std::string_view kPasteStart = "200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";

// The text of one bracketed paste, taken as its bytes come, in reads cut anywhere.
class BracketedPaste {
 public:
  // A paste whose end never comes ends after this many bytes, far more than any field takes;
  // what follows is read as typed.
  static constexpr std::size_t kLongest = 16384;

  struct Taken {
    std::size_t used;  // bytes that belonged to the paste, its end included
    bool ended;
  };
  // Takes the paste's bytes from the start of `bytes`, all but what may yet be the start of
  // the end; `final`: no more bytes will come, so the paste ends with these.
  Taken take(std::string_view bytes, bool final);
  // The paste's characters, its bytes read in `charset` (PastedCharacters); the reader is
  // empty again.
  std::string finish(Charset charset);

 private:
  std::string bytes_;
};

// The characters of pasted text in code page 437, its bytes read in `charset` as typed keys
// are, since the terminal pastes in the set it types in: line ends, control characters,
// bytes that are no character and characters the code page lacks are dropped, and so are
// the glyphs of codes below 32 and 127, which would act as keys (U+266A is code 13, ENTER).
std::string PastedCharacters(std::string_view bytes, Charset charset);

}  // namespace vox
