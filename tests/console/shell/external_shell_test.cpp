#include "console/shell/external_shell.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

TEST(ExternalShell, StartsTheProgramWithSlashCAndTheLineAsOneArgument) {
  ScratchFolder folder;
  // A stand-in interpreter that shows its arguments, one a line.
  folder.write("comspec", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\r\\n' \"$a\"; done\n");
  chmod((folder / "comspec").c_str(), 0755);
  ConsoleMachine m;
  m.con.SetTextWindow(1, 25);
  m.con.MoveCursor(8, 1);
  ExternalShell shell((folder / "comspec").string());
  RunCommand(m.con, shell, "MKDIR C:\\X; touch pwned $(id)");
  EXPECT_EQ(m.row(8, 1, 2), "/C");
  EXPECT_EQ(m.row(9, 1, 29), "MKDIR C:\\X; touch pwned $(id)");
  EXPECT_EQ(m.con.CursorRow(), 10);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(ExternalShell, AnInterpreterThatCannotStartIsAnIllegalFunctionCall) {
  ConsoleMachine m;
  ExternalShell shell("/nonexistent/command.com");
  EXPECT_EQ(ErrorOf([&] { RunCommand(m.con, shell, "DIR"); }), 5);
  EXPECT_FALSE(m.screen().cursorVisible());
}

}  // namespace
}  // namespace vox::test
