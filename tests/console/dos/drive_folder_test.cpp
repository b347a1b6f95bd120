// Links in a drive's folder, as a hostile user would lay them: whatever the case of their
// names, to files and to folders, dangling, leading out and staying inside, and swapped in
// between two steps. Every operation runs with the kernel's confinement and with the walk
// that stands in for it where the kernel lacks it.
#include "console/dos/drive_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#include "dos_machine.hpp"
#include "faulty_files.hpp"
#include "small_disk.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(HostFiles& files, int fd) {
  std::string bytes;
  char buffer[256];
  for (DosResult<std::size_t> n; (n = files.read(fd, buffer, sizeof buffer)) && n.value > 0;) {
    bytes.append(buffer, n.value);
  }
  return bytes;
}

struct Links : ::testing::TestWithParam<Confinement> {
  ScratchFolder outside;
  ScratchFolder c;
  FaultyFiles files{GetParam()};
  DriveFolder drive{files, c.path()};

  void SetUp() override {
    outside.write("victim.txt", "outside");
    outside.write("folder/inside.txt", "outside folder");
    c.write("INNER/TARGET.TXT", "inner");
    c.write("INNER/DEEP/x", "");
  }
  void link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(symlink(target.c_str(), (c / name).c_str()), 0) << name;
  }
  // Nothing outside the drive was written, created or removed.
  void expectOutsideUntouched() const {
    EXPECT_EQ(outside.read("victim.txt"), "outside");
    EXPECT_EQ(outside.read("folder/inside.txt"), "outside folder");
    std::size_t count = 0;
    for (const auto& e : fs::recursive_directory_iterator(outside.path())) count += !!e.exists();
    EXPECT_EQ(count, 3u);
  }
};

TEST_P(Links, ALinkThatLeadsOutOrDanglesIsNeitherSeenNorFollowed) {
  struct Case {
    std::string hostName;  // the link's own name, upper or lower case
    std::string target;
  };
  const Case cases[] = {
      {"TINTS.DAT", (outside / "victim.txt").string()},
      {"tints.dat", (outside / "victim.txt").string()},
      {"TINTS.DAT", "../../../../../../../../" + (outside / "victim.txt").string().substr(1)},
      {"TINTS.DAT", (outside / "missing.txt").string()},  // dangling, outside
      {"TINTS.DAT", "NOWHERE.TXT"},                       // dangling, inside
      {"tints.dat", "INNER/NOWHERE.TXT"},
      {"TINTS.DAT", (c / "INNER" / "TARGET.TXT").string()},  // absolute: refused even inside
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hostName + " -> " + k.target);
    link(k.target, k.hostName);
    const DosNames name{"TINTS.DAT"};
    EXPECT_FALSE(drive.find(name).has_value());
    const DosResult<std::vector<DosEntry>> root = drive.list({});
    ASSERT_TRUE(root);
    for (const DosEntry& e : root.value) EXPECT_NE(e.name, "TINTS.DAT");
    EXPECT_EQ(drive.openInput(name).fault.number, 53);
    EXPECT_EQ(Replace(drive, name, "colour numbers"), 75);
    EXPECT_EQ(Replace(drive, name, "more", true), 75);
    EXPECT_EQ(drive.makeDirectory(name).number, 58);
    EXPECT_EQ(drive.remove(name).number, 53);
    EXPECT_TRUE(fs::is_symlink(c / k.hostName)) << "the link itself is left alone";
    expectOutsideUntouched();
    EXPECT_FALSE(fs::exists(c / "INNER" / "NOWHERE.TXT"));
    fs::remove(c / k.hostName);
  }
}

TEST_P(Links, AFolderLinkThatLeadsOutIsNoFolder) {
  for (const std::string hostName : {"OUT", "out"}) {
    SCOPED_TRACE(hostName);
    link((outside / "folder").string(), hostName);
    EXPECT_FALSE(drive.find({"OUT"}).has_value());
    EXPECT_EQ(drive.list({"OUT"}).fault.number, 76);
    EXPECT_EQ(drive.openFolder({"OUT"}).fault.number, 76);
    EXPECT_EQ(drive.openInput({"OUT", "INSIDE.TXT"}).fault.number, 76);
    EXPECT_EQ(Replace(drive, {"OUT", "INSIDE.TXT"}, "x"), 76);
    EXPECT_EQ(Replace(drive, {"OUT", "NEW.TXT"}, "x"), 76);
    EXPECT_EQ(drive.makeDirectory({"OUT", "SUB"}).number, 76);
    EXPECT_EQ(drive.remove({"OUT", "INSIDE.TXT"}).number, 76);
    expectOutsideUntouched();
    fs::remove(c / hostName);
  }
}

