#include "wizard/install.hpp"

#include <string_view>

#include "console/screen/errors.hpp"

namespace vox {
namespace {

using namespace pc_color;

constexpr int kFileChannel = 4;
constexpr float kTextColumn = 15;
constexpr int kDefaultTintLines = 55;
constexpr int kColourNumbers = 16;

constexpr std::string_view kDataWriteTitle = "Vox-Run Installation and Set-Up:  Data Write";
constexpr std::string_view kFileTransferTitle = "Vox-Run Installation and Set-Up:  File Transfer";
constexpr std::string_view kFinalMessageTitle = "Vox-Run Installation and Set-Up:  Final Message";

struct ProductFile {
  std::string_view command;
  float row;
  std::string_view description;
};

constexpr ProductFile kProductFiles[] = {
    {"COPY VOXRUN.EXE ", 7, "VOXRUN.EXE      Program Operating File."},
    {"COPY QSHOW.EXE ", 8, "QSHOW.EXE       Quindelle Demo/Catalog."},
    {"COPY DOCUMENT.TXT ", 9, "DOCUMENT.TXT    Instructional Text."},
    {"COPY INSTALL.TXT ", 10, "INSTALL.TXT     Instructional Text."},
    {"COPY REGISTER.TXT ", 11, "REGISTER.TXT    Registration Form."},
};

}  // namespace

void WriteCfgFile(Wizard& w, const std::string& path) {
  PrintLineAt(w.con, 10, kTextColumn, "Now tranferring data to VOXRUN.CFG");
  // The name is the path as typed and "\VOXRUN.CFG": no separator is added or taken away.
  w.channels.OpenTextFile(path + "\\VOXRUN.CFG", kFileChannel, OpenMode::kOutput);
  w.con.MoveCursor(11, kTextColumn);
  for (int entry = 1; entry <= CfgLines::kCount; ++entry) {
    w.channels.WriteLine(kFileChannel, w.cfgLines(entry));
    w.con.PrintText("o");
  }
  w.channels.CloseFile(kFileChannel);
}

void WriteDefaultTints(Wizard& w, const std::string& path) {
  PrintLineAt(w.con, 13, kTextColumn, "Now writing data to TINTS.DAT");
  w.channels.OpenTextFile(path + "\\TINTS.DAT", kFileChannel, OpenMode::kOutput);
  w.con.MoveCursor(14, kTextColumn);
  int value = 0;
  for (int line = 0; line < kDefaultTintLines; ++line) {
    w.channels.PrintNumber(kFileChannel, static_cast<float>(value));
    w.con.PrintText("o");
    value = (value + 1) % kColourNumbers;
  }
  // Closed at once rather than at the program's end, so that the file is whole on disk before
  // the copies run and a failure to write it is reported on this screen.
  w.channels.CloseFile(kFileChannel);
}

void DataWriteScreen(Wizard& w) {
  OpenScreen(w, 18, kDataWriteTitle);
  // ESC in the path field only empties it: the installation goes on into the root directory.
  TextPrompt(w, 6, "Installation Path (DRIVE:\\DIRECTORY):", true, 50, w.installPath);
  // The path becomes part of command lines: a redirection or a pipe in it would change what
  // they do ("C:\X>VOXRUN.EXE" would empty a product file). The name rules refuse these
  // characters when VOXRUN.CFG is opened; they are refused before any command runs instead.
  if (w.installPath.find_first_of("<>|") != std::string::npos) {
    Raise(err::kBadFileName, Site::current());
  }
  RunCommand(w.con, w.shell, "MKDIR " + w.installPath);
  WriteCfgFile(w, w.installPath);
  WriteDefaultTints(w, w.installPath);
  PrintLineAt(w.con, 17, kTextColumn, "Press any key to continue, <ESC> to exit.");
  if (w.con.WaitKey()[0] == kEsc) EndProgram();
  w.copyTarget = w.installPath + "\\*.*";
}

void FileTransferScreen(Wizard& w) {
  OpenScreen(w, 20, kFileTransferTitle);
  w.con.SetColor(kLightGreen, kRed);
  PrintLineAt(w.con, 5, kTextColumn, "Tranferring these files:  ");
  w.con.SetColor(kWhite, kRed);
  for (const ProductFile& file : kProductFiles) {
    // The interpreter prints at the cursor; the description goes to its own row whatever the
    // copy did.
    RunCommand(w.con, w.shell, std::string(file.command) + w.copyTarget);
    PrintLineAt(w.con, file.row, 25, file.description);
  }
  w.con.SetColor(kBlack, kRed);
  PrintLineAt(w.con, 17, 20, "Press Any Key");
  if (w.con.WaitKey()[0] == kEsc) EndProgram();
}

void FinalMessageScreen(Wizard& w) {
  OpenScreen(w, 18, kFinalMessageTitle);
  w.con.SetColor(kYellow, kRed);
  PrintLineAt(w.con, 5, kTextColumn, "Vox-Run is now set up in to run in your environment.");
  w.con.MoveCursor(6, kTextColumn);
  w.con.PrintText("Type ");
  w.con.PrintText("\"");
  w.con.PrintText(" VOXRUN");
  w.con.PrintText("\"");
  w.con.PrintText(" at the DOS prompt in order to run ", true);
  PrintLineAt(w.con, 7, kTextColumn, "Vox-Run v1.50.  You can print or view the file     ");
  PrintLineAt(w.con, 8, kTextColumn, "DOCUMENT.TXT from DOS or your favorite ASCII editor,");
  PrintLineAt(w.con, 9, kTextColumn, "or use press F2 at the main menu in Vox-Run.      ");
  PrintLineAt(w.con, 13, kTextColumn, "I'd wish you good luck, if you needed it.  Enjoy!");
  PrintLineAt(w.con, 17, kTextColumn, "     Press Any Key");
  w.con.WaitKey();
}

}  // namespace vox
