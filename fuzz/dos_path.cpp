// DOS names as a user may type them, against the name rules: a name is refused with error 64
// or made an absolute path that is valid as it stands (every component an 8.3 name, no "." or
// "..", at most 128 characters, on a drive A to Z), the same path when its own text is given
// again, from any current directory. Patterns: a valid name matches itself and "*.*".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/dos_path.hpp"
#include "console/screen/ascii.hpp"
#include "fuzz_support.hpp"

namespace vox::fuzz {
namespace {

// The input's parts, split at bytes 0: the current directory, the name, a pattern.
std::vector<std::string> Parts(std::string_view bytes) {
  std::vector<std::string> parts(3);
  std::size_t part = 0;
  for (char c : bytes) {
    if (c == '\0' && part < 2) {
      ++part;
    } else {
      parts[part] += c;
    }
  }
  return parts;
}

DosContext ContextAt(char drive, const std::vector<std::string>& directory) {
  return DosContext{drive, [directory](char) { return directory; }};
}

std::optional<DosPath> Resolve(const std::string& name, const DosContext& context,
                               Wildcards wildcards) {
  try {
    return ResolveDosName(name, context, wildcards, Site::current());
  } catch (const DosError& error) {
    Check(error.number == err::kBadFileName,
          "a name refused with error " + std::to_string(error.number));
    return std::nullopt;
  }
}

void CheckValid(const DosPath& path, Wildcards wildcards, const std::string& name) {
  Check(path.drive >= 'A' && path.drive <= 'Z', "a drive outside A to Z from " + name);
  const std::string text = path.text();
  Check(text.size() <= kMaxDosName, "a path longer than 128 from " + name + ": " + text);
  Check(text.substr(1, 2) == ":\\", "a path that is not absolute: " + text);
  for (const std::string& component : path.components) {
    Check(component != "." && component != "..", "a dot component in " + text);
    Check(IsValidDosComponent(component, wildcards), "an invalid component in " + text);
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox;
  using namespace vox::fuzz;
  if (size < 1) return 0;
  const Wildcards wildcards = (data[0] & 1) != 0 ? Wildcards::kAllowed : Wildcards::kRefused;
  const char drive = static_cast<char>('A' + (data[0] >> 1) % 26);
  const std::vector<std::string> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  // The current directory is itself a name made absolute from the root.
  std::vector<std::string> directory;
  if (const auto current = Resolve(parts[0], ContextAt(drive, {}), Wildcards::kRefused)) {
    if (current->drive == drive) directory = current->components;
  }
  const DosContext context = ContextAt(drive, directory);

  if (const auto path = Resolve(parts[1], context, wildcards)) {
    CheckValid(*path, wildcards, parts[1]);
    const auto again = Resolve(path->text(), ContextAt('C', {"ELSE", "WHERE"}), wildcards);
    Check(again && *again == *path, "the path's own text gives another: " + path->text());
    if (!path->components.empty()) {
      const std::string& last = path->components.back();
      if (last.find_first_of("*?") == std::string::npos) {
        Check(MatchesDosPattern(last, last), last + " does not match itself");
        Check(MatchesDosPattern(last, "*.*"), last + " does not match *.*");
      }
      MatchesDosPattern(last, UpperAscii(parts[2]));
    }
  }
  return 0;
}