TEST_P(Links, ALinkThatStaysInsideIsWhatItLeadsTo) {
  link("INNER/TARGET.TXT", "alias.txt");
  link("INNER", "Shortcut");
  link("../TARGET.TXT", "INNER/DEEP/UP.TXT");  // ".." inside the drive is fine

  const std::optional<DosEntry> alias = drive.find({"ALIAS.TXT"});
  ASSERT_TRUE(alias.has_value());
  EXPECT_FALSE(alias->directory);
  EXPECT_EQ(alias->size, 5u);
  EXPECT_EQ(drive.find({"SHORTCUT"})->directory, true);
  DosResult<InputFile> in = drive.openInput({"SHORTCUT", "DEEP", "UP.TXT"});
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadAll(files, in.value.fd.get()), "inner");

  // writing through the link replaces what it leads to, and the link stays a link
  EXPECT_EQ(Replace(drive, {"ALIAS.TXT"}, "new"), 0);
  EXPECT_EQ(c.read("INNER/TARGET.TXT"), "new");
  EXPECT_TRUE(fs::is_symlink(c / "alias.txt"));
  EXPECT_EQ(Replace(drive, {"SHORTCUT", "DEEP", "UP.TXT"}, "+more", true), 0);
  EXPECT_EQ(c.read("INNER/TARGET.TXT"), "new+more");
  EXPECT_EQ(Replace(drive, {"SHORTCUT", "MADE.TXT"}, "made"), 0);
  EXPECT_EQ(c.read("INNER/MADE.TXT"), "made");
  EXPECT_FALSE(drive.makeDirectory({"SHORTCUT", "SUB"}));
  EXPECT_TRUE(fs::is_directory(c / "INNER" / "SUB"));

  std::string names;
  const DosResult<std::vector<DosEntry>> listed = drive.list({"SHORTCUT"});
  ASSERT_TRUE(listed);
  for (const DosEntry& e : listed.value) names += e.name + " ";
  EXPECT_EQ(names, "DEEP MADE.TXT SUB TARGET.TXT ");
  // removing the link removes the link, not the file
  EXPECT_FALSE(drive.remove({"ALIAS.TXT"}));
  EXPECT_FALSE(fs::is_symlink(c / "alias.txt"));
  EXPECT_TRUE(c.exists("INNER/TARGET.TXT"));
  expectOutsideUntouched();
}

TEST_P(Links, ALinkSwappedInBetweenTheLookAndTheOpenIsNotFollowed) {
  c.write("TINTS.DAT", "inside");
  // reading: the file is looked at, then replaced by a link out just before it is opened
  files.beforeOpen = [&](const std::string& relative) {
    if (relative != "TINTS.DAT" || fs::is_symlink(c / "TINTS.DAT")) return;
    fs::remove(c / "TINTS.DAT");
    fs::create_symlink(outside / "victim.txt", c / "TINTS.DAT");
  };
  DosResult<InputFile> in = drive.openInput({"TINTS.DAT"});
  EXPECT_EQ(in.fault.number, 75);
  files.beforeOpen = nullptr;
  fs::remove(c / "TINTS.DAT");

  // writing: the link is swapped in just before the new file takes the old one's place; the
  // rename replaces the link itself and never writes through it
  c.write("TINTS.DAT", "inside");
  files.beforeRename = [&](const std::string&, const std::string& to) {
    fs::remove(c / to);
    fs::create_symlink(outside / "victim.txt", c / to);
  };
  EXPECT_EQ(Replace(drive, {"TINTS.DAT"}, "colour numbers"), 0);
  files.beforeRename = nullptr;
  EXPECT_FALSE(fs::is_symlink(c / "TINTS.DAT"));
  EXPECT_EQ(c.read("TINTS.DAT"), "colour numbers");

  // a folder on the way swapped for a link out
  files.beforeOpen = [&](const std::string& relative) {
    if (relative != "INNER" || fs::is_symlink(c / "INNER")) return;
    fs::rename(c / "INNER", c / "MOVED");
    fs::create_directory_symlink(outside / "folder", c / "INNER");
  };
  EXPECT_EQ(Replace(drive, {"INNER", "INSIDE.TXT"}, "stolen"), 75);
  files.beforeOpen = nullptr;
  expectOutsideUntouched();
}

