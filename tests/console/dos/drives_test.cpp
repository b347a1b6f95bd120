/*
 * Checks the table that maps DOS drive letters to host folders. C is the start folder unless
 * mapped otherwise, and other letters come from a map or from VOXPREP_DRIVE_ variables. Resolving
 * a name on an unmapped letter raises 68, and on a letter whose folder is missing it raises 71.
 * Host names are shown to DOS through one rule, case-folded and turned from UTF-8 into code page
 * 437 and back. Each test builds a fresh Drives on a scratch folder, and writes go through a
 * replace then commit, where a commit that answers false has succeeded.
 */
#include "console/dos/drives.hpp"

#include <gtest/gtest.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

// Wildcards are allowed here, and any DOS error comes out as an exception that ErrorOf turns into
// its number.
DosPath Path(Drives& drives, std::string_view name) {
  return drives.resolve(name, Wildcards::kAllowed, Site::current());
}

// Directories get a trailing "/", and every name ends with a blank so a test can search for "NAME
// ". The fault is not looked at.
std::string Names(const DosResult<std::vector<DosEntry>>& entries) {
  std::string names;
  for (const DosEntry& e : entries.value) names += e.name + (e.directory ? "/ " : " ");
  return names;
}

struct DriveTable : ::testing::Test {
  ScratchFolder folder;
  PosixFiles files;
};

TEST_F(DriveTable, CIsTheStartFolderAtItsRoot) {
  folder.write("HERE.TXT", "x");
  Drives drives(files, folder.path());
  EXPECT_EQ(drives.currentDrive(), 'C');
  EXPECT_TRUE(drives.currentDirectory('C').empty());
  EXPECT_EQ(drives.currentPath().text(), "C:\\");
  EXPECT_TRUE(drives.find(Path(drives, "HERE.TXT")).has_value());
}

TEST_F(DriveTable, ALetterWithoutAFolderIsDeviceUnavailableAndAMissingFolderNotReady) {
  // D is mapped to a folder not yet made, while E has no mapping at all.
  Drives drives(files, folder.path(), {{'D', folder / "missing"}});
  EXPECT_EQ(ErrorOf([&] { Path(drives, "E:\\X"); }), 68);
  EXPECT_EQ(ErrorOf([&] { Path(drives, "D:\\X"); }), 71);
  EXPECT_FALSE(drives.ready('D'));
  // a folder that appears later makes the drive ready
  fs::create_directory(folder / "missing");
  // A drive whose folder was never opened is checked again on each call, so creating the folder
  // later makes it ready.
  EXPECT_TRUE(drives.ready('D'));
  EXPECT_EQ(Path(drives, "D:\\X").text(), "D:\\X");
}

TEST(Drives, TheEnvironmentMapsLetters) {
  // Only a single letter after the prefix counts, in either case, and only with a non-empty
  // folder: the rows for "1" and "E" are dropped.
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

TEST_F(DriveTable, HostEntriesAreFoundWhateverTheirCaseAndNewOnesGetTheDosName) {
  folder.write("Comms/VoxRun.Cfg", "x");
  Drives drives(files, folder.path());
  // Lookup ignores the host name's case, and the entry carries the DOS name.
  const auto entry = drives.find(Path(drives, "C:\\COMMS\\VOXRUN.CFG"));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "VOXRUN.CFG");
  EXPECT_EQ(entry->size, 1u);
  // The new file lands in the existing host folder "Comms" under the upper-case DOS name.
  DosResult<Replacement> made =
      drives.folder('C').replace(Path(drives, "\\comms\\new.txt").components);
  ASSERT_TRUE(made);
  ASSERT_FALSE(made.value.commit());
  EXPECT_TRUE(folder.exists("Comms/NEW.TXT"));
  // A folder missing on the way gives 76.
  EXPECT_EQ(drives.folder('C').replace(Path(drives, "\\NODIR\\NEW.TXT").components).fault.number,
            76);
}

TEST_F(DriveTable, OneRuleDecidesWhichHostNamesDosSees) {
  struct Case {
    const char* hostName;
    const char* dosName;  // nullptr: invisible
  };
  const Case cases[] = {
      {"readme.md", "README.MD"},
      {"MY FILE.TXT", "MY FILE.TXT"},  // a blank inside a name is allowed by the name rules
      {"caf\xc3\xa9", "CAF\x82"},      // UTF-8 on the host, code page 437 for DOS
      {"\xc3\x89T\xc3\x89", "\x90T\x90"},
      {".hidden", nullptr},
      {"Long File Name.txt", nullptr},
      {"a.b.c", nullptr},
      {"trail ", nullptr},
      {"semi;colon", nullptr},
      {"x\xff", nullptr},         // not UTF-8
      {"\xe2\x82\xac", nullptr},  // the euro sign is not in code page 437
      {"\xe2\x98\xba", nullptr},  // a control code's glyph is still a control code
  };
  // Each visible name is listed, opened and removed under its DOS name, and its host file is then
  // gone.
  for (const Case& k : cases) folder.write(k.hostName, "");
  Drives drives(files, folder.path());
  const std::string listed = Names(drives.list(Path(drives, "\\")));
  for (const Case& k : cases) {
    if (!k.dosName) continue;
    EXPECT_NE(listed.find(std::string(k.dosName) + " "), std::string::npos) << k.hostName;
    // what is listed can be opened, and deleted
    const DosNames name{k.dosName};
    EXPECT_TRUE(drives.folder('C').openInput(name)) << k.hostName;
    EXPECT_FALSE(drives.folder('C').remove(name)) << k.hostName;
    EXPECT_FALSE(folder.exists(k.hostName)) << k.hostName;
  }
  // Once the visible files are removed, nothing remains in the listing, so none of the invisible
  // names was ever listed.
  EXPECT_EQ(Names(drives.list(Path(drives, "\\"))), "") << "only the invisible ones are left";
}

