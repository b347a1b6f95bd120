// Whole screens compared with files checked by hand against the screens' layout tables.
// VOXPREP_UPDATE_GOLDEN=1 rewrites the files from the code; read the diff before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "wizard/run_machine.hpp"
#include "wizard/wizard_machine.hpp"

namespace vox::test {
namespace {

// Renders the screen with ScreenText and compares it byte for byte with NAME.txt under
// VOXPREP_GOLDEN_DIR. With the update variable set, the file is written first and then read back,
// so the comparison only fails then if the write failed. A missing file stops only this helper,
// through ASSERT.
void ExpectGolden(const Screen& screen, const std::string& name) {
  const std::string path = std::string(VOXPREP_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = ScreenText(screen);
  if (const char* update = std::getenv("VOXPREP_UPDATE_GOLDEN"); update && *update == '1') {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the read below opens the same path.
    std::ofstream(path, std::ios::binary) << actual;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "screen differs from " << path;
}

TEST(GoldenScreens, Introduction) {
  WizardMachine m;
  ProgramStart(m.w);
  m.terminal.type("\x1b");
  // Ends swallows the ProgramEnd that the ESC may raise; only the screen left behind is compared.
  Ends([&] { IntroductionScreen(m.w); });
  ExpectGolden(m.terminal.shown(), "introduction");
}

TEST(GoldenScreens, ModemInstallationAfterOneSpaceAtThePort) {
  WizardMachine m;
  ProgramStart(m.w);
  m.terminal.type("\r \x1b");
  Ends([&] {
    IntroductionScreen(m.w);
    ModemInstallationScreen(m.w);
  });
  ExpectGolden(m.terminal.shown(), "modem_installation_com2");
}

// Enter, one space, then a run of Enters: the key path that the later tests build on.
const Script kToColours = "\r \r\r\r\r\r\r\r\r\r";
const Script kEsc = "\x1b";

TEST(GoldenScreens, ColourConfigurationAsItOpens) {
  RunMachine m;
  m.run(kToColours);
  ExpectGolden(m.terminal.shown(), "colour_configuration");
}

TEST(GoldenScreens, CustomMenu) {
  RunMachine m;
  m.run(kToColours + Key::Extended(scan::kAltC));
  ExpectGolden(m.terminal.shown(), "custom_menu");
}

TEST(GoldenScreens, DataWriteAfterTheTypicalPath) {
  RunMachine m;
  m.run(kToColours + kEsc + "C:\\COMMS\r");
  ExpectGolden(m.terminal.shown(), "data_write");
}

TEST(GoldenScreens, FileTransfer) {
  RunMachine m;
  m.run(kToColours + kEsc + "C:\\COMMS\rx");
  ExpectGolden(m.terminal.shown(), "file_transfer");
}

TEST(GoldenScreens, FinalMessage) {
  RunMachine m;
  m.run(kToColours + kEsc + "C:\\COMMS\rxx");
  ExpectGolden(m.terminal.shown(), "final_message");
}

}  // namespace
}  // namespace vox::test