TEST_P(Links, LinksThatGoRoundInCirclesEnd) {
  link("B.TXT", "A.TXT");
  link("A.TXT", "B.TXT");
  EXPECT_FALSE(drive.find({"A.TXT"}).has_value());
  EXPECT_EQ(drive.openInput({"A.TXT"}).fault.number, 53);
  EXPECT_NE(Replace(drive, {"A.TXT"}, "x"), 0);
  EXPECT_TRUE(fs::is_symlink(c / "A.TXT"));
}

TEST_P(Links, ANewFileLeavesNoTemporaryFileBehind) {
  c.write("OLD.TXT", "old");
  {
    DosResult<Replacement> abandoned = drive.replace({"OLD.TXT"});
    ASSERT_TRUE(abandoned);
    EXPECT_FALSE(abandoned.value.write("half", 4));
  }  // never committed: the program ended in the middle
  EXPECT_EQ(c.read("OLD.TXT"), "old");
  std::string names;
  for (const auto& e : fs::directory_iterator(c.path()))
    names += e.path().filename().string() + " ";
  EXPECT_EQ(names.find(".tmp"), std::string::npos) << names;
}

TEST_P(Links, ALinkToAFileWrittenAsAFolderIsNoEntry) {
  link("INNER/TARGET.TXT/", "SLASH.TXT");  // the kernel reads this as a folder, which it is not
  EXPECT_FALSE(drive.find({"SLASH.TXT"}).has_value());
  EXPECT_EQ(drive.openInput({"SLASH.TXT"}).fault.number, 53);
}

// A user may mount a disk on a folder inside a drive on purpose: it is followed like any
// folder, while a link to the same disk from outside would not be.
TEST_P(Links, ADiskMountedInsideTheDriveIsFollowed) {
  SmallDisk disk(c / "DISK", "1m");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  std::ofstream(disk.path() / "ON.DSK") << "on the disk";
  const DosResult<std::vector<DosEntry>> listed = drive.list({"DISK"});
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value.size(), 1u);
  EXPECT_EQ(listed.value[0].name, "ON.DSK");
  DosResult<InputFile> in = drive.openInput({"DISK", "ON.DSK"});
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadAll(files, in.value.fd.get()), "on the disk");
  EXPECT_EQ(Replace(drive, {"DISK", "VOXRUN.CFG"}, "settings"), 0);
  EXPECT_FALSE(drive.makeDirectory({"DISK", "COMMS"}));
  struct stat folder {
  }, made{};
  ASSERT_EQ(stat(c.path().c_str(), &folder), 0);
  ASSERT_EQ(stat((disk.path() / "VOXRUN.CFG").c_str(), &made), 0);
  EXPECT_NE(made.st_dev, folder.st_dev) << "written on the mounted disk";
  EXPECT_TRUE(fs::is_directory(disk.path() / "COMMS"));
}

// A container whose filter predates openat2 refuses it with EPERM rather than ENOSYS: the
// drive falls back to the walk instead of seeing nothing.
TEST(Confinement, AnOpenat2RefusedByAFilterFallsBackToTheWalk) {
  ScratchFolder c;
  c.write("TINTS.DAT", "inside");
  const pid_t child = fork();
  if (child == 0) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      _exit(100);
    }
    PosixFiles files;
    DriveFolder drive(files, c.path());
    DosResult<InputFile> in = drive.openInput({"TINTS.DAT"});
    _exit(in && drive.list({}) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no seccomp filter can be installed here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(KernelAndWalk, Links,
                         ::testing::Values(Confinement::kKernel, Confinement::kWalk),
                         [](const auto& info) {
                           return info.param == Confinement::kKernel ? "Kernel" : "Walk";
                         });

}  // namespace
}  // namespace vox::test
