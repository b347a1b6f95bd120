/*
 * Tests HostReport, which turns a DosError into one line for the host's error output. The line
 * holds the program name, the message of the number, the DOS path with the host path in brackets,
 * and the host's reason for the errno. Parts that are empty or zero are left out, EXDEV is told as
 * a link that leads out of the drive, and the DOS path, held in code page 437, is shown in UTF-8.
 * The last test follows a real failed OpenTextFile through Channels to its report.
 */
#include "console/host_report.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/dos/channels.hpp"
#include "dos_machine.hpp"

namespace vox::test {
namespace {

TEST(HostReport, SaysWhatTheErrorCarriesOnOneLine) {
  struct Case {
    DosError error;
    const char* line;
  };
  const Site site = Site::current();
  // With no DOS path the host path stands alone without brackets, with no host path the DOS path
  // stands alone, and with neither the message ends the line.
  const Case cases[] = {
      {{76, site, "C:\\NODIR\\VOXRUN.CFG", "/home/ann/vox/NODIR/VOXRUN.CFG", ENOENT},
       "voxprep: Path not found: C:\\NODIR\\VOXRUN.CFG (/home/ann/vox/NODIR/VOXRUN.CFG): No such "
       "file or directory"},
      {{61, site, "C:\\COMMS\\TINTS.DAT", "/srv/d/COMMS/TINTS.DAT", ENOSPC},
       "voxprep: Disk full: C:\\COMMS\\TINTS.DAT (/srv/d/COMMS/TINTS.DAT): No space left on "
       "device"},
      // without a reason of the host's
      {{75, site, "C:\\TINTS.DAT", "/home/ann/vox/TINTS.DAT", 0},
       "voxprep: Path/File access error: C:\\TINTS.DAT (/home/ann/vox/TINTS.DAT)"},
      {{75, site, "C:\\TINTS.DAT", "/home/ann/vox/tints.dat", EXDEV},
       "voxprep: Path/File access error: C:\\TINTS.DAT (/home/ann/vox/tints.dat): a link that "
       "leads out of the drive"},
      // code page 437 on the screen, UTF-8 here
      {{53, site, "C:\\CAF\x90\\X.TXT", "/home/ann/vox/CAF\xc3\x89/X.TXT", ENOENT},
       "voxprep: File not found: C:\\CAF\xc3\x89\\X.TXT (/home/ann/vox/CAF\xc3\x89/X.TXT): No "
       "such file or directory"},
      {{71, site, "", "/media/floppy", ENOENT},
       "voxprep: Disk not ready: /media/floppy: No such file or directory"},
      {{64, site, "C:\\A<B", "", 0}, "voxprep: Bad file name: C:\\A<B"},
      {{5, site, "", "", 0}, "voxprep: Illegal function call"},
      {{255, site, "", "", 0}, "voxprep: Unprintable error"},
  };
  for (const Case& k : cases) EXPECT_EQ(HostReport(k.error, "voxprep"), k.line) << k.line;
}

TEST(HostReport, OfAChannelOpenedInAFolderThatIsNotThere) {
  ScratchFolder c;
  PosixFiles files;
  Drives drives(files, c.path());
  Channels channels(drives);
  try {
    // The missing folder is two levels deep, yet the error is 76, Path not found, and carries the
    // whole file path on both sides, the host one under the scratch folder.
    channels.OpenTextFile("C:\\NODIR\\SUB\\VOXRUN.CFG", 4, OpenMode::kOutput);
    FAIL() << "opened";
  } catch (const DosError& e) {
    EXPECT_EQ(HostReport(e, "voxprep"), "voxprep: Path not found: C:\\NODIR\\SUB\\VOXRUN.CFG (" +
                                            (c / "NODIR" / "SUB" / "VOXRUN.CFG").string() +
                                            "): No such file or directory");
  }
}

}  // namespace
}  // namespace vox::test
