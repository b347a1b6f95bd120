// The built-in interpreter on a scratch drive: every command the program passes, the
// messages of the classic interpreter, and hostile lines that must touch nothing outside.
#include "console/shell/builtin_shell.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dos_machine.hpp"
#include "faulty_files.hpp"
#include "small_disk.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

// Runs a line; returns what it printed, one screen row per line, from row 8.
std::string Printed(ConsoleMachine& m, Shell& shell, const std::string& line) {
  // The full window is cleared so rows from 8 onward hold only this command's output; the rows
  // above the final cursor row make up the result.
  m.con.SetTextWindow(1, 25);
  m.con.ClearScreen();
  m.con.MoveCursor(8, 1);
  RunCommand(m.con, shell, line);
  std::string printed;
  for (int r = 8; r < m.con.CursorRow(); ++r) {
    std::string text = m.row(r);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // an empty line.
    text.erase(text.find_last_not_of(' ') + 1);
    printed += text + "\n";
  }
  return printed;
}

// The names in a host folder, for checking that nothing was left behind.
std::string HostNames(const fs::path& folder) {
  // The names are sorted so the result does not depend on directory order; each name is followed
  // by one blank, so a single file reads "VOXRUN.EXE ".
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& n : names) text += n + " ";
  return text;
}

// DosMachine supplies the scratch drive c, drives, files, con and shell that the tests below use
// directly.
struct Interpreter : ::testing::Test, DosMachine {
  std::string run(const std::string& line) { return Printed(*this, shell, line); }
};

TEST_F(Interpreter, MkdirCreatesAnUpperCaseFolderAndComplainsWhenItCannot) {
  EXPECT_EQ(run("MKDIR C:\\COMMS"), "");
  EXPECT_TRUE(std::filesystem::is_directory(c / "COMMS"));
  // COMMS already exists, and the lower-case name reaches the same folder.
  EXPECT_EQ(run("md comms"), "Unable to create directory\n");
  EXPECT_EQ(run("MKDIR C:\\NOPARENT\\X"), "Unable to create directory\n");
  EXPECT_EQ(run("MKDIR C:\\A<B"), "");  // "<" reads input from B, as the classic one does
  EXPECT_EQ(run("MKDIR "), "Required parameter missing\n");
  EXPECT_EQ(run("MKDIR Q:\\X"), "Invalid drive specification\n");
  EXPECT_EQ(run("MKDIR \\.X"), "Unable to create directory\n");
  EXPECT_EQ(run("MKDIR C:\\INSTALLATION"), "");
  // Names are cut to eight characters plus a three-character extension, so INSTALLATION becomes
  // INSTALLA.TIO.
  EXPECT_TRUE(std::filesystem::is_directory(c / "INSTALLA.TIO"));
}

TEST_F(Interpreter, CopyCopiesBytesIntoAFolderUnderTheSameName) {
  // The content holds a NUL, 0x1A and CR LF, to show the copy is byte for byte.
  c.write("VOXRUN.EXE", std::string("MZ\0\x1a\r\n", 6));
  run("MKDIR C:\\COMMS");
  EXPECT_EQ(run("COPY VOXRUN.EXE C:\\COMMS\\*.*"), "        1 file(s) copied\n");
  EXPECT_EQ(c.read("COMMS/VOXRUN.EXE"), std::string("MZ\0\x1a\r\n", 6));
  c.write("VOXRUN.EXE", "new");
  EXPECT_EQ(run("COPY VOXRUN.EXE C:\\COMMS"), "        1 file(s) copied\n");
  EXPECT_EQ(c.read("COMMS/VOXRUN.EXE"), "new");  // overwritten without a question
  EXPECT_EQ(run("copy voxrun.exe comms\\other.bin"), "        1 file(s) copied\n");
  EXPECT_EQ(c.read("COMMS/OTHER.BIN"), "new");
}

TEST_F(Interpreter, CopyMessages) {
  c.write("A.TXT", "a");
  EXPECT_EQ(run("COPY INSTALL.TXT C:\\*.*"),
            "File not found - INSTALL.TXT\n        0 file(s) copied\n");
  EXPECT_EQ(run("COPY A.TXT \\*.*"),
            "File cannot be copied onto itself\n        0 file(s) copied\n");
  EXPECT_EQ(run("COPY A.TXT \\NODIR\\*.*"), "Path not found\n        0 file(s) copied\n");
  EXPECT_EQ(run("COPY A.TXT Q:\\"), "Invalid drive specification\n");
  EXPECT_EQ(run("COPY"), "Required parameter missing\n");
  c.write("B.TXT", "b");
  run("MD OUT");
  // With a wildcard source, each file is named as it is copied, before the count.
  EXPECT_EQ(run("COPY *.TXT OUT"), "A.TXT\nB.TXT\n        2 file(s) copied\n");
}

