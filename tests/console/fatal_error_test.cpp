/*
 * Tests the text of each error number and the fatal report FatalError writes on the console. The
 * report line holds the message, the module and an address in XXXX:XXXX form. A blank row follows
 * it, and then a prompt for a key when the console is interactive. ConsoleMachine supplies the
 * screen rows, cell attributes and typed keys the checks read. The report keeps the colour
 * attributes already on the cells it writes over. SiteAddress derives the address from a source
 * site, and the part after the colon is the site's line in hexadecimal.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "console/fatal_error.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

// "XXXX:XXXX" in upper-case hexadecimal.
bool IsAddress(const std::string& text) {
  // Nine characters with the colon at index 4 leave eight hex digits at the other indices;
  // lower-case a to f fail, so 00AF:0012 passes and 00af:0012 does not.
  if (text.size() != 9 || text[4] != ':') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    const char c = text[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

TEST(ErrorMessages, EveryNumberHasItsText) {
  struct Case {
    int number;
    const char* message;
  };
  const Case cases[] = {
      {2, "Syntax error"},
      {3, "RETURN without GOSUB"},
      {4, "Out of DATA"},
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {10, "Duplicate definition"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {16, "String formula too complex"},
      {19, "No RESUME"},
      {20, "RESUME without error"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {39, "CASE ELSE expected"},
      {40, "Variable required"},
      {50, "FIELD overflow"},
      {51, "Internal error"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {56, "FIELD statement active"},
      {57, "Device I/O error"},
      {58, "File already exists"},
      {59, "Bad record length"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {69, "Communication-buffer overflow"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {73, "Advanced feature unavailable"},
      {74, "Rename across disks"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {255, "Unprintable error"},
      {1, "Unprintable error"},
      {60, "Unprintable error"},
      {0, "Unprintable error"},
  };
  // Numbers with no message of their own, here 0, 1, 60 and 255, all fall back to Unprintable
  // error.
  for (const Case& c : cases) EXPECT_EQ(ErrorMessage(c.number), c.message) << c.number;
}

TEST(FatalError, ReportsMessageModuleAndAddressThenAsksForAKey) {
  ConsoleMachine m;
  m.con.SetTextWindow(1, 25);
  m.con.MoveCursor(5, 20);
  m.con.PrintText("marks");
  m.terminal.type("x");
  // The cursor is on row 5 after marks, so the report goes on row 6, row 7 stays blank and the
  // prompt is on row 8; the one typed key is consumed and the cursor ends on row 9.
  EXPECT_TRUE(Ends([&] { FatalError(m.con, 76); }));
  const std::string line = m.row(6);
  const std::string start = "Path not found in module VOXPREP  at address ";
  ASSERT_EQ(line.substr(0, start.size()), start);
  const std::string address = line.substr(start.size(), 9);
  EXPECT_TRUE(IsAddress(address)) << address;
  // After the nine-character address the line is padded with spaces to all 80 columns.
  EXPECT_EQ(line.substr(start.size() + 9), std::string(80 - start.size() - 9, ' '));
  EXPECT_EQ(m.row(7), std::string(80, ' '));
  EXPECT_EQ(m.row(8, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(m.terminal.discards(), 1);
  EXPECT_EQ(m.terminal.keysLeft(), 0u);
  EXPECT_EQ(m.con.CursorRow(), 9);
}

TEST(FatalError, WithRedirectedInputOrOutputItAsksForNothing) {
  ConsoleMachine m(/*interactive=*/false);
  m.con.MoveCursor(2, 1);
  // Without an interactive console there is no prompt: from row 2 the message lands on row 3, the
  // cursor ends on row 4 and row 5 is left blank.
  EXPECT_TRUE(Ends([&] { FatalError(m.con, 61); }));
  EXPECT_EQ(m.row(3, 1, 9), "Disk full");
  EXPECT_EQ(m.row(5), std::string(80, ' '));
  EXPECT_EQ(m.con.CursorRow(), 4);
}

TEST(FatalError, TheReportTakesTheColoursOfTheCellsItWritesOver) {
  ConsoleMachine m;
  m.con.SetTextWindow(1, 25);
  m.con.SetColor(15, 1);  // the backdrop: white on blue
  m.con.ClearScreen();
  m.con.SetColor(30, 4);  // a window of blinking yellow on red, columns 11 to 30
  for (int r = 5; r <= 9; ++r) PrintLineAt(m.con, r, 11, std::string(20, ' '));
  m.con.SetColor(10, 4);  // what the failing step had set: light green on red
  m.con.MoveCursor(5, 1);
  const Screen before = m.screen();
  m.terminal.type("x");
  ASSERT_TRUE(Ends([&] { FatalError(m.con, 76); }));
  ASSERT_EQ(m.row(6, 1, 14), "Path not found");
  ASSERT_EQ(m.row(8, 1, 31), "Hit any key to return to system");
  struct Case {
    int row, column;
    std::uint8_t attr;
  };
  // Cells of the window keep 0xCE on both its end columns 11 and 30, and column 31 is back to the
  // backdrop's 0x1F; the light green set last must show nowhere.
  const Case cases[] = {{6, 1, 0x1F}, {6, 11, 0xCE}, {6, 30, 0xCE}, {6, 31, 0x1F}, {8, 20, 0xCE}};
  for (const Case& c : cases)
    EXPECT_EQ(m.attr(c.row, c.column), c.attr) << c.row << "," << c.column;
  // 54 is the 45 characters before the address plus its nine, and 31 is the length of the prompt,
  // so every cell the report writes is checked against the screen before it.
  for (int column = 1; column <= 54; ++column) {
    EXPECT_EQ(m.attr(6, column), before.at(6, column).attr) << column;
  }
  for (int column = 1; column <= 31; ++column) {
    EXPECT_EQ(m.attr(8, column), before.at(8, column).attr) << column;
  }
}

TEST(FatalError, TheWizardsStepsAreInModuleVoxprep) {
  const Site wizard = Site::current();
  EXPECT_EQ(ModuleOf(wizard), "VOXPREP");
  // The report line for 5 puts two spaces between the module name and at.
  EXPECT_EQ(FatalReportLine(5, wizard).substr(0, 42), "Illegal function call in module VOXPREP  a");
}

TEST(FatalError, TheAddressIsTheSameForTheSameStepAndDiffersBetweenSteps) {
  // The two returns sit on different lines, so site(0) and site(1) are different sites, while
  // repeated calls of site(0) give one site.
  auto site = [](int which) {
    if (which == 0) return Site::current();
    return Site::current();
  };
  EXPECT_EQ(SiteAddress(site(0)), SiteAddress(site(0)));
  EXPECT_NE(SiteAddress(site(0)), SiteAddress(site(1)));
  const Site here = Site::current();
  char line[8];
  std::snprintf(line, sizeof line, "%04X", here.line());
  EXPECT_EQ(SiteAddress(here).substr(5), line);
  EXPECT_TRUE(IsAddress(SiteAddress(here)));
}

}  // namespace
}  // namespace vox::test
