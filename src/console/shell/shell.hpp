#pragma once

#include <string_view>

#include "console/console.hpp"
#include "console/screen/errors.hpp"

namespace vox {

// A command interpreter: runs one command line to its end. What it prints goes through the
// console at the cursor. Its result is never looked at.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual void run(Console& con, std::string_view line, const Site& site) = 0;
};

// The longest command line the interpreter takes.
inline constexpr std::size_t kMaxCommandLine = 124;

// Runs one command line: error 5 when it is longer than 124 characters; the cursor shown while
// it runs and hidden again afterwards, where the command left it.
void RunCommand(Console& con, Shell& shell, std::string_view command, Site site = Site::current());

}  // namespace vox
