// Replacing a file: the new one takes the old one's place only when it is complete, keeps what
// the old one's owner and permissions allow, and leaves nothing behind.
#include "console/dos/replacement.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/dos/channels.hpp"
#include "dos_machine.hpp"
#include "faulty_files.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process as the user nobody; its result is the child's exit status,
// or nothing when this process cannot change its user (not root).
template <typename Body>
std::optional<int> AsNobody(Body body) {
  if (geteuid() != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

struct Replacing : ::testing::Test {
  ScratchFolder c;
  FaultyFiles files;
  DriveFolder drive{files, c.path()};
};

TEST_F(Replacing, AFileTheUserMayNotWriteIsNotReplacedThroughItsFolder) {
  c.write("VOXRUN.CFG", "root's settings");
  chmod(c.path().c_str(), 0777);
  chmod((c / "VOXRUN.CFG").c_str(), 0644);
  const std::optional<int> number = AsNobody([&] {
    PosixFiles own;
    Drives drives(own, c.path());
    Channels channels(drives);
    return ErrorOf([&] {
             channels.OpenTextFile("VOXRUN.CFG", 4, OpenMode::kOutput);
             channels.WriteLine(4, "nobody's settings");
             channels.CloseFile(4);
           })
        .value_or(0);
  });
  if (!number) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_EQ(*number, 75);
  EXPECT_EQ(c.read("VOXRUN.CFG"), "root's settings");
}

TEST_F(Replacing, TheNewFileKeepsTheOwnerAndPermissionsButNoSetId) {
  c.write("TOOL.EXE", "old");
  chmod((c / "TOOL.EXE").c_str(), 04750);
  const bool chowned = chown((c / "TOOL.EXE").c_str(), 65534, 65534) == 0;
  EXPECT_EQ(Replace(drive, {"TOOL.EXE"}, "new"), 0);
  struct stat info {};
  ASSERT_EQ(stat((c / "TOOL.EXE").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  if (chowned) {
    EXPECT_EQ(info.st_uid, 65534u);
  }
  EXPECT_EQ(c.read("TOOL.EXE"), "new");
}

TEST_F(Replacing, ANewFileHasNoNameUntilItIsComplete) {
  PosixFiles probe;
  const UniqueFd folder(::open(c.path().c_str(), O_RDONLY | O_DIRECTORY));
  const DosResult<UniqueFd> unnamed = probe.openUnnamed(folder.get(), 0600);
  if (!unnamed || !unnamed.value.valid()) GTEST_SKIP() << "this host makes no unnamed files";
  c.write("VOXRUN.CFG", "old");
  DosResult<Replacement> made = drive.replace({"VOXRUN.CFG"});
  ASSERT_TRUE(made);
  ASSERT_FALSE(made.value.write("new", 3));
  // a program killed now leaves nothing behind: the folder holds the old file alone
  EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), {}), 1);
  ASSERT_FALSE(made.value.commit());
  EXPECT_EQ(c.read("VOXRUN.CFG"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), {}), 1);
}

TEST_F(Replacing, WhereTheHostHasNoUnnamedFilesANamedOneIsUsedAndDropped) {
  files.unnamedFiles = false;
  c.write("VOXRUN.CFG", "old");
  {
    DosResult<Replacement> abandoned = drive.replace({"VOXRUN.CFG"});
    ASSERT_TRUE(abandoned);
    EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), {}), 2);  // the hidden new file
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), {}), 1);
  EXPECT_EQ(Replace(drive, {"VOXRUN.CFG"}, "new"), 0);
  EXPECT_EQ(c.read("VOXRUN.CFG"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), {}), 1);
}

TEST_F(Replacing, NamingTheNewFileCanFailAndLeavesTheOldOne) {
  c.write("VOXRUN.CFG", "old");
  files.failing = FaultyFiles::Call::kLink;
  files.error = EIO;
  EXPECT_EQ(Replace(drive, {"VOXRUN.CFG"}, "new"), 25);
  EXPECT_EQ(c.read("VOXRUN.CFG"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), {}), 1);
}

}  // namespace
}  // namespace vox::test
