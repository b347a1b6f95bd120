/*
 * Tests how Drives maps DOS drive letters and paths onto host folders. The start folder is drive
 * C, and other letters come from explicit pairs or from VOXPREP_DRIVE_ environment entries. A name
 * is first resolved with Path and then looked up through find, findDirectory, list or hostPathFor.
 * Lookups ignore host case, hide dot files and names DOS cannot hold, and pick one host entry the
 * same way each time when two host names spell one DOS name. Links that lead out of the drive
 * folder are not followed, and resolution failures are checked as DOS error numbers through
 * ErrorOf.
 */
#include "console/drives.hpp"

#include <gtest/gtest.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

// Resolves with wildcards allowed and the caller's site, so every test takes its names through one
// route; errors such as 64, 68 or 71 are raised here, before any lookup.
DosPath Path(Drives& drives, std::string_view name) {
  return drives.resolve(name, Wildcards::kAllowed, Site::current());
}

// With only a start folder given, the drive is C with an empty current directory, and a new name
// maps under the canonical form of the folder, so a scratch path reached through a link still
// compares equal.
TEST(Drives, CIsTheStartFolderAtItsRoot) {
  ScratchFolder folder;
  Drives drives(folder.path());
  EXPECT_EQ(drives.currentDrive(), 'C');
  EXPECT_TRUE(drives.currentDirectory('C').empty());
  EXPECT_EQ(drives.hostPathFor(Path(drives, "NEW.TXT")), fs::canonical(folder.path()) / "NEW.TXT");
}

// E has no folder and gives 68, Device unavailable; D has a folder that does not exist and gives
// 71, Disk not ready, so building Drives with a missing folder does not fail and the check comes
// when a path is resolved.
TEST(Drives, ALetterWithoutAFolderIsDeviceUnavailableAndAMissingFolderNotReady) {
  ScratchFolder folder;
  Drives drives(folder.path(), {{'D', folder / "missing"}});
  EXPECT_EQ(ErrorOf([&] { Path(drives, "E:\\X"); }), 68);
  EXPECT_EQ(ErrorOf([&] { Path(drives, "D:\\X"); }), 71);
}

TEST(Drives, TheEnvironmentMapsLetters) {
  // Only D and the lower-case c survive: c is taken as C, the digit 1 is no drive letter, an empty
  // value maps nothing and PATH is ignored, which leaves two folders.
  const char* environment[] = {"PATH=/bin",
                               "VOXPREP_DRIVE_D=/srv/d",
                               "VOXPREP_DRIVE_c=/srv/c",
                               "VOXPREP_DRIVE_1=/nope",
                               "VOXPREP_DRIVE_E=",
                               nullptr};
  const auto folders = Drives::FoldersFromEnvironment(const_cast<char**>(environment));
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders.at('D'), fs::path("/srv/d"));
  EXPECT_EQ(folders.at('C'), fs::path("/srv/c"));
}

TEST(Drives, HostEntriesAreFoundWhateverTheirCase) {
  ScratchFolder folder;
  folder.write("Comms/VoxRun.Cfg", "x");
  Drives drives(folder.path());
  // The DOS path is upper case while the host entries are mixed case; find matches them anyway,
  // keeps the host spelling in host and gives the upper-case form in name.
  const auto entry = drives.find(Path(drives, "C:\\COMMS\\VOXRUN.CFG"));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->host.filename(), "VoxRun.Cfg");
  EXPECT_EQ(entry->name, "VOXRUN.CFG");
  // a new file in a found folder gets the upper-case DOS name
  EXPECT_EQ(drives.hostPathFor(Path(drives, "\\comms\\new.txt"))->filename(), "NEW.TXT");
  // A folder on the way that does not exist gives no host path at all, rather than one that would
  // need the folder created.
  EXPECT_FALSE(drives.hostPathFor(Path(drives, "\\NODIR\\NEW.TXT")).has_value());
}

TEST(Drives, DotFilesAndNamesDosCannotHoldAreInvisible) {
  ScratchFolder folder;
  folder.write(".hidden", "");
  folder.write("Long File Name.txt", "");
  folder.write("readme.md", "");
  folder.write("sub/x", "");
  Drives drives(folder.path());
  std::string names;
  for (const DosEntry& e : drives.list(Path(drives, "\\")))
    names += e.name + (e.directory ? "/ " : " ");
  // The dot file and the long name with spaces are dropped, readme.md becomes README.MD and the
  // folder is marked with a slash, so two names remain.
  EXPECT_EQ(names, "README.MD SUB/ ");
  EXPECT_EQ(ErrorOf([&] { Path(drives, "\\.HIDDEN"); }), 64);  // not even nameable
}

TEST(Drives, OfTwoHostNamesForOneDosNameListingAndLookupTakeTheSame) {
  ScratchFolder folder;
  folder.write("aa.txt", "lower");
  folder.write("AA.TXT", "upper");
  folder.write("Bb.txt", "mixed");
  folder.write("bB.txt", "other");
  Drives drives(folder.path());
  // aa.txt and AA.TXT collide on AA.TXT, and Bb.txt and bB.txt collide on BB.TXT; whichever host
  // entry find picks, list must name the same one.
  for (const char* name : {"\\AA.TXT", "\\BB.TXT"}) {
    const auto found = drives.find(Path(drives, name));
    ASSERT_TRUE(found.has_value()) << name;
    bool listedTheSame = false;
    for (const DosEntry& e : drives.list(Path(drives, "\\"))) {
      if (e.name == found->name) listedTheSame = e.host == found->host;
    }
    EXPECT_TRUE(listedTheSame) << name;
  }
  // Of the two spellings, the exact upper-case one is chosen, and the listing holds one entry per
  // DOS name, two rather than four.
  EXPECT_EQ(drives.find(Path(drives, "\\AA.TXT"))->host.filename(), "AA.TXT");
  EXPECT_EQ(drives.list(Path(drives, "\\")).size(), 2u);
}

TEST(Drives, NoPathLeavesItsDrive) {
  ScratchFolder outside;
  outside.write("secret.txt", "secret");
  ScratchFolder folder;
  fs::create_directory_symlink(outside.path(), folder / "link");
  fs::create_symlink(outside / "secret.txt", folder / "leak.txt");
  folder.write("inner/ok.txt", "ok");
  fs::create_symlink(folder / "inner" / "ok.txt", folder / "alias.txt");
  Drives drives(folder.path());
  // A folder link and a file link to outside the drive are not found, while a link to a file
  // inside the drive is.
  EXPECT_FALSE(drives.findDirectory(Path(drives, "\\LINK")).has_value());
  EXPECT_FALSE(drives.find(Path(drives, "\\LEAK.TXT")).has_value());
  EXPECT_TRUE(drives.find(Path(drives, "\\ALIAS.TXT")).has_value());  // a link inside is fine
  // Extra .. components stop at the drive root, so the text is C:\SECRET.TXT, and nothing is found
  // there because the secret file lies outside.
  EXPECT_EQ(Path(drives, "\\..\\..\\..\\SECRET.TXT").text(), "C:\\SECRET.TXT");
  EXPECT_FALSE(drives.find(Path(drives, "\\..\\..\\..\\SECRET.TXT")).has_value());
}

}  // namespace
}  // namespace vox::test
