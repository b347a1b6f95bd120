// Replacing a file: the new one takes the old one's place only when it is complete, keeps what
// the old one's owner and permissions allow, and leaves nothing behind.
#include "console/dos/replacement.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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

TEST(TemporaryNames, OnlyTheNamesTheProgramMakesAreItsLeftovers) {
  struct Case {
    std::string hostName;
    bool leftover;
  };
  const Case cases[] = {
      {TemporaryName("VOXRUN.CFG", 0), true},
      {TemporaryName("VOXRUN.CFG", 7), true},
      {TemporaryName("notes", 1), true},            // an existing host name in lower case
      {TemporaryName("caf\xc3\xa9.txt", 2), true},  // UTF-8 that DOS sees as CAF\x82.TXT
      {".VOXRUN.CFG.0123abcd.tmp", true},
      {".VOXRUN.CFG.0123ABCD.tmp", false},   // upper-case digits are never made
      {".VOXRUN.CFG.0123abc.tmp", false},    // seven digits
      {".VOXRUN.CFG.0123abcde.tmp", false},  // nine
      {".VOXRUN.CFG.0123abcg.tmp", false},
      {".VOXRUN.CFG.tmp", false},
      {".VOXRUN.CFG.0123abcd.tmp.old", false},
      {".VOXRUN.CFG.0123abcd.TMP", false},
      {"VOXRUN.CFG.0123abcd.tmp", false},           // not hidden
      {"..0123abcd.tmp", false},                    // no name
      {".long file name.txt.0123abcd.tmp", false},  // a name DOS cannot see
      {".a.b.c.0123abcd.tmp", false},
      {"..profile.0123abcd.tmp", false},
      {".profile", false},
  };
  for (const Case& k : cases) EXPECT_EQ(IsTemporaryName(k.hostName), k.leftover) << k.hostName;
}

// A run killed while it replaces VOXRUN.CFG in `folder`: between naming the new file and
// putting it in place, or (where the host has no unnamed files) half way through writing it.
void KilledWhileReplacing(const fs::path& folder, bool unnamedFiles) {
  const pid_t child = fork();
  if (child == 0) {
    FaultyFiles files;
    files.unnamedFiles = unnamedFiles;
    files.beforeRename = [](const std::string&, const std::string&) { _exit(0); };
    DriveFolder drive(files, folder);
    DosResult<Replacement> made = drive.replace({"VOXRUN.CFG"});
    if (!made || made.value.write("half", 4)) _exit(1);
    if (!unnamedFiles) _exit(0);
    made.value.commit();
    _exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
}

std::vector<std::string> HiddenNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Leftovers : ::testing::TestWithParam<bool> {
  ScratchFolder c;
  FaultyFiles files;
  DriveFolder drive{files, c.path()};

  void SetUp() override {
    files.unnamedFiles = GetParam();
    c.write("VOXRUN.CFG", "old");
    c.write("SUB/VOXRUN.CFG", "old");
  }
};

TEST_P(Leftovers, WhatAKilledRunLeftIsNeverListedAndTheNextWriteOfItsFolderRemovesIt) {
  KilledWhileReplacing(c.path(), GetParam());
  KilledWhileReplacing(c / "SUB", GetParam());
  const std::vector<std::string> left = HiddenNames(c.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(IsTemporaryName(left[0])) << left[0];
  EXPECT_EQ(c.read("VOXRUN.CFG"), "old");
  // never listed, nor found
  const DosResult<std::vector<DosEntry>> listed = drive.list({});
  ASSERT_TRUE(listed);
  std::string names;
  for (const DosEntry& e : listed.value) names += e.name + " ";
  EXPECT_EQ(names, "SUB VOXRUN.CFG ");
  EXPECT_FALSE(drive.find({left[0]}).has_value());

  // beside it, what is not the program's, or not an ordinary file, stays
  const std::vector<std::string> kept = {".VOXRUN.CFG.0123ABCD.tmp", ".VOXRUN.CFG.tmp", ".profile",
                                         ".QSHOW.EXE.0123abcd.tmp"};
  c.write(kept[0], "user's");
  c.write(kept[1], "user's");
  c.write(kept[2], "user's");
  fs::create_directory(c / kept[3]);
  ASSERT_EQ(symlink("VOXRUN.CFG", (c / ".TINTS.DAT.0123abcd.tmp").c_str()), 0);
  c.write(".QSHOW.EXE.89abcdef.tmp", "another killed run's");

  EXPECT_EQ(Replace(drive, {"TINTS.DAT"}, "new"), 0);
  std::vector<std::string> expected = kept;
  expected.push_back(".TINTS.DAT.0123abcd.tmp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HiddenNames(c.path()), expected);
  EXPECT_EQ(c.read("VOXRUN.CFG"), "old");
  // a folder that nothing wrote keeps its own until something does
  EXPECT_EQ(HiddenNames(c / "SUB").size(), 1u);
  EXPECT_EQ(Replace(drive, {"SUB", "VOXRUN.CFG"}, "new"), 0);
  EXPECT_TRUE(HiddenNames(c / "SUB").empty());
  EXPECT_EQ(c.read("SUB/VOXRUN.CFG"), "new");
}

TEST_P(Leftovers, ANewFileThatAnotherRunStillWritesIsNoLeftover) {
  DosResult<Replacement> writing = drive.replace({"VOXRUN.CFG"});
  ASSERT_TRUE(writing);
  ASSERT_FALSE(writing.value.write("first run's", 11));
  // another run writes the same folder, while the first is at its rename or, without unnamed
  // files, still writing
  std::vector<std::string> inFlight;
  files.beforeRename = [&](const std::string&, const std::string&) {
    files.beforeRename = nullptr;
    inFlight = HiddenNames(c.path());
    FaultyFiles other;
    DriveFolder again(other, c.path());
    EXPECT_EQ(Replace(again, {"TINTS.DAT"}, "second run's"), 0);
  };
  if (!GetParam()) files.beforeRename(".", ".");
  ASSERT_FALSE(writing.value.commit());
  ASSERT_EQ(inFlight.size(), 1u);
  EXPECT_TRUE(IsTemporaryName(inFlight[0]));
  EXPECT_EQ(c.read("VOXRUN.CFG"), "first run's");
  EXPECT_EQ(c.read("TINTS.DAT"), "second run's");
  EXPECT_TRUE(HiddenNames(c.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, Leftovers, ::testing::Bool(), [](const auto& info) {
  return info.param ? "UnnamedFiles" : "NamedFiles";
});

}  // namespace
}  // namespace vox::test
