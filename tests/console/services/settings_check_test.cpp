/*
 * Checks RefusedSetting against environment arrays built in each test. The start folder is a
 * temporary folder holding a subfolder, a plain file and an executable script. Good entries and
 * unrelated names give no refusal; a bad drive folder, interpreter or escape delay gives a message
 * that names the entry, its value and the reason.
 */
#include "console/services/settings_check.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vox::test {
namespace {

namespace fs = std::filesystem;

class SettingsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so afterwards pattern holds the path of the folder it
    // made.
    char pattern[] = "/tmp/voxprep-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "d");
    std::ofstream(folder_ / "plain") << "not a folder";
    std::ofstream(folder_ / "shell.sh") << "#!/bin/sh\n";
    // owner_all sets the execute bit, so the script passes as a runnable COMSPEC while "plain"
    // does not.
    fs::permissions(folder_ / "shell.sh", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The entries are taken by value, so the pointers to their data stay valid for the call; the
  // closing nullptr ends the array the way an environment block ends.
  std::optional<std::string> check(std::vector<std::string> entries) {
    std::vector<char*> environment;
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    return RefusedSetting(environment.data(), folder_);
  }

  fs::path folder_;
};

TEST_F(SettingsCheck, GoodSettingsAndUnrelatedOnesPass) {
  const std::string d = (folder_ / "d").string();
  EXPECT_EQ(check({}), std::nullopt);
  // A lower-case drive letter, a relative folder, an empty COMSPEC, both ESCDELAY bounds and a
  // name that only starts like a drive entry all pass.
  EXPECT_EQ(check({"HOME=/nowhere", "VOXPREP_DRIVE_D=" + d, "VOXPREP_DRIVE_e=d",
                   "COMSPEC=" + (folder_ / "shell.sh").string(), "ESCDELAY=0", "ESCDELAY=10000",
                   "COMSPEC=", "VOXPREPX=1"}),
            std::nullopt);
  EXPECT_EQ(check({"COMSPEC=shell.sh"}), std::nullopt);  // from the start folder
}

TEST_F(SettingsCheck, EachBadSettingIsNamedWithItsValue) {
  struct Case {
    std::string entry;
    std::string refusal;
  };
  const std::string missing = (folder_ / "missing").string();
  const std::string plain = (folder_ / "plain").string();
  // Each refusal repeats the entry as given; the escape byte in the last case is shown as '?'.
  const std::vector<Case> cases = {
      {"VOXPREP_DRIVE_C=" + missing,
       "VOXPREP_DRIVE_C=" + missing + ": the folder cannot be used: No such file or directory"},
      {"VOXPREP_DRIVE_D=" + plain, "VOXPREP_DRIVE_D=" + plain + ": not a folder"},
      {"VOXPREP_DRIVE_D=", "VOXPREP_DRIVE_D=: names no folder"},
      {"VOXPREP_DRIVE_1=/tmp",
       "VOXPREP_DRIVE_1=/tmp: not a drive letter (VOXPREP_DRIVE_A to VOXPREP_DRIVE_Z)"},
      {"VOXPREP_DRIVE_CD=/tmp",
       "VOXPREP_DRIVE_CD=/tmp: not a drive letter (VOXPREP_DRIVE_A to VOXPREP_DRIVE_Z)"},
      {"VOXPREP_DRIVE_=/tmp",
       "VOXPREP_DRIVE_=/tmp: not a drive letter (VOXPREP_DRIVE_A to VOXPREP_DRIVE_Z)"},
      {"COMSPEC=" + missing,
       "COMSPEC=" + missing + ": the interpreter cannot be run: No such file or directory"},
      // No execute bit: even root may not run it.
      {"COMSPEC=" + plain,
       "COMSPEC=" + plain + ": the interpreter cannot be run: Permission denied"},
      {"COMSPEC=" + folder_.string(),
       "COMSPEC=" + folder_.string() + ": the interpreter is not a program file"},
      {"ESCDELAY=fast", "ESCDELAY=fast: not a number of milliseconds (0 to 10000)"},
      {"ESCDELAY=", "ESCDELAY=: not a number of milliseconds (0 to 10000)"},
      {"ESCDELAY=-5", "ESCDELAY=-5: not a number of milliseconds (0 to 10000)"},
      {"ESCDELAY=10001", "ESCDELAY=10001: not a number of milliseconds (0 to 10000)"},
      {"ESCDELAY=99999999999999999999",
       "ESCDELAY=99999999999999999999: not a number of milliseconds (0 to 10000)"},
      {"ESCDELAY=2\x1b[2J", "ESCDELAY=2?[2J: not a number of milliseconds (0 to 10000)"},
  };
  for (const Case& c : cases) {
    // An unrelated entry comes first, so the refusal has to come from the later bad entry.
    const auto refusal = check({"TERM=xterm", c.entry});
    ASSERT_TRUE(refusal.has_value()) << c.entry;
    EXPECT_EQ(*refusal, c.refusal);
  }
}

}  // namespace
}  // namespace vox::test