TEST_F(DriveTable, ANameTypedInCodePage437BecomesAUtf8HostName) {
  Drives drives(files, folder.path());
  // The code page byte is written to the host as its UTF-8 sequence.
  ASSERT_FALSE(drives.folder('C').makeDirectory(Path(drives, "C:\\CAF\x90").components));
  EXPECT_TRUE(fs::is_directory(folder / "CAF\xc3\x89"));
  // and "MY FILE.TXT" can be made, read back and listed
  DosResult<Replacement> made =
      drives.folder('C').replace(Path(drives, "\\CAF\x90\\MY FILE.TXT").components);
  ASSERT_TRUE(made);
  ASSERT_FALSE(made.value.commit());
  EXPECT_TRUE(folder.exists("CAF\xc3\x89/MY FILE.TXT"));
  EXPECT_EQ(Names(drives.list(Path(drives, "\\caf\x90"))), "MY FILE.TXT ");
}

// Two host names fold to each DOS name, yet one entry is listed per DOS name, and the listing and
// find pick the same host file by id.
TEST_F(DriveTable, OfTwoHostNamesForOneDosNameListingAndLookupTakeTheSame) {
  folder.write("aa.txt", "lower");
  folder.write("AA.TXT", "upper!");
  folder.write("Bb.txt", "mixed");
  folder.write("bB.txt", "other!");
  Drives drives(files, folder.path());
  const DosResult<std::vector<DosEntry>> listed = drives.list(Path(drives, "\\"));
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed.value.size(), 2u);
  for (const char* name : {"\\AA.TXT", "\\BB.TXT"}) {
    const auto found = drives.find(Path(drives, name));
    ASSERT_TRUE(found.has_value()) << name;
    const auto same = std::find_if(listed.value.begin(), listed.value.end(),
                                   [&](const DosEntry& e) { return e.name == found->name; });
    ASSERT_NE(same, listed.value.end());
    EXPECT_EQ(same->id, found->id) << name;
  }
  EXPECT_EQ(drives.find(Path(drives, "\\AA.TXT"))->size, 6u);  // the upper-case one
  // Neither "Bb.txt" nor "bB.txt" is upper case, and 'B' sorts before 'b', so "Bb.txt" is picked
  // with its five bytes of "mixed".
  EXPECT_EQ(drives.find(Path(drives, "\\BB.TXT"))->size, 5u);  // the first in order
}

TEST_F(DriveTable, DevicesAndPipesAreNoFilesOfDos) {
  // A pipe cannot be found (53 on open) and cannot be replaced (75).
  ASSERT_EQ(mkfifo((folder / "PIPE.LST").c_str(), 0666), 0);
  Drives drives(files, folder.path());
  EXPECT_FALSE(drives.find(Path(drives, "\\PIPE.LST")).has_value());
  EXPECT_EQ(drives.folder('C').openInput({"PIPE.LST"}).fault.number, 53);
  EXPECT_EQ(drives.folder('C').replace({"PIPE.LST"}).fault.number, 75);
}

// The folder opened when the drive was made is the drive for the whole run, whatever its name
// comes to mean: renamed, it is still the drive; a link put in its place is never followed;
// removed, the drive is not ready, and a folder made again under its name is not the drive.
TEST_F(DriveTable, TheFolderOpenedAtTheStartIsTheDriveForTheWholeRun) {
  ScratchFolder elsewhere;
  fs::create_directory(folder / "D");
  Drives drives(files, folder.path(), {{'D', folder / "D"}});
  ASSERT_TRUE(drives.ready('D'));
  // The drive holds the folder it opened: after the rename, writes still land in MOVED, and the
  // link put in its place stays unused.
  fs::rename(folder / "D", folder / "MOVED");
  fs::create_directory_symlink(elsewhere.path(), folder / "D");
  ASSERT_TRUE(drives.ready('D'));
  DosResult<Replacement> made = drives.folder('D').replace({"NEW.TXT"});
  ASSERT_TRUE(made) << made.fault.number;
  ASSERT_FALSE(made.value.commit());
  EXPECT_FALSE(drives.folder('D').makeDirectory({"COMMS"}));
  EXPECT_TRUE(folder.exists("MOVED/NEW.TXT"));
  EXPECT_TRUE(fs::is_directory(folder / "MOVED" / "COMMS"));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), {}), 0);

  fs::remove(folder / "D");
  fs::remove_all(folder / "MOVED");
  // Once removed, the folder is gone for good, and a new folder with the same name is not taken as
  // the drive.
  EXPECT_FALSE(drives.ready('D'));
  EXPECT_EQ(ErrorOf([&] { Path(drives, "D:\\X"); }), 71);
  fs::create_directory(folder / "D");
  EXPECT_FALSE(drives.ready('D'));
  EXPECT_FALSE(drives.folder('D').replace({"NEW.TXT"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "D"), {}), 0);
}

TEST_F(DriveTable, DotDotStopsAtTheRoot) {
  Drives drives(files, folder.path());
  // Each ".." at the root stays at the root.
  EXPECT_EQ(Path(drives, "\\..\\..\\..\\SECRET.TXT").text(), "C:\\SECRET.TXT");
}

}  // namespace
}  // namespace vox::test
