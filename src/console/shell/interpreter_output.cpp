#include "console/shell/interpreter_output.hpp"

#include <algorithm>

namespace vox {
namespace {

// How many bytes at the end of `text` begin a UTF-8 character whose other bytes are still to
// come.
std::size_t UnfinishedCharacter(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

void InterpreterOutput::append(std::string_view bytes) {
  // The lines taken go first; what is moved is only the line still open, which then stays
  // until its end comes: each byte is moved at most once.
  if (start_ > 0) {
    pending_.erase(0, start_);
    searched_ -= start_;
    start_ = 0;
  }
  pending_.append(bytes);
}

std::optional<std::string> InterpreterOutput::takeLine() {
  const std::size_t lf = pending_.find('\n', searched_);
  const std::size_t searchedTo = lf == std::string::npos ? pending_.size() : lf + 1;
  bytesSearched_ += searchedTo - searched_;
  searched_ = searchedTo;
  if (lf == std::string::npos) return std::nullopt;
  std::string line = pending_.substr(start_, lf - start_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  start_ = searched_;
  return line;
}

std::string InterpreterOutput::takeWaiting() {
  const std::string_view open = std::string_view(pending_).substr(start_);
  std::string text(open.substr(0, open.size() - UnfinishedCharacter(open)));
  start_ += text.size();
  searched_ = std::max(searched_, start_);
  return text;
}

std::string InterpreterOutput::takeRest() {
  std::string text = pending_.substr(start_);
  pending_.clear();
  start_ = searched_ = 0;
  return text;
}

}  // namespace vox
