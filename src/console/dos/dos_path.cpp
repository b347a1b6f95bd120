#include "console/dos/dos_path.hpp"

#include <optional>

#include "console/screen/ascii.hpp"

namespace vox {
namespace {

constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsRefused(char c, Wildcards wildcards) {
  if (static_cast<unsigned char>(c) < 32) return true;
  if (kRefusedCharacters.find(c) != std::string_view::npos) return true;
  return wildcards == Wildcards::kRefused && (c == '*' || c == '?');
}

// Blanks at the end of a name or an extension are padding on DOS, not part of the name.
std::string TrimTrailingBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// One component cut to 8.3: a name longer than 8 with no extension gets a dot after its 8th
// character (INSTALLATION becomes INSTALLA.TIO); a longer name with an extension keeps its
// first 8; the extension keeps its first 3.
std::string CutTo83(const std::string& component) {
  const auto dot = component.find('.');
  std::string base = component.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : component.substr(dot + 1);
  if (base.size() > 8 && dot == std::string::npos) {
    extension = base.substr(8);
  }
  base = TrimTrailingBlanks(base.substr(0, std::min<std::size_t>(base.size(), 8)));
  extension = TrimTrailingBlanks(extension.substr(0, std::min<std::size_t>(extension.size(), 3)));
  return extension.empty() ? base : base + "." + extension;
}

// One component of a name, upper-cased and cut to 8.3, or nothing when the rules refuse it:
// a refused character, a second dot, or a name that begins with a dot (the host's hidden
// files) or is empty once cut. "." and ".." are the caller's to resolve first.
std::optional<std::string> NormalComponent(std::string_view component, Wildcards wildcards) {
  if (component.empty() || component[0] == '.') return std::nullopt;
  if (component.find('.') != component.rfind('.')) return std::nullopt;
  for (char c : component) {
    if (IsRefused(c, wildcards) || IsSeparator(c)) return std::nullopt;
  }
  std::string cut = CutTo83(UpperAscii(component));
  if (cut.empty() || cut[0] == '.') return std::nullopt;
  return cut;
}

// The part of a name before its first dot and the part after it.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// DOS wildcard matching of one part: * takes the rest of the part, ? one character or none
// at the part's end.
bool MatchesPart(std::string_view text, std::string_view pattern) {
  std::size_t i = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '*') return true;
    if (pattern[p] == '?') {
      if (i < text.size()) ++i;
      continue;
    }
    if (i >= text.size() || text[i] != pattern[p]) return false;
    ++i;
  }
  return i == text.size();
}

}  // namespace

std::string DosPath::text() const {
  std::string out{drive, ':'};
  if (components.empty()) return out + "\\";
  for (const std::string& c : components) out += "\\" + c;
  return out;
}

DosPath DosPath::parent() const {
  DosPath up = *this;
  if (!up.components.empty()) up.components.pop_back();
  return up;
}

DosPath ResolveDosName(std::string_view name, const DosContext& context, Wildcards wildcards,
                       const Site& site) {
  auto refuse = [&site]() { Raise(err::kBadFileName, site); };

  DosPath path;
  path.drive = context.currentDrive;
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = UpperAscii(name[0]);
    if (letter < 'A' || letter > 'Z') refuse();
    path.drive = letter;
    name.remove_prefix(2);
  }
  for (char c : name) {
    if (IsRefused(c, wildcards)) refuse();
  }
  if (name.empty() || !IsSeparator(name[0])) {
    if (context.currentDirectory) path.components = context.currentDirectory(path.drive);
  }

  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string component;
    for (char c : name.substr(start, end - start)) component += UpperAscii(c);
    start = end + 1;
    // Separators in a row, or one at either end, name nothing.
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!path.components.empty()) path.components.pop_back();
      continue;
    }
    std::optional<std::string> normal = NormalComponent(component, wildcards);
    if (!normal) refuse();
    path.components.push_back(std::move(*normal));
  }
  if (path.text().size() > kMaxDosName) refuse();
  return path;
}

bool IsValidDosComponent(std::string_view component, Wildcards wildcards) {
  if (component == "." || component == "..") return false;
  const std::optional<std::string> normal = NormalComponent(component, wildcards);
  return normal && *normal == component;
}

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  const auto [base, extension] = SplitExtension(name);
  const auto [basePattern, extensionPattern] = SplitExtension(pattern);
  return MatchesPart(base, basePattern) && MatchesPart(extension, extensionPattern);
}

}  // namespace vox
