// The program's output on real pipes, files and devices: it never blocks, tells a broken
// output from a failed one, and leaves the shared descriptor's flags as they were.
#include "console/terminal/tty/terminal_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) read = fds[0], write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

// More than any pipe holds.
const std::string kFlood(4 << 20, 'x');

TEST(TerminalOutput, AFullPipeIsNotWaitedForWhenNoWaitIsAsked) {
  Pipe pipe;
  const int flags = fcntl(pipe.write, F_GETFL);
  TerminalOutput output(pipe.write);
  std::string_view rest = kFlood;
  EXPECT_EQ(output.write(rest, -1, /*wait=*/false), TerminalOutput::Result::kBlocked);
  EXPECT_FALSE(rest.empty());
  EXPECT_LT(rest.size(), kFlood.size());         // what fitted went
  EXPECT_EQ(fcntl(pipe.write, F_GETFL), flags);  // the shared descriptor as it was
  EXPECT_EQ(output.sharedFlags(), flags);
}

TEST(TerminalOutput, ASignalEndsTheWaitForRoom) {
  Pipe pipe, signals;
  ASSERT_EQ(::write(signals.write, "\x0f", 1), 1);  // a signal has come
  TerminalOutput output(pipe.write);
  std::string_view rest = kFlood;
  EXPECT_EQ(output.write(rest, signals.read, /*wait=*/true), TerminalOutput::Result::kSignal);
  EXPECT_FALSE(rest.empty());
}

TEST(TerminalOutput, NobodyReadingIsABrokenOutputAndAFullDeviceAFailedOne) {
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);  // as the program has it
  Pipe pipe;
  close(pipe.read);
  pipe.read = -1;
  TerminalOutput broken(pipe.write);
  std::string_view rest = "screen";
  EXPECT_FALSE(broken.gone());
  EXPECT_EQ(broken.write(rest, -1, true), TerminalOutput::Result::kBroken);
  EXPECT_TRUE(broken.gone());
  EXPECT_EQ(broken.write(rest, -1, true), TerminalOutput::Result::kBroken);  // told again
  EXPECT_EQ(rest, "screen");
  sigaction(SIGPIPE, &old, nullptr);

  const int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full on this host";
  TerminalOutput failed(full);
  rest = "screen";
  EXPECT_EQ(failed.write(rest, -1, true), TerminalOutput::Result::kFailed);
  EXPECT_EQ(failed.error(), ENOSPC);
  EXPECT_TRUE(failed.gone());
  EXPECT_EQ(failed.write(rest, -1, true), TerminalOutput::Result::kFailed);
  EXPECT_EQ(failed.error(), ENOSPC);
  close(full);
}

TEST(TerminalOutput, AFileTakesEverything) {
  ScratchFolder folder;
  folder.write("screen.txt", "");
  const int fd = open((folder / "screen.txt").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    TerminalOutput output(fd);
    std::string_view rest = kFlood;
    EXPECT_EQ(output.write(rest, -1, true), TerminalOutput::Result::kWritten);
    EXPECT_TRUE(rest.empty());
  }
  close(fd);
  EXPECT_EQ(folder.read("screen.txt").size(), kFlood.size());
}

}  // namespace
}  // namespace vox::test
