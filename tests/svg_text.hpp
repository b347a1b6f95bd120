#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vox::test {

// The text of each <text> element of a picture, its markup removed and its entities undone:
// what a search in the picture finds, row by row.
inline std::vector<std::string> SvgTextRows(const std::string& svg) {
  std::vector<std::string> rows;
  for (std::size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    const std::size_t start = svg.find('>', at) + 1;
    const std::size_t end = svg.find("</text>", start);
    std::string row;
    bool inTag = false;
    for (std::size_t i = start; i < end; ++i) {
      if (svg[i] == '<') inTag = true;
      if (!inTag) row += svg[i];
      if (svg[i] == '>') inTag = false;
    }
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
      for (std::size_t p = row.find(entity); p != std::string::npos; p = row.find(entity, p + 1)) {
        row.replace(p, std::string_view(entity).size(), c);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vox::test
