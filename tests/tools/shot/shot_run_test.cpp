#include "tools/shot/shot_run.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/pictures/screen_text.hpp"
#include "tools/shot/stand_ins.hpp"

namespace vox::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Row(const Shot& shot, int row) { return RowGlyphs(shot.screen, row); }

// The keys that lead from the Introduction to the colour screen, all defaults.
const char* kToColours = "<Enter> <Enter>x7 <Enter>x2 ";

TEST(ShotRun, AMarkSavesTheScreenTheProgramWaitsOn) {
  StandInDrive drive;
  const ShotRun run =
      RunKeyScript(ParseKeyScript("@intro <Space> @modem <Esc> @after"), drive.settings());
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.keysLeft, 0u);
  ASSERT_EQ(run.shots.size(), 3u);
  EXPECT_EQ(run.shots[0].name, "intro");
  EXPECT_NE(Row(run.shots[0], 1).find("Introduction"), std::string::npos);
  EXPECT_NE(Row(run.shots[1], 1).find("Modem Installation"), std::string::npos);
  EXPECT_NE(Row(run.shots[1], 5).find("[COM1/COM2/None]:  COM1"), std::string::npos);
  // A mark after the program's end saves the screen it ended with: ESC leaves it as it was.
  EXPECT_EQ(ScreenText(run.shots[2].screen), ScreenText(run.shots[1].screen));
}

// The colour screen polls for keys: a mark there still waits until the key before it has
// been handled and the screen shown.
TEST(ShotRun, AMarkInAPollingScreenSeesTheLastKeysEffect) {
  StandInDrive drive;
  const ShotRun run =
      RunKeyScript(ParseKeyScript(std::string(kToColours) + "@first <Right> @second <Alt+C> @menu"),
                   drive.settings());
  EXPECT_FALSE(run.ended);
  ASSERT_EQ(run.shots.size(), 3u);
  // The selected label is light cyan on black; the others yellow on red.
  EXPECT_EQ(run.shots[0].screen.at(4, 40).attr, 0x0B);
  EXPECT_EQ(run.shots[0].screen.at(4, 55).attr, 0x4E);
  EXPECT_EQ(run.shots[1].screen.at(4, 40).attr, 0x4E);
  EXPECT_EQ(run.shots[1].screen.at(4, 55).attr, 0x0B);
  EXPECT_NE(Row(run.shots[2], 4).find("Custom Settings:"), std::string::npos);
}

TEST(ShotRun, TellsWhenTheScriptAndTheProgramDisagree) {
  StandInDrive drive;
  const ShotRun shortRun = RunKeyScript(ParseKeyScript("<Enter> @modem"), drive.settings());
  EXPECT_FALSE(shortRun.ended);
  EXPECT_EQ(shortRun.shots.size(), 1u);

  const ShotRun longRun = RunKeyScript(ParseKeyScript("<Esc> a b @never c"), drive.settings());
  EXPECT_TRUE(longRun.ended);
  EXPECT_EQ(longRun.keysLeft, 3u);
  EXPECT_TRUE(longRun.shots.empty());
}

TEST(ShotRun, TheStandInDriveHoldsTheDemoFilesAndGoesAway) {
  std::filesystem::path folder;
  {
    StandInDrive drive;
    folder = drive.folder();
    for (const char* name :
         {"VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT", "REGISTER.TXT"}) {
      const std::string demo = ReadAll(std::filesystem::path(VOXPREP_DEMO_DIR) / name);
      ASSERT_FALSE(demo.empty()) << name;
      EXPECT_EQ(ReadAll(folder / name), demo) << name;
    }
    // A whole installation into it: every product file is copied to C:\COMMS.
    const ShotRun run = RunKeyScript(
        ParseKeyScript(std::string(kToColours) + "<Esc> C:\\COMMS<Enter> <Enter> <Enter> <Enter>"),
        drive.settings());
    EXPECT_TRUE(run.ended);
    for (const StandInFile& file : kStandInFiles) {
      EXPECT_EQ(ReadAll(folder / "COMMS" / std::string(file.name)), file.bytes) << file.name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "COMMS" / "VOXRUN.CFG"));
    EXPECT_TRUE(std::filesystem::exists(folder / "TINTS.DAT"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace vox::test
