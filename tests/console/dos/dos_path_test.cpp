/*
 * Checks how names typed in DOS form become absolute paths, and how single name components and
 * wildcard patterns are judged. Each name is resolved against a fixed context in which C is
 * current with directory COMMS\DATA. Resolve turns every DosError into the text "error N", so good
 * names and refused ones compare as plain strings in one table. The length test shows that an
 * over-long component is cut to eight plus three characters before the 128-character limit on the
 * whole name is checked.
 */
#include "console/dos/dos_path.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "machine.hpp"

namespace vox::test {
namespace {

// Only drive C has a current directory; every other letter answers an empty list, so "D:X.TXT"
// lands at D's root.
DosContext InComms() {
  DosContext context;
  context.currentDrive = 'C';
  context.currentDirectory = [](char drive) {
    return drive == 'C' ? std::vector<std::string>{"COMMS", "DATA"} : std::vector<std::string>{};
  };
  return context;
}

// The absolute name, or "error N".
std::string Resolve(std::string_view name, Wildcards wildcards = Wildcards::kRefused) {
  try {
    return ResolveDosName(name, InComms(), wildcards, Site::current()).text();
  } catch (const DosError& e) {
    return "error " + std::to_string(e.number);
  }
}

TEST(DosNames, AreMadeAbsoluteByTheNameRules) {
  struct Case {
    const char* name;
    const char* absolute;
  };
  // Worked cases: "\\ABCDEFGHIJ" keeps eight characters and the rest becomes the extension "IJ";
  // "..\\..\\..\\..\\X" climbs past the root and stays at C:\; an empty name gives the current
  // directory itself.
  const Case cases[] = {
      {"VOXRUN.CFG", "C:\\COMMS\\DATA\\VOXRUN.CFG"},
      {"voxrun.cfg", "C:\\COMMS\\DATA\\VOXRUN.CFG"},
      {"\\VOXRUN.CFG", "C:\\VOXRUN.CFG"},
      {"c:\\comms\\voxrun.cfg", "C:\\COMMS\\VOXRUN.CFG"},
      {"C:/COMMS/VOXRUN.CFG", "C:\\COMMS\\VOXRUN.CFG"},
      {"D:X.TXT", "D:\\X.TXT"},
      {"..\\X", "C:\\COMMS\\X"},
      {".\\X", "C:\\COMMS\\DATA\\X"},
      {"\\..\\..\\X", "C:\\X"},
      {"..\\..\\..\\..\\X", "C:\\X"},
      {"C:\\COMMS\\\\VOXRUN.CFG", "C:\\COMMS\\VOXRUN.CFG"},
      {"C:\\COMMS\\", "C:\\COMMS"},
      {"C:\\INSTALLATION\\X", "C:\\INSTALLA.TIO\\X"},
      {"LONGFILENAME.TEXT", "C:\\COMMS\\DATA\\LONGFILE.TEX"},
      {"\\ABCDEFGHIJ", "C:\\ABCDEFGH.IJ"},
      {"\\NAME.", "C:\\NAME"},
      {"\\A B", "C:\\A B"},
      {"\\", "C:\\"},
      {"", "C:\\COMMS\\DATA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.name), c.absolute) << "name '" << c.name << "'";
}

TEST(DosNames, RefusedCharactersAndFormsAreBadFileNames) {
  // Every row ends as error 64: a refused character, a colon past the drive, a digit as drive, a
  // leading or second dot, a control code, or a wildcard while wildcards are refused.
  const char* refused[] = {
      "A\"B",     "A+B",    "A,B",      "A;B",     "A<B", "A=B",           "A>B",
      "A[B",      "A]B",    "A|B",      "C:\\A:B", "1:X", "\\.HIDDEN",     "A.B.C",
      "\\...\\X", "TAB\tX", "BELL\x07", "*.TXT",   "X?",  "\\COMMS\\.CFG",
  };
  for (const char* name : refused) EXPECT_EQ(Resolve(name), "error 64") << "name '" << name << "'";
}

TEST(DosNames, WildcardsOnlyWhereAllowed) {
  EXPECT_EQ(Resolve("*.FON", Wildcards::kAllowed), "C:\\COMMS\\DATA\\*.FON");
  EXPECT_EQ(Resolve("\\DIR???.LST", Wildcards::kAllowed), "C:\\DIR???.LST");
}

TEST(DosNames, TheAbsoluteNameMayHoldAtMost128Characters) {
  std::string name = "\\";
  while (name.size() < 126) name += "ABCDEFGH\\";
  // Pieces of nine characters after the leading backslash make 127, and the resize brings that
  // down to 126.
  name.resize(126);  // "C:" and this make 128
  if (name.back() == '\\') name.back() = 'X';
  EXPECT_EQ(Resolve(name).size(), 128u);
  EXPECT_EQ(Resolve(name + "Y"), "error 64");
  // A single 5000-character component is cut to 8.3 form first, so it never reaches the length
  // limit.
  EXPECT_EQ(Resolve(std::string(5000, 'A')), "C:\\COMMS\\DATA\\AAAAAAAA.AAA");
  std::string deep;
  // One hundred components of nine characters each make 900 characters, and none of them is cut,
  // so the name is refused.
  for (int i = 0; i < 100; ++i) deep += "\\ABCDEFGH";
  EXPECT_EQ(Resolve(deep), "error 64");
}

TEST(DosNames, ValidComponentsAndPatterns) {
  EXPECT_TRUE(IsValidDosComponent("VOXRUN.CFG", Wildcards::kRefused));
  EXPECT_TRUE(IsValidDosComponent("A", Wildcards::kRefused));
  EXPECT_FALSE(IsValidDosComponent("LONGFILENAME.TXT", Wildcards::kRefused));
  EXPECT_FALSE(IsValidDosComponent("A.TEXT", Wildcards::kRefused));
  EXPECT_FALSE(IsValidDosComponent("A.B.C", Wildcards::kRefused));
  EXPECT_TRUE(IsValidDosComponent("A B", Wildcards::kRefused));  // the name rules allow a blank
  EXPECT_FALSE(IsValidDosComponent("A ", Wildcards::kRefused));  // but drop one at the end
  EXPECT_FALSE(IsValidDosComponent("a", Wildcards::kRefused));   // names are upper case
  EXPECT_FALSE(IsValidDosComponent(".X", Wildcards::kRefused));
  EXPECT_FALSE(IsValidDosComponent("A+B", Wildcards::kRefused));
  EXPECT_FALSE(IsValidDosComponent("NAME.", Wildcards::kRefused));

  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A bare "*" matches no extension, and "?" also matches a missing character, so "A.TXT" fits
  // "A?.TXT".
  const Case cases[] = {
      {"README", "*.*", true},      {"X.FON", "*.FON", true},
      {"X.FONT", "*.FON", false},   {"VOXRUN.CFG", "VOXRUN.CFG", true},
      {"README", "*", true},        {"README.TXT", "*", false},
      {"AB.TXT", "A?.TXT", true},   {"A.TXT", "A?.TXT", true},
      {"ABC.TXT", "A?.TXT", false}, {"DIRDAT.LST", "DIR*.LST", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace vox::test