TEST_F(Interpreter, DirListsBareNamesInTheOrderAsked) {
  c.write("B.FON", "");
  c.write("A.FON", "");
  c.write("C.TXT", "");
  c.write("ZDIR.FON/x", "");
  c.write("ADIR/x", "");
  // /on sorts by name, /o-g puts folders last and /og first, /ad keeps only folders and /a-d only
  // files, and /b prints bare names.
  EXPECT_EQ(run("DIR *.FON /on /o-g /b"), "A.FON\nB.FON\nZDIR.FON\n");
  EXPECT_EQ(run("DIR /ad /b"), "ADIR\nZDIR.FON\n");
  EXPECT_EQ(run("DIR /on /o-g /b"), "A.FON\nB.FON\nC.TXT\nADIR\nZDIR.FON\n");
  EXPECT_EQ(run("DIR /a-d /on /b"), "A.FON\nB.FON\nC.TXT\n");
  EXPECT_EQ(run("DIR * /og /b"), "ADIR\nZDIR.FON\nA.FON\nB.FON\nC.TXT\n");  // "*" is "*.*"
  EXPECT_EQ(run("DIR ADIR /b"), "X\n");  // a spec naming a folder lists its contents
  EXPECT_EQ(run("DIR *.XYZ /b"), "File not found\n");
  EXPECT_EQ(run("DIR \\NODIR\\*.* /b"), "Path not found\n");
}

TEST_F(Interpreter, DirRedirectedWritesCrLfLinesAndKeepsErrorsOnTheScreen) {
  c.write("X.FON", "");
  c.write("Y.FON", "");
  EXPECT_EQ(run("DIR *.FON /on /o-g /b > DIRDAT.LST"), "");
  // Redirected lines end in CR LF, and a DIR that finds nothing still empties the target file.
  EXPECT_EQ(c.read("DIRDAT.LST"), "X.FON\r\nY.FON\r\n");
  EXPECT_EQ(run("DIR *.NONE /b > DIRDAT.LST"), "File not found\n");
  EXPECT_EQ(c.read("DIRDAT.LST"), "");
  EXPECT_EQ(run("DIR /B > \\NODIR\\OUT.LST"), "File creation error\n");
}

TEST_F(Interpreter, DirWithoutBareGivesTheClassicListing) {
  c.write("VOXRUN.CFG", std::string(834, 'x'));
  const std::string listing = run("DIR");
  EXPECT_NE(listing.find(" Directory of C:\\"), std::string::npos) << listing;
  EXPECT_NE(listing.find("VOXRUN   CFG        834"), std::string::npos) << listing;
  EXPECT_NE(listing.find("        1 file(s)            834 bytes"), std::string::npos) << listing;
}

// "cd.." and "cd\" work without a blank, and ".." or "." at the root stays at the root.
TEST_F(Interpreter, CdAndDriveChanges) {
  c.write("ONE/TWO/x", "");
  EXPECT_EQ(run("cd ONE"), "");
  EXPECT_EQ(run("cd TWO"), "");
  EXPECT_EQ(run("CD"), "C:\\ONE\\TWO\n");
  EXPECT_EQ(run("cd.."), "");
  EXPECT_EQ(run("CD"), "C:\\ONE\n");
  EXPECT_EQ(run("cd\\"), "");
  EXPECT_EQ(run("CD"), "C:\\\n");
  EXPECT_EQ(run("cd\\ONE\\TWO"), "");
  EXPECT_EQ(run("cd\\."), "");
  EXPECT_EQ(run("CD"), "C:\\\n");
  EXPECT_EQ(run("cd\\.."), "");
  EXPECT_EQ(run("CD"), "C:\\\n");
  EXPECT_EQ(run("cd NOWHERE"), "Invalid directory\n");
  EXPECT_EQ(run("Q:"), "Invalid drive specification\n");
  EXPECT_EQ(run("C:"), "");
  EXPECT_EQ(drives.currentDrive(), 'C');
}

