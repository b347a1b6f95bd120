// Whole runs from the first key to the last, checked screen by screen and byte by byte.
#include <gtest/gtest.h>

#include "wizard/run_machine.hpp"
#include "wizard/settings.hpp"

namespace vox::test {
namespace {

// kUp and kDown are two-part extended keys. kEsc is the single escape byte.
const Script kUp = Key::Extended(scan::kUp), kDown = Key::Extended(scan::kDown), kEsc = "\x1b";
// Introduction; COM2 then ENTER at every modem prompt; the two Miscellaneous prompts.
const Script kToColours = "\r \r\r\r\r\r\r\r\r\r";
// On the colour screen: Main Menu Border edited (Up: 9 becomes 10), then leave.
const Script kColours = kDown + "\r" + kUp + "\r" + kEsc;

// Index 5 holds ATDP, index 6 holds 40 and index 18 holds *.FON. These are the entries the editing
// test replaces.
std::vector<std::string> DefaultCfgLines(const std::string& port = "COM1") {
  std::vector<std::string> lines = {port, "2400", "N", "8", "1", "ATDP", "40", "YES", "", ""};
  for (int i = 0; i < 8; ++i) lines.push_back("");
  lines.push_back("*.FON");
  lines.push_back("");
  for (const char* tune : kTunes) lines.push_back(tune);
  for (int i = 0; i < 5; ++i) lines.push_back("");
  return lines;
}

std::string DefaultTints() {
  std::string bytes;
  // The value i % 16 has two digits for 10 to 15. Across 55 lines that is 18 six-byte lines and 37
  // five-byte lines: 108 + 185 = 293 bytes.
  for (int i = 0; i < 55; ++i) bytes += " " + std::to_string(i % 16) + " \r\n";
  return bytes;
}

TEST(FullRun, TheTypicalRun) {
  RunMachine m;
  // The three x keys answer the data-write, file-transfer and final-message screens in turn.
  EXPECT_EQ(m.run(kToColours + kColours + "C:\\COMMS\rxxx"), 0);
  EXPECT_TRUE(m.ended);
  EXPECT_EQ(m.c.read("COMMS/VOXRUN.CFG"), CfgBytes(DefaultCfgLines("COM2")));
  EXPECT_EQ(m.c.read("COMMS/VOXRUN.CFG").size(), 834u);
  EXPECT_EQ(m.c.read("COMMS/TINTS.DAT"), DefaultTints());
  EXPECT_EQ(m.c.read("COMMS/TINTS.DAT").size(), 293u);
  // The colour screen writes its own TINTS.DAT in the root, separate from the copy installed under
  // COMMS. Its first value shows the border edit.
  const std::string scheme = m.c.read("TINTS.DAT");
  EXPECT_EQ(scheme.size(), 209u);
  EXPECT_EQ(scheme.substr(0, 12), " 10 \r\n 0 \r\n ");
  for (const char* name : RunMachine::kProductFiles) {
    // Each product file installed under COMMS must match the root file byte for byte.
    EXPECT_EQ(m.c.read(std::string("COMMS/") + name), m.c.read(name)) << name;
  }
  EXPECT_EQ(m.row(1, 5, 51), "Vox-Run Installation and Set-Up:  Final Message");
  EXPECT_EQ(m.terminal.keysLeft(), 0u);
}

TEST(FullRun, APortOfNoneStillWritesTheModemDefaults) {
  RunMachine m;
  // Two spaces step the port past COM2 to None. Esc after three more Enters leaves the modem
  // prompts, yet the file still holds every modem default.
  m.run(Script("\r  \r\r\r") + kEsc + "\\VOX\rxxx");
  EXPECT_EQ(m.c.read("VOX/VOXRUN.CFG"), CfgBytes(DefaultCfgLines("NONE")));
}

TEST(FullRun, EditedFieldsAreWrittenWholeAndEmptiedOnesAsEmptyLines) {
  RunMachine m;
  const std::string init(25, 'I'), timer(6, '9'), phonebook(50, 'P');
  // The backspace counts match the defaults they erase: four for ATDP, two for 40 and five for
  // *.FON.
  m.run(Script("\r\r\r\r\r\r\b\b\b\b" + init + "\r\b\b" + timer + "\r\r\b\b\b\b\b" + phonebook +
               "\r") +
        kEsc + "\\X\rxxx");
  std::vector<std::string> lines = DefaultCfgLines();
  lines[5] = init;
  lines[6] = timer;
  lines[18] = phonebook;
  EXPECT_EQ(m.c.read("X/VOXRUN.CFG"), CfgBytes(lines));

  RunMachine emptied;
  // Only lines[5] differs from the defaults, so the Esc after six Enters empties just that field.
  emptied.run(Script("\r\r\r\r\r\r") + kEsc + "\r\r\r" + kEsc + "\\X\rxxx");
  lines = DefaultCfgLines();
  lines[5] = "";
  EXPECT_EQ(emptied.c.read("X/VOXRUN.CFG"), CfgBytes(lines));
}

TEST(FullRun, TheDataWriteScreen) {
  RunMachine m;
  m.run(kToColours + kEsc + "C:\\COMMS\r");
  EXPECT_FALSE(m.ended);
  EXPECT_EQ(m.row(6, 15, 51), "Installation Path (DRIVE:\\DIRECTORY):");
  EXPECT_EQ(m.row(7, 15, 64), "C:\\COMMS" + Repeat("▒", 42));
  EXPECT_EQ(m.row(10, 15, 48), "Now tranferring data to VOXRUN.CFG");
  EXPECT_EQ(m.row(11, 15, 45), Repeat("o", 30) + " ");
  EXPECT_EQ(m.row(13, 15, 43), "Now writing data to TINTS.DAT");
  // The row shows 55 marks, the same as the number of lines in DefaultTints. It is followed by the
  // frame's two-cell shadow.
  EXPECT_EQ(m.row(14, 15, 71), Repeat("o", 55) + "▒▒");
  EXPECT_EQ(m.row(17, 15, 55), "Press any key to continue, <ESC> to exit.");
  EXPECT_EQ(m.terminal.shown().at(17, 15).attr, 0x4A);
  EXPECT_EQ(m.terminal.shown().at(14, 69).attr, 0x4A);
}

TEST(FullRun, AnExistingFolderIsReusedWithTheInterpretersComplaintOnRow8) {
  RunMachine m;
  m.c.write("COMMS/VOXRUN.CFG", "old");
  m.run(kToColours + kEsc + "C:\\COMMS\r");
  EXPECT_EQ(m.row(8, 1, 26), "Unable to create directory");
  // The old three-byte file is replaced by the full 834-byte one.
  EXPECT_EQ(m.c.read("COMMS/VOXRUN.CFG").size(), 834u);
}

TEST(FullRun, EscAtTheDataWriteKeyLineEndsWithTheFilesWrittenAndNothingCopied) {
  RunMachine m;
  EXPECT_EQ(m.run(kToColours + kEsc + "C:\\COMMS\r" + kEsc), 0);
  EXPECT_TRUE(m.ended);
  EXPECT_TRUE(m.c.exists("COMMS/VOXRUN.CFG"));
  EXPECT_EQ(m.c.read("COMMS/TINTS.DAT").size(), 293u);
  // The data files exist but no product file was copied.
  EXPECT_FALSE(m.c.exists("COMMS/VOXRUN.EXE"));
}

TEST(FullRun, TheFileTransferScreenAndAMissingProductFile) {
  RunMachine m;
  std::filesystem::remove(m.c / "INSTALL.TXT");
  m.run(kToColours + kEsc + "C:\\COMMS\rx");
  EXPECT_FALSE(m.ended);
  EXPECT_EQ(m.row(5, 15, 40), "Tranferring these files:  ");
  EXPECT_EQ(m.row(6, 1, 24), "        1 file(s) copied");
  EXPECT_EQ(m.row(7, 25, 63), "VOXRUN.EXE      Program Operating File.");
  EXPECT_EQ(m.row(8, 25, 63), "QSHOW.EXE       Quindelle Demo/Catalog.");
  EXPECT_EQ(m.row(9, 25, 59), "DOCUMENT.TXT    Instructional Text.");
  // the description lands on the interpreter's message, as on the original screen
  EXPECT_EQ(m.row(10, 1, 24), "File not found - INSTALL");
  EXPECT_EQ(m.row(10, 25, 59), "INSTALL.TXT     Instructional Text.");
  EXPECT_EQ(m.row(11, 25, 58), "REGISTER.TXT    Registration Form.");
  EXPECT_EQ(m.row(17, 20, 32), "Press Any Key");
  EXPECT_EQ(m.terminal.shown().at(17, 20).attr, 0x40);
  EXPECT_EQ(m.terminal.shown().at(7, 25).attr, 0x4F);
  // Only the missing file is absent from COMMS. The files after it are still copied.
  EXPECT_FALSE(m.c.exists("COMMS/INSTALL.TXT"));
  EXPECT_TRUE(m.c.exists("COMMS/REGISTER.TXT"));
}

TEST(FullRun, EscAtTheFileTransferKeyLineEndsWithoutTheFinalMessage) {
  RunMachine m;
  EXPECT_EQ(m.run(kToColours + kEsc + "C:\\COMMS\rx" + kEsc), 0);
  EXPECT_TRUE(m.ended);
  EXPECT_TRUE(m.c.exists("COMMS/REGISTER.TXT"));
  EXPECT_EQ(m.row(1, 5, 51), "Vox-Run Installation and Set-Up:  File Transfer");
}

TEST(FullRun, TheFinalMessageAndItsLastKeyWhateverItIs) {
  // Any last key ends the run with status 0: a letter, Esc or an extended key.
  for (const Script& last : {Script("x"), kEsc, kUp}) {
    RunMachine m;
    EXPECT_EQ(m.run(kToColours + kEsc + "C:\\COMMS\rxx" + last), 0);
    EXPECT_TRUE(m.ended);
    EXPECT_EQ(m.row(5, 15, 66), "Vox-Run is now set up in to run in your environment.");
    EXPECT_EQ(m.row(6, 15, 63), "Type \" VOXRUN\" at the DOS prompt in order to run ");
    EXPECT_EQ(m.row(7, 15, 65), "Vox-Run v1.50.  You can print or view the file     ");
    EXPECT_EQ(m.row(8, 15, 66), "DOCUMENT.TXT from DOS or your favorite ASCII editor,");
    EXPECT_EQ(m.row(9, 15, 64), "or use press F2 at the main menu in Vox-Run.      ");
    EXPECT_EQ(m.row(13, 15, 63), "I'd wish you good luck, if you needed it.  Enjoy!");
    EXPECT_EQ(m.row(17, 15, 32), "     Press Any Key");
    EXPECT_EQ(m.terminal.shown().at(13, 15).attr, 0x4E);
  }
}

TEST(FullRun, AnEmptyPathInstallsIntoTheRootAndEveryCopyIsRefused) {
  RunMachine m;
  m.run(kToColours + kEsc + "\r");
  EXPECT_EQ(m.row(8, 1, 26), "Required parameter missing");
  // With an empty path, the files land in the root, and the colour screen's TINTS.DAT is replaced.
  EXPECT_EQ(m.c.read("VOXRUN.CFG").size(), 834u);
  EXPECT_EQ(m.c.read("TINTS.DAT"), DefaultTints());  // replaces the colour screen's file
  RunMachine copies;
  copies.run(kToColours + kEsc + "\rx");
  EXPECT_EQ(copies.row(6, 1, 33), "File cannot be copied onto itself");
  EXPECT_EQ(copies.c.read("VOXRUN.EXE"), "stand-in VOXRUN.EXE\r\n");
}

TEST(FullRun, ATrailingBackslashStillNamesTheFolder) {
  RunMachine m;
  m.run(kToColours + kEsc + "C:\\COMMS\\\rx");
  EXPECT_EQ(m.c.read("COMMS/VOXRUN.CFG").size(), 834u);
  EXPECT_TRUE(m.c.exists("COMMS/VOXRUN.EXE"));
}

TEST(FullRun, AMissingParentFolderIsAFatalPathNotFoundBeforeAnythingIsWritten) {
  RunMachine m;
  // The trailing 'k' answers the report's "Hit any key". keysLeft of zero shows that the report
  // waited for it.
  EXPECT_EQ(m.run(kToColours + kEsc + "C:\\NOPE\\COMMS\rk"), err::kPathNotFound);
  EXPECT_TRUE(m.ended);
  EXPECT_EQ(m.row(8, 1, 26), "Unable to create directory");
  const std::string report = m.row(12);
  EXPECT_EQ(report.substr(0, 45), "Path not found in module VOXPREP  at address ");
  EXPECT_EQ(m.row(14, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(m.row(11, 15, 16), "  ");  // no mark: no line was written
  EXPECT_FALSE(m.c.exists("NOPE"));
  EXPECT_EQ(m.terminal.keysLeft(), 0u);
}

TEST(FullRun, APathThatWouldRedirectACommandIsABadFileNameBeforeAnyCommandRuns) {
  for (const char* path : {"C:\\X>VOXRUN.EXE", "C:\\X<>>VOXRUN.EXE", "C:\\X|>VOXRUN.EXE"}) {
    RunMachine m;
    m.c.write("VOXRUN.EXE", "the product");
    // Each path holds a redirection character. The run stops before any command can overwrite
    // VOXRUN.EXE or create folder X.
    EXPECT_EQ(m.run(kToColours + kEsc + path + "\rk"), err::kBadFileName);
    EXPECT_TRUE(m.ended);
    EXPECT_EQ(m.row(9).substr(0, 44), "Bad file name in module VOXPREP  at address ") << path;
    EXPECT_EQ(m.c.read("VOXRUN.EXE"), "the product") << path;
    EXPECT_FALSE(m.c.exists("X")) << path;
  }
}

TEST(FullRun, WithRedirectedInputTheReportAsksForNoKey) {
  // Without interactive input no key is supplied after the path, and the report must not ask for
  // one.
  RunMachine m(/*interactive=*/false);
  EXPECT_EQ(m.run(kToColours + kEsc + "C:\\NOPE\\COMMS\r"), err::kPathNotFound);
  EXPECT_TRUE(m.ended);
  EXPECT_EQ(m.row(12).substr(0, 14), "Path not found");
  EXPECT_EQ(m.row(14).find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace vox::test
