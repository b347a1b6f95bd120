// The interpreter that COMSPEC names, played by small shell scripts: how it is started, where,
// with what input and signals, and how its output reaches the screen. Sharing a real terminal
// with it is proved end to end (tests/e2e/ending_test.py).
#include "console/shell/external_shell.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

struct ComspecInterpreter : ::testing::Test, DosMachine {
  ScratchFolder bin;

  void SetUp() override {
    con.SetTextWindow(1, 25);
    con.MoveCursor(8, 1);
  }
  // An interpreter that runs `body` as a shell script.
  ExternalShell interpreter(const std::string& body) {
    bin.write("comspec", "#!/bin/sh\n" + body + "\n");
    chmod((bin / "comspec").c_str(), 0755);
    return ExternalShell((bin / "comspec").string(), drives, terminal);
  }
  // Runs a line; returns what it printed, one screen row per line, from row 8.
  std::string run(ExternalShell shell, const std::string& line = "DIR") {
    RunCommand(con, shell, line);
    std::string printed;
    for (int r = 8; r <= con.CursorRow(); ++r) {
      std::string text = row(r);
      text.erase(text.find_last_not_of(' ') + 1);
      if (r < con.CursorRow() || !text.empty()) printed += text + "\n";
    }
    return printed;
  }
};

TEST_F(ComspecInterpreter, StartsWithSlashCAndTheLineAsOneArgument) {
  EXPECT_EQ(run(interpreter("for a in \"$@\"; do printf '%s\\r\\n' \"$a\"; done"),
                "MKDIR C:\\X; touch pwned $(id)"),
            "/C\nMKDIR C:\\X; touch pwned $(id)\n");
  EXPECT_EQ(con.CursorRow(), 10);
  EXPECT_FALSE(c.exists("pwned"));
}

TEST_F(ComspecInterpreter, StartsInTheHostFolderOfTheCurrentDosDirectory) {
  c.write("SUB/.keep", "");
  drives.setCurrentDirectory(DosPath{'C', {"SUB"}});
  run(interpreter("pwd -P > where"));
  EXPECT_EQ(c.read("SUB/where"), std::filesystem::canonical(c / "SUB").string() + "\n");
}

TEST_F(ComspecInterpreter, ACurrentDirectoryGoneFromTheHostIsAnIllegalFunctionCall) {
  c.write("GONE/.keep", "");
  drives.setCurrentDirectory(DosPath{'C', {"GONE"}});
  std::filesystem::remove_all(c / "GONE");
  ExternalShell shell = interpreter("echo ran");
  EXPECT_EQ(ErrorOf([&] { RunCommand(con, shell, "DIR"); }), 5);
}

TEST_F(ComspecInterpreter, KeysThatDoNotComeFromATerminalAreNotItsInput) {
  EXPECT_EQ(run(interpreter("if read line; then echo \"read $line\"; else echo empty; fi")),
            "empty\n");
}

TEST_F(ComspecInterpreter, AQuestionWithoutALineEndShowsAtTheCursor) {
  EXPECT_EQ(run(interpreter("echo first; printf 'Overwrite COMMS\\\\A.TXT (Yes/No/All)? '")),
            "first\nOverwrite COMMS\\A.TXT (Yes/No/All)?\n");
  EXPECT_EQ(con.CursorColumn(), 37);
}

TEST_F(ComspecInterpreter, RunsInAProcessGroupOfItsOwnWithEverySignalAtItsDefault) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc on this host";
  // The program ignores these and the test blocks one: none of it may reach the interpreter.
  struct sigaction ignore {
  }, oldPipe{}, oldSize{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigaction(SIGXFSZ, &ignore, &oldSize);
  sigset_t usr1, oldMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &oldMask);
  const std::string printed =
      run(interpreter("set -- $(cat /proc/$$/stat)\n"
                      "[ \"$1\" = \"$5\" ] && echo leader || echo \"in $5\"\n"
                      "sed -n 's/^Sig\\(Ign\\|Blk\\):[[:space:]]*/\\1 /p' /proc/self/status"));
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaction(SIGXFSZ, &oldSize, nullptr);
  // Bit n - 1 stands for signal n.
  auto bits = [&](const std::string& field) {
    const auto at = printed.find(field + " ");
    return at == std::string::npos ? ~0ull : std::stoull(printed.substr(at + 4, 16), nullptr, 16);
  };
  const unsigned long long ours =
      1ull << (SIGPIPE - 1) | 1ull << (SIGXFSZ - 1) | 1ull << (SIGUSR1 - 1);
  EXPECT_EQ(printed.substr(0, 7), "leader\n");
  EXPECT_EQ(bits("Ign") & ours, 0u) << printed;
  EXPECT_EQ(bits("Blk"), 0u) << printed;
}

TEST_F(ComspecInterpreter, AProgramItLeavesRunningDoesNotHoldTheRunBack) {
  // The program left behind holds the interpreter's output open; the run goes on all the same,
  // with all that the interpreter itself printed, before that program ends.
  EXPECT_EQ(run(interpreter("echo $$ > group; echo before\n"
                            "(sleep 30; echo ended > left) &\n"
                            "printf after")),
            "before\nafter\n");
  EXPECT_FALSE(c.exists("left"));
  kill(-std::stoi(c.read("group")), SIGKILL);

  // Nor does one that writes faster than the screen takes it: the run reads what the pipe held
  // when the interpreter ended, and goes on.
  const std::string printed =
      run(interpreter("echo $$ > group; (echo more; touch started; while :; do echo more; done) &\n"
                      "until [ -e started ]; do sleep 0.01; done"));
  kill(-std::stoi(c.read("group")), SIGKILL);
  EXPECT_NE(printed.find("more\n"), std::string::npos);
}

TEST_F(ComspecInterpreter, TheLineGoesOutInUtf8AndWhatItPrintsComesBackAsCharacters) {
  // The name it makes is the one DOS then finds; a character that comes in two reads shows
  // whole.
  EXPECT_EQ(
      run(interpreter("printf '%s\\n' \"$2\"; mkdir \"${2#MKDIR }\"\n"
                      "printf 'cr\\303\\251\\303'; sleep 0.2; printf '\\251 \\342\\202\\254\\n'"),
          "MKDIR CAF\x90"),
      "MKDIR CAF\xc3\x89\ncr\xc3\xa9\xc3\xa9 ?\n");  // the screen's glyphs, in UTF-8
  EXPECT_TRUE(
      drives.isDirectory(drives.resolve("C:\\CAF\x90", Wildcards::kRefused, Site::current())));
}

TEST_F(ComspecInterpreter, AnInterpreterThatCannotStartIsAnIllegalFunctionCall) {
  ExternalShell shell("/nonexistent/command.com", drives, terminal);
  EXPECT_EQ(ErrorOf([&] { RunCommand(con, shell, "DIR"); }), 5);
  EXPECT_FALSE(screen().cursorVisible());
}

}  // namespace
}  // namespace vox::test
