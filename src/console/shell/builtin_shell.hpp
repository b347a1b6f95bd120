#pragma once

#include <string>
#include <vector>

#include "console/dos/drives.hpp"
#include "console/shell/command_line.hpp"
#include "console/shell/shell.hpp"

namespace vox {

// The command interpreter built into VOXPREP, used when COMSPEC names none: MKDIR (MD), COPY,
// DIR, CD (CHDIR) and drive changes, working on the DOS drives. It never hands anything to
// the host's shell, so no typed name can run a host command. Its messages are those of the
// classic interpreter.
class BuiltinShell final : public Shell {
 public:
  explicit BuiltinShell(Drives& drives) : drives_(drives) {}
  void run(Console& con, std::string_view line, const Site& site) override;

 private:
  // Where the output of one command goes: the screen, or a redirected file. Messages about
  // failures always go to the screen.
  struct Output {
    Console& con;
    std::vector<std::string> lines;
    bool redirected = false;
    void line(const std::string& text);
    void message(const std::string& text) { con.PrintText(text, true); }
  };

  // A redirected output's new file, which takes the old one's place when the command is done.
  struct Redirection {
    Replacement file;
  };

  void runCommand(const CommandLine& command, Output& out);
  void makeDirectory(const CommandLine& command, Output& out);
  void changeDirectory(const CommandLine& command, Output& out);
  void changeDrive(const CommandLine& command, Output& out);
  void copy(const CommandLine& command, Output& out);
  void directory(const CommandLine& command, Output& out);
  // The output file of "> FILE" or ">> FILE", made before the command runs; nothing when it
  // cannot be made.
  std::optional<Redirection> openRedirection(const CommandLine& command);
  // Writes the redirected lines and puts the file in place; false when that fails.
  bool closeRedirection(Redirection& redirection, const Output& out);
  // A DOS name made absolute, or nothing (after the message for a bad drive) when the name
  // rules refuse it.
  std::optional<DosPath> resolve(const std::string& name, Wildcards wildcards, Output& out);

  Drives& drives_;
};

}  // namespace vox
