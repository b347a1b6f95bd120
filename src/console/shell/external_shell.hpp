#pragma once

#include <string>

#include "console/shell/shell.hpp"

namespace vox {

// The interpreter COMSPEC names, started directly with the arguments "/C" and the command
// line: no host shell stands in between, so the line reaches it as one argument, never parsed
// by anything else. Its standard input is empty; what it prints is shown through the console
// at the cursor. An interpreter that cannot be started is error 5 (error 7 for lack of memory).
class ExternalShell final : public Shell {
 public:
  explicit ExternalShell(std::string program) : program_(std::move(program)) {}
  void run(Console& con, std::string_view line, const Site& site) override;

 private:
  std::string program_;
};

}  // namespace vox
