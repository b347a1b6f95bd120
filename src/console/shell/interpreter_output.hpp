#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vox {

// What the interpreter COMSPEC names writes, in the host's UTF-8, gathered into lines as it
// comes in pieces. A line ends at its line feed; a carriage return before it is dropped, so
// that CR LF makes one line end, as on the console of old. Each byte is searched for a line
// end once, however long its line grows before its end comes.
class InterpreterOutput {
 public:
  void append(std::string_view bytes);
  // The next line that has ended, without its line end; nothing while none has.
  std::optional<std::string> takeLine();
  // After the lines: the start of a line not yet ended (a question waiting for its answer),
  // but for a character whose other bytes are still to come.
  std::string takeWaiting();
  // After the lines: all that is left.
  std::string takeRest();

  // How many bytes the search for line ends has looked at.
  std::size_t bytesSearched() const { return bytesSearched_; }

 private:
  std::string pending_;
  std::size_t start_ = 0;     // where the next line begins
  std::size_t searched_ = 0;  // no line feed lies between start_ and here
  std::size_t bytesSearched_ = 0;
};

}  // namespace vox