TEST_F(Interpreter, DriveChangeMovesTheCurrentDrive) {
  ScratchFolder d;
  d.write("ON_D.TXT", "");
  // A second drive D on its own scratch folder; after "d:" the relative LIST.TXT is written there.
  Drives twoDrives{files, c.path(), {{'D', d.path()}}};
  BuiltinShell shellOnTwo{twoDrives};
  RunCommand(con, shellOnTwo, "d:");
  EXPECT_EQ(twoDrives.currentDrive(), 'D');
  RunCommand(con, shellOnTwo, "DIR /B > LIST.TXT");
  EXPECT_EQ(d.read("LIST.TXT"), "ON_D.TXT\r\n");
}

TEST_F(Interpreter, UnknownCommandsAndHostileLinesTouchNothingOutside) {
  ScratchFolder outside;
  outside.write("victim.txt", "safe");
  // Eight ".." steps, more than the scratch folder's depth, to test that a path cannot climb out
  // of the drive.
  const std::string escape = "..\\..\\..\\..\\..\\..\\..\\..\\";
  struct Case {
    std::string line;
    const char* printed;
  };
  const Case cases[] = {
      {"rm -rf /", "Bad command or file name\n"},
      {"echo hi; touch /tmp/x", "Bad command or file name\n"},
      {"$(touch x)", "Bad command or file name\n"},
      {"`reboot`", "Bad command or file name\n"},
      {"DIR | sh", "Bad command or file name\n"},
      {"MKDIR " + escape + "ESCAPED", ""},
      {"COPY " + escape + "etc\\passwd STOLEN",
       "File not found - PASSWD\n        0 file(s) copied\n"},
      {"MKDIR \"quoted\"", "Unable to create directory\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(run(k.line), k.printed) << k.line;
  EXPECT_TRUE(std::filesystem::is_directory(c / "ESCAPED"));  // ".." stopped at the root
  EXPECT_FALSE(c.exists("STOLEN"));
  EXPECT_EQ(outside.read("victim.txt"), "safe");
}

TEST_F(Interpreter, AnEmptyFileCopiesAsAnEmptyFile) {
  c.write("EMPTY.TXT", "");
  c.write("COMMS/EMPTY.TXT", "older");
  EXPECT_EQ(run("COPY EMPTY.TXT C:\\COMMS\\*.*"), "        1 file(s) copied\n");
  EXPECT_TRUE(c.exists("COMMS/EMPTY.TXT"));
  EXPECT_EQ(c.read("COMMS/EMPTY.TXT"), "");
}

TEST_F(Interpreter, ATargetEndingInASeparatorNamesAFolder) {
  c.write("VOXRUN.EXE", "exe");
  EXPECT_EQ(run("COPY VOXRUN.EXE C:\\NODIR\\"), "Path not found\n        0 file(s) copied\n");
  EXPECT_FALSE(c.exists("NODIR"));
  run("MD COMMS");
  EXPECT_EQ(run("COPY VOXRUN.EXE C:\\COMMS\\"), "        1 file(s) copied\n");
  EXPECT_EQ(c.read("COMMS/VOXRUN.EXE"), "exe");
}

TEST_F(Interpreter, ACopyNeverWritesThroughALinkThatLeadsOut) {
  ScratchFolder outside;
  outside.write("victim", "safe");
  c.write("VOXRUN.EXE", "exe");
  c.write("COMMS/x", "");
  // Both the copy target and the redirect target are links inside C that lead to a file outside.
  fs::create_symlink(outside / "victim", c / "COMMS" / "VOXRUN.EXE");
  fs::create_symlink(outside / "victim", c / "dirdat.lst");
  // Neither the copy nor the redirect writes through its link, and the link itself stays in place.
  EXPECT_EQ(run("COPY VOXRUN.EXE C:\\COMMS\\*.*"), "Access denied\n        0 file(s) copied\n");
  EXPECT_EQ(run("DIR /B > DIRDAT.LST"), "File creation error\n");
  EXPECT_EQ(outside.read("victim"), "safe");
  EXPECT_TRUE(fs::is_symlink(c / "COMMS" / "VOXRUN.EXE"));
}

TEST_F(Interpreter, TheOutputFileIsMadeBeforeTheCommandRuns) {
  c.write("DIRDAT.LST", "stale\r\n");
  // a pattern the interpreter cannot run still leaves an empty list behind
  EXPECT_EQ(run("DIR *|X /on /o-g /b > DIRDAT.LST"), "Bad command or file name\n");
  EXPECT_TRUE(c.exists("DIRDAT.LST"));
  EXPECT_EQ(c.read("DIRDAT.LST"), "");
  EXPECT_EQ(run("NOSUCH > OUT.LST"), "Bad command or file name\n");
  EXPECT_EQ(c.read("OUT.LST"), "");
  c.write("LOG.TXT", "first\r\n");
  // ">>" appends to the existing file instead of emptying it first.
  EXPECT_EQ(run("DIR LOG.TXT /B >> LOG.TXT"), "");
  EXPECT_EQ(c.read("LOG.TXT"), "first\r\nLOG.TXT\r\n");
}

TEST_F(Interpreter, NamesTypedInCodePage437AreUtf8OnTheHost) {
  // Byte 0x90 is É in code page 437, which the host stores as the UTF-8 pair C3 89.
  EXPECT_EQ(run("MKDIR C:\\CAF\x90"), "");
  EXPECT_TRUE(fs::is_directory(c / "CAF\xc3\x89"));
  c.write("caf\xc3\xa9.txt", "x");
  // ASCII letters are upper-cased while é keeps its form, as the screen shows it.
  EXPECT_EQ(run("DIR CAF*.* /B /ON"), "CAF\xc3\xa9.TXT\nCAF\xc3\x89\n");  // the screen's glyphs
}

// The interpreter over a host whose calls fail on demand.
struct FaultyInterpreter : ::testing::Test, ConsoleMachine {
  ScratchFolder c;
  FaultyFiles files;
  Drives drives{files, c.path()};
  BuiltinShell shell{drives};
  std::string run(const std::string& line) { return Printed(*this, shell, line); }
};

TEST_F(FaultyInterpreter, ACopyThatFailsSaysWhyAndKeepsTheOlderCopy) {
  struct Case {
    FaultyFiles::Call call;
    int hostError;
    const char* onlyOpensOf;
    const char* message;
  };
  const Case cases[] = {
      {FaultyFiles::Call::kOpen, EACCES, "VOXRUN.EXE", "Access denied"},
      {FaultyFiles::Call::kOpen, ENOENT, "VOXRUN.EXE", "File not found - VOXRUN.EXE"},
      {FaultyFiles::Call::kOpen, EMFILE, "VOXRUN.EXE", "Too many open files"},
      {FaultyFiles::Call::kLink, EIO, "", "Write fault error writing drive C"},
      {FaultyFiles::Call::kRead, EIO, "", "Read fault error reading drive C"},
      {FaultyFiles::Call::kWrite, EIO, "", "Write fault error writing drive C"},
      {FaultyFiles::Call::kWrite, ENOSPC, "", "Insufficient disk space"},
      {FaultyFiles::Call::kSync, ENOSPC, "", "Insufficient disk space"},
      {FaultyFiles::Call::kRename, EIO, "", "Write fault error writing drive C"},
  };
  // At 16 KiB a part, 40000 bytes take three parts, so reads and writes repeat.
  c.write("VOXRUN.EXE", std::string(40000, 'v'));
  c.write("COMMS/VOXRUN.EXE", "older");
  for (const Case& k : cases) {
    // Each case makes one kind of call fail with its error; for the open cases, onlyOpensOf names
    // the source file.
    files.failing = k.call;
    files.error = k.hostError;
    files.onlyOpensOf = k.onlyOpensOf;
    EXPECT_EQ(run("COPY VOXRUN.EXE C:\\COMMS\\*.*"),
              std::string(k.message) + "\n        0 file(s) copied\n");
    EXPECT_EQ(c.read("COMMS/VOXRUN.EXE"), "older") << k.message;
    // After each failure the older copy is intact and no other name is left behind in COMMS.
    EXPECT_EQ(HostNames(c / "COMMS"), "VOXRUN.EXE ") << k.message;
  }
}

TEST(FullDisk, ACopyThatDoesNotFitKeepsTheOlderCopy) {
  SmallDisk disk;
  // The test needs a small mounted disk and is skipped when none is available.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  ConsoleMachine m;
  ScratchFolder c;
  c.write("VOXRUN.EXE", std::string(100000, 'v'));
  std::ofstream(disk.path() / "VOXRUN.EXE") << "older";
  PosixFiles files;
  Drives drives{files, c.path(), {{'D', disk.path()}}};
  BuiltinShell shell{drives};
  EXPECT_EQ(Printed(m, shell, "COPY VOXRUN.EXE D:\\*.*"),
            "Insufficient disk space\n        0 file(s) copied\n");
  std::ifstream in(disk.path() / "VOXRUN.EXE");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
  EXPECT_EQ(HostNames(disk.path()), "VOXRUN.EXE ");
}

// A terminal on which a signal that ends the program comes while the program works, after
// `quietLooks` looks that found none. It has no keys.
struct SignalledTerminal final : Terminal {
  // endAsked counts its looks and reports the signal once looks passes quietLooks; readKey throws
  // ProgramEnd, so any key read also ends the run.
  int quietLooks = 0;
  int looks = 0;
  void present(const Screen&) override {}
  std::optional<Key> readKey(std::chrono::milliseconds) override { throw ProgramEnd{0}; }
  void beep() override {}
  bool interactive() const override { return true; }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override {}
  bool endAsked() override { return ++looks > quietLooks; }
};

TEST(SignalledCopy, ASignalThatEndsTheProgramStopsALargeCopyAndKeepsTheOlderCopy) {
  struct Case {
    const char* line;
    int quietLooks;
  };
  // Each part is 16 KiB: the first file has 64 of them.
  const Case cases[] = {
      {"COPY VOXRUN.EXE C:\\COMMS\\*.*", 0},
      {"COPY VOXRUN.EXE C:\\COMMS\\*.*", 10},
      {"COPY *.EXE C:\\COMMS", 64},  // after the first file, in the first part of the second
  };
  for (const Case& k : cases) {
    SignalledTerminal terminal;
    FakeClock clock;
    Console con(terminal, clock);
    ScratchFolder c;
    c.write("VOXRUN.EXE", std::string(1 << 20, 'v'));
    c.write("XSHOW.EXE", std::string(1 << 20, 'x'));
    c.write("COMMS/VOXRUN.EXE", "older");
    PosixFiles files;
    Drives drives{files, c.path()};
    BuiltinShell shell{drives};
    terminal.quietLooks = k.quietLooks;
    EXPECT_TRUE(Ends([&] { RunCommand(con, shell, k.line); })) << k.line;
    // Exactly quietLooks + 1 looks means the copy stops at the first look that finds the signal.
    EXPECT_EQ(terminal.looks, k.quietLooks + 1) << k.line;
    // Below 64 quiet looks the older copy survives; at 64 the first file was fully replaced before
    // the signal.
    EXPECT_EQ(c.read("COMMS/VOXRUN.EXE"), k.quietLooks < 64 ? "older" : std::string(1 << 20, 'v'))
        << k.line;
    // The interrupted copy of XSHOW.EXE leaves no partial file behind.
    EXPECT_EQ(HostNames(c / "COMMS"), "VOXRUN.EXE ") << k.line;
  }
}

TEST(SignalledCopy, WithoutASignalTheCopyLooksBetweenItsPartsAndEnds) {
  SignalledTerminal terminal;
  terminal.quietLooks = 1000;
  FakeClock clock;
  Console con(terminal, clock);
  ScratchFolder c;
  c.write("VOXRUN.EXE", std::string(1 << 20, 'v'));
  PosixFiles files;
  Drives drives{files, c.path()};
  BuiltinShell shell{drives};
  RunCommand(con, shell, "COPY VOXRUN.EXE C:\\COMMS.EXE");
  EXPECT_EQ(c.read("COMMS.EXE"), std::string(1 << 20, 'v'));
  // One look per 16 KiB part: 64 for 1 MiB, none of which finds a signal.
  EXPECT_EQ(terminal.looks, 64);
}

TEST_F(Interpreter, RunCommandChecksTheLengthAndShowsTheCursorOnlyWhileItRuns) {
  // "MKDIR " plus 118 characters, 124 in all, is accepted; one character more gives error 5.
  EXPECT_EQ(ErrorOf([&] { RunCommand(con, shell, "MKDIR " + std::string(118, 'A')); }),
            std::nullopt);
  EXPECT_EQ(ErrorOf([&] { RunCommand(con, shell, "MKDIR " + std::string(118, 'A') + "B"); }), 5);

  // Records whether the cursor is visible while the command runs, then prints a line so the cursor
  // moves from row 8 to row 9.
  struct Spy final : Shell {
    bool visibleWhileRunning = false;
    void run(Console& console, std::string_view, const Site&) override {
      visibleWhileRunning = console.screen().cursorVisible();
      console.PrintText("moved", true);
    }
  } spy;
  con.MoveCursor(8, 1, 0);
  RunCommand(con, spy, "X");
  EXPECT_TRUE(spy.visibleWhileRunning);
  // RunCommand hides the cursor again afterwards but keeps the position the command left.
  EXPECT_FALSE(screen().cursorVisible());
  EXPECT_EQ(con.CursorRow(), 9);  // the position the command left is kept
}

}  // namespace
}  // namespace vox::test
