#include "console/terminal/tty/too_small_notice.hpp"

#include <algorithm>
#include <string_view>

#include "console/screen/screen.hpp"

namespace vox {
namespace {

// "one more row", "3 more columns": what one side of the window lacks.
std::string More(int missing, const char* unit) {
  std::string said = missing == 1 ? std::string("one") : std::to_string(missing);
  said += std::string(" more ") + unit;
  if (missing != 1) said += 's';
  return said;
}

// The words of `text` in lines of at most `width` characters; a word longer than a line is cut.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    while (word.size() > width) {
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      }
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::vector<std::string> TooSmallNoticeLines(int columns, int rows) {
  std::string lacks;
  if (rows < kScreenRows) lacks = More(kScreenRows - rows, "row");
  if (columns < kScreenColumns) {
    if (!lacks.empty()) lacks += " and ";
    lacks += More(kScreenColumns - columns, "column");
  }
  // What to do comes first: a window only a line or two high still says it.
  const std::string text = "This window needs " + lacks +
                           ". Enlarge it to go on, or press ESC to end the run. VOXPREP needs " +
                           std::to_string(kScreenColumns) + " columns by " +
                           std::to_string(kScreenRows) + " rows.";
  std::vector<std::string> lines = Wrapped(text, static_cast<std::size_t>(std::max(columns, 1)));
  if (lines.size() > static_cast<std::size_t>(std::max(rows, 1))) {
    lines.resize(static_cast<std::size_t>(std::max(rows, 1)));
  }
  return lines;
}

std::string TooSmallNotice(int columns, int rows) {
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  const std::vector<std::string> lines = TooSmallNoticeLines(columns, rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace vox
