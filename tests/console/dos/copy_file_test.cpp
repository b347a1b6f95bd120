// Copying a file's bytes from one drive's folder to another's.
#include "console/dos/copy_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dos_machine.hpp"
#include "faulty_files.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

struct Copying : ::testing::Test {
  ScratchFolder c;
  FaultyFiles files;
  DriveFolder drive{files, c.path()};
};

TEST_F(Copying, ACopyToANewNameHasTheSourcesPermissionsLessTheUmask) {
  struct Case {
    mode_t source;
    std::optional<mode_t> older;  // the target's, when there is one
    mode_t copy;
  };
  const Case cases[] = {
      {0600, std::nullopt, 0600},  // a private file stays private
      {0644, std::nullopt, 0644},  {0755, std::nullopt, 0755},
      {0666, std::nullopt, 0644},   // the umask still applies
      {04755, std::nullopt, 0755},  // never set-user-ID
      {0600, 0640, 0640},           // an older copy keeps its own
  };
  const mode_t umaskBefore = umask(022);
  for (const Case& k : cases) {
    c.write("SOURCE.TXT", "source");
    chmod((c / "SOURCE.TXT").c_str(), k.source);
    fs::remove(c / "COPY.TXT");
    if (k.older) {
      c.write("COPY.TXT", "older");
      chmod((c / "COPY.TXT").c_str(), *k.older);
    }
    EXPECT_FALSE(CopyFile(drive, {"SOURCE.TXT"}, drive, {"COPY.TXT"}));
    struct stat info {};
    ASSERT_EQ(stat((c / "COPY.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, k.copy) << std::oct << k.source;
    EXPECT_EQ(c.read("COPY.TXT"), "source");
  }
  umask(umaskBefore);
}

}  // namespace
}  // namespace vox::test
