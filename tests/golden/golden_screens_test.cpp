// Whole screens compared with files checked by hand against the screens' layout tables.
// VOXPREP_UPDATE_GOLDEN=1 rewrites the files from the code; read the diff before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "wizard/wizard_machine.hpp"

namespace vox::test {
namespace {

void ExpectGolden(const Screen& screen, const std::string& name) {
  const std::string path = std::string(VOXPREP_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = ScreenText(screen);
  if (const char* update = std::getenv("VOXPREP_UPDATE_GOLDEN"); update && *update == '1') {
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
  m.runEnds([&] { IntroductionScreen(m.w); });
  ExpectGolden(m.terminal.shown(), "introduction");
}

TEST(GoldenScreens, ModemInstallationAfterOneSpaceAtThePort) {
  WizardMachine m;
  ProgramStart(m.w);
  m.terminal.type("\r \x1b");
  m.runEnds([&] {
    IntroductionScreen(m.w);
    ModemInstallationScreen(m.w);
  });
  ExpectGolden(m.terminal.shown(), "modem_installation_com2");
}

}  // namespace
}  // namespace vox::test
