/*
 * Tests Channels where Drives owns the host files, so Channels takes only Drives, and a
 * FaultyFiles can fail open, read, write, sync, close or rename. Output to an existing name is
 * expected to leave the old file untouched until CloseFile completes the new one. Any failure
 * along the way, including in sync or rename, must leave the old contents and no extra file
 * behind. A thrown DosError carries the DOS path, the host path the name resolved to and the host
 * errno, along with its number. Read-until-end loops driven by AtEndOfFile must stop without error
 * on trailing NULs, blanks, separators or Ctrl+Z.
 */
#include "console/dos/channels.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "dos_machine.hpp"
#include "faulty_files.hpp"
#include "small_disk.hpp"

namespace vox::test {
namespace {

// Declaration order matters: Drives takes files and c's path, and Channels takes drives, so each
// must precede the member that uses it.
struct ChannelFiles : ::testing::Test {
  ScratchFolder c;
  FaultyFiles files;
  Drives drives{files, c.path()};
  Channels channels{drives};

  std::optional<int> error(const std::function<void()>& call) { return ErrorOf(call); }
};

TEST_F(ChannelFiles, WriteLineAndPrintNumberEndLinesWithCrLf) {
  channels.OpenTextFile("OUT.TXT", 4, OpenMode::kOutput);
  channels.WriteLine(4, "COM1");
  channels.WriteLine(4, "");
  channels.PrintNumber(4, 2.5f);
  channels.PrintNumber(4, -1);
  channels.PrintNumber(4, 15);
  channels.CloseFile(4);
  EXPECT_EQ(c.read("OUT.TXT"), "COM1\r\n\r\n 2.5 \r\n-1 \r\n 15 \r\n");
}

TEST_F(ChannelFiles, OutputReplacesAnExistingFileEvenWithNothingWritten) {
  c.write("OLD.TXT", std::string(1000, 'x'));
  channels.OpenTextFile("old.txt", 4, OpenMode::kOutput);
  channels.CloseFile(4);
  EXPECT_EQ(c.read("OLD.TXT"), "");
}

TEST_F(ChannelFiles, OutputGoesThroughA512ByteBufferAndAppearsWhenClosed) {
  c.write("BIG.TXT", "old");
  // The file already holds "old" so that the test can show it survives the first flush.
  channels.OpenTextFile("BIG.TXT", 4, OpenMode::kOutput);
  channels.WriteLine(4, std::string(400, 'a'));
  EXPECT_EQ(files.writes, 0);
  channels.WriteLine(4, std::string(200, 'b'));
  // 402 + 202 = 604 bytes, so the first 512 are written once. The remaining 92 make the second
  // write at CloseFile, bringing the file to 604.
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(c.read("BIG.TXT"), "old");  // the old file stays until the new one is complete
  channels.CloseFile(4);
  EXPECT_EQ(files.writes, 2);
  EXPECT_EQ(c.read("BIG.TXT").size(), 604u);
}

TEST_F(ChannelFiles, TheProgramsEndWritesOutWhatIsBuffered) {
  {
    // Destroyed with channel 4 open; its destructor must finish the file so that " 0 \r\n"
    // appears.
    Channels ending{drives};
    ending.OpenTextFile("TINTS.DAT", 4, OpenMode::kOutput);
    ending.PrintNumber(4, 0);
  }
  EXPECT_EQ(c.read("TINTS.DAT"), " 0 \r\n");
}

TEST_F(ChannelFiles, ReadLineSplitsAtCarriageReturns) {
  // A lone LF does not split, "\r\r\n" ends "B\nC" and then yields an empty line, and the NUL is
  // dropped from "DE".
  c.write("IN.TXT", std::string("A\r\nB\nC\r\r\nD\0E", 12));
  channels.OpenTextFile("IN.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadLine(6), "A");
  EXPECT_EQ(channels.ReadLine(6), "B\nC");
  EXPECT_EQ(channels.ReadLine(6), "");
  EXPECT_FALSE(channels.AtEndOfFile(6));
  EXPECT_EQ(channels.ReadLine(6), "DE");
  EXPECT_TRUE(channels.AtEndOfFile(6));
  EXPECT_EQ(error([&] { channels.ReadLine(6); }), 62);
  EXPECT_TRUE(channels.AtEndOfFile(6));  // the channel stays open at its end
}

TEST_F(ChannelFiles, CtrlZEndsTheReadableData) {
  c.write("Z.TXT",
          "ABC\x1a"
          "DEF");
  channels.OpenTextFile("Z.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadLine(6), "ABC");
  EXPECT_TRUE(channels.AtEndOfFile(6));
}

TEST_F(ChannelFiles, LinesLongerThanTheBufferReadWhole) {
  const std::string line(1500, 'q');
  c.write("LONG.TXT", line + "\r\nx");
  channels.OpenTextFile("LONG.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadLine(6), line);
  EXPECT_EQ(channels.ReadLine(6), "x");
}

TEST_F(ChannelFiles, ReadItemSplitsAtCommasAndLineEnds) {
  c.write("ITEMS.TXT", "  \"x, y\" , z\r\n  plain  ,\"q\"\r\nnext\nline\r\n\tlast");
  channels.OpenTextFile("ITEMS.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadItem(6), "x, y");
  EXPECT_EQ(channels.ReadItem(6), "z");
  EXPECT_EQ(channels.ReadItem(6), "plain");
  EXPECT_EQ(channels.ReadItem(6), "q");
  EXPECT_EQ(channels.ReadItem(6), "nextline");  // a line feed inside an item does not end it
  EXPECT_EQ(channels.ReadItem(6), "last");
  EXPECT_TRUE(channels.AtEndOfFile(6));
  EXPECT_EQ(error([&] { channels.ReadItem(6); }), 62);
}

TEST_F(ChannelFiles, AReadUntilTheEndLoopEndsCleanlyOnEveryFile) {
  struct Case {
    const char* what;
    std::string bytes;
    bool items;  // ReadItem, else ReadLine
    std::vector<std::string> read;
  };
  // Trailing NULs add no line or item. A comma at the very end adds no item, but a comma or line
  // end followed by blanks adds one empty item. Ctrl+Z ends the data even after a separator.
  const Case cases[] = {
      {"bytes 0 after the last line", std::string("A\r\n\0\0", 5), false, {"A"}},
      {"nothing but bytes 0", std::string("\0\0", 2), false, {}},
      {"bytes 0 after the last item", std::string("A,\0", 4), true, {"A"}},
      {"a separator and a blank at the end", "A, ", true, {"A", ""}},
      {"blanks after the last line end", "A\r\n  ", true, {"A", ""}},
      {"a comma at the very end", "A,", true, {"A"}},
      {"an empty file", "", true, {}},
      {"Ctrl+Z after a separator", "A,\x1a junk", true, {"A"}},
  };
  for (const Case& k : cases) {
    c.write("LOOP.TXT", k.bytes);
    channels.OpenTextFile("LOOP.TXT", 6, OpenMode::kInput);
    std::vector<std::string> read;
    // Any error here means AtEndOfFile reported false when no data remained.
    const std::optional<int> number = error([&] {
      while (!channels.AtEndOfFile(6))
        read.push_back(k.items ? channels.ReadItem(6) : channels.ReadLine(6));
    });
    EXPECT_EQ(number, std::nullopt) << k.what;
    EXPECT_EQ(read, k.read) << k.what;
    // Closing lets the next case reopen number 6 on the rewritten file.
    channels.CloseFile(6);
  }
}

TEST_F(ChannelFiles, ChannelNumbersAndModes) {
  c.write("IN.TXT", "x");
  EXPECT_EQ(error([&] { channels.OpenTextFile("A", 0, OpenMode::kOutput); }), 52);
  EXPECT_EQ(error([&] { channels.OpenTextFile("A", 256, OpenMode::kOutput); }), 52);
  EXPECT_EQ(error([&] { channels.WriteLine(3, "x"); }), 52);
  EXPECT_EQ(error([&] { channels.CloseFile(9); }), std::nullopt);
  EXPECT_EQ(error([&] { channels.CloseFile(0); }), 52);
  channels.OpenTextFile("IN.TXT", 6, OpenMode::kInput);
  channels.OpenTextFile("OUT.TXT", 255, OpenMode::kOutput);
  // 55 for a number already in use and for a file already open elsewhere. "out.txt" matches
  // OUT.TXT regardless of case.
  EXPECT_EQ(error([&] { channels.OpenTextFile("OTHER", 6, OpenMode::kOutput); }), 55);
  EXPECT_EQ(error([&] { channels.OpenTextFile("out.txt", 4, OpenMode::kOutput); }), 55);
  EXPECT_EQ(error([&] { channels.WriteLine(6, "x"); }), 54);
  EXPECT_EQ(error([&] { channels.PrintNumber(6, 1); }), 54);
  // AtEndOfFile on an output channel gives 54, while ReadLine and ReadItem give 62.
  EXPECT_EQ(error([&] { channels.AtEndOfFile(255); }), 54);
  EXPECT_EQ(error([&] { channels.ReadLine(255); }), 62);
  EXPECT_EQ(error([&] { channels.ReadItem(255); }), 62);
  channels.CloseAll();
  EXPECT_FALSE(channels.isOpen(6));
  EXPECT_FALSE(channels.isOpen(255));
}

TEST_F(ChannelFiles, NamesAreCheckedBeforeAnythingOpens) {
  struct Case {
    const char* name;
    OpenMode mode;
    int error;
  };
  c.write("FOLDER/x", "");
  const Case cases[] = {
      {"*.TXT", OpenMode::kOutput, 64},
      {"A?.TXT", OpenMode::kInput, 64},
      {"A<B", OpenMode::kOutput, 64},
      {"Q:\\X.TXT", OpenMode::kOutput, 68},
      {"\\NODIR\\X.TXT", OpenMode::kOutput, 76},
      {"\\NODIR\\X.TXT", OpenMode::kInput, 76},
      {"MISSING.TXT", OpenMode::kInput, 53},
      {"FOLDER", OpenMode::kOutput, 75},
      {"FOLDER", OpenMode::kInput, 75},
      {"\\FOLDER\\X\\Y", OpenMode::kOutput, 76},
  };
  // Every case must fail and leave channel 4 closed, so the next case can use it.
  for (const Case& k : cases) {
    EXPECT_EQ(error([&] { channels.OpenTextFile(k.name, 4, k.mode); }), k.error) << k.name;
    EXPECT_FALSE(channels.isOpen(4)) << k.name;
  }
}

// A failure of a channel's file names the DOS path it was opened by, the host path it meant
// and the host's errno, for the line on standard error after the run.
TEST_F(ChannelFiles, AFailureNamesTheDosPathTheHostPathAndTheHostsReason) {
  struct Case {
    const char* what;
    FaultyFiles::Call call;
    int hostError;
    OpenMode mode;
    const char* name;
    int number;
    const char* dosPath;
    // Relative to the scratch folder; the test joins it with c before comparing.
    const char* hostPath;  // below the drive's folder
    int hostErrno;
  };
  // The folder exists as "Comms" in mixed case. The DOS name COMMS resolves to it, and the
  // reported host path keeps the host's spelling, as in "Comms/in.txt". The missing last part is
  // given in upper case, as in "Comms/MISSING.TXT".
  c.write("Comms/in.txt", "x\r\n");
  c.write("Comms/old.cfg", "old");
  const Case cases[] = {
      {"a folder that is not there", FaultyFiles::Call::kNone, 0, OpenMode::kOutput,
       "\\NODIR\\SUB\\VOXRUN.CFG", 76, "C:\\NODIR\\SUB\\VOXRUN.CFG", "NODIR/SUB/VOXRUN.CFG",
       ENOENT},
      {"a file that is not there", FaultyFiles::Call::kNone, 0, OpenMode::kInput,
       "comms\\missing.txt", 53, "C:\\COMMS\\MISSING.TXT", "Comms/MISSING.TXT", ENOENT},
      {"a folder used as a file", FaultyFiles::Call::kNone, 0, OpenMode::kOutput, "\\COMMS", 75,
       "C:\\COMMS", "Comms", EISDIR},
      // the first open fails, before the walk has met the folder's own host name
      {"opening", FaultyFiles::Call::kOpen, EROFS, OpenMode::kOutput, "\\COMMS\\NEW.CFG", 70,
       "C:\\COMMS\\NEW.CFG", "COMMS/NEW.CFG", EROFS},
      {"reading", FaultyFiles::Call::kRead, EIO, OpenMode::kInput, "\\COMMS\\IN.TXT", 57,
       "C:\\COMMS\\IN.TXT", "Comms/in.txt", EIO},
      {"writing", FaultyFiles::Call::kWrite, ENOSPC, OpenMode::kOutput, "\\COMMS\\OLD.CFG", 61,
       "C:\\COMMS\\OLD.CFG", "Comms/old.cfg", ENOSPC},
      {"putting in place", FaultyFiles::Call::kRename, EIO, OpenMode::kOutput, "\\COMMS\\OLD.CFG",
       25, "C:\\COMMS\\OLD.CFG", "Comms/old.cfg", EIO},
      {"closing", FaultyFiles::Call::kClose, EIO, OpenMode::kInput, "\\COMMS\\IN.TXT", 25,
       "C:\\COMMS\\IN.TXT", "Comms/in.txt", EIO},
  };
  for (const Case& k : cases) {
    files.failing = k.call;
    files.error = k.hostError;
    try {
      channels.OpenTextFile(k.name, 4, k.mode);
      if (k.mode == OpenMode::kInput) {
        channels.ReadLine(4);
      } else {
        // 600 bytes exceed the 512-byte buffer, so a write happens inside WriteLine, before
        // CloseFile.
        channels.WriteLine(4, std::string(600, 'x'));
      }
      channels.CloseFile(4);
      ADD_FAILURE() << k.what << ": no failure";
    } catch (const DosError& e) {
      EXPECT_EQ(e.number, k.number) << k.what;
      EXPECT_EQ(e.dosPath, k.dosPath) << k.what;
      EXPECT_EQ(e.hostPath, (c / k.hostPath).string()) << k.what;
      EXPECT_EQ(e.hostErrno, k.hostErrno) << k.what;
    }
    // Reset before CloseAll so closing is not itself failed and the next case starts clean.
    files.failing = FaultyFiles::Call::kNone;
    channels.CloseAll();
  }
  // Neither the failed write nor the failed rename on old.cfg changed its contents.
  EXPECT_EQ(c.read("Comms/old.cfg"), "old");
}

TEST_F(ChannelFiles, AReadOnlyFileIsRefusedForOutputAndLeftAsItWas) {
  c.write("LOCKED.TXT", "keep");
  chmod((c / "LOCKED.TXT").c_str(), 0444);
  EXPECT_EQ(error([&] { channels.OpenTextFile("LOCKED.TXT", 4, OpenMode::kOutput); }), 75);
  EXPECT_EQ(c.read("LOCKED.TXT"), "keep");
  channels.OpenTextFile("LOCKED.TXT", 4, OpenMode::kInput);  // reading it is fine
  EXPECT_EQ(channels.ReadLine(4), "keep");
}

TEST_F(ChannelFiles, HostErrorsBecomeTheirErrorNumbers) {
  struct Case {
    FaultyFiles::Call call;
    int hostError;
    int error;
  };
  // Sync and rename failures map like the others: EIO to 25 and ENOSPC to 61.
  const Case cases[] = {
      {FaultyFiles::Call::kOpen, EACCES, 75},   // a read-only file opened for output
      {FaultyFiles::Call::kOpen, EROFS, 70},    // a write-protected disk
      {FaultyFiles::Call::kOpen, ETXTBSY, 70},  // locked by another program
      {FaultyFiles::Call::kOpen, EMFILE, 67},      {FaultyFiles::Call::kOpen, ENFILE, 67},
      {FaultyFiles::Call::kOpen, ENOSPC, 61},      {FaultyFiles::Call::kOpen, ENOMEDIUM, 71},
      {FaultyFiles::Call::kOpen, EMEDIUMTYPE, 72}, {FaultyFiles::Call::kOpen, EIO, 57},
      {FaultyFiles::Call::kOpen, ENOTDIR, 76},     {FaultyFiles::Call::kOpen, EISDIR, 75},
      {FaultyFiles::Call::kWrite, ENOSPC, 61},     {FaultyFiles::Call::kWrite, EIO, 25},
      {FaultyFiles::Call::kSync, EIO, 25},         {FaultyFiles::Call::kSync, ENOSPC, 61},
      {FaultyFiles::Call::kClose, EIO, 25},        {FaultyFiles::Call::kRename, EIO, 25},
  };
  for (const Case& k : cases) {
    files.failing = k.call;
    files.error = k.hostError;
    const std::optional<int> number = error([&] {
      channels.OpenTextFile("F.TXT", 4, OpenMode::kOutput);
      channels.WriteLine(4, "data");
      channels.CloseFile(4);
    });
    EXPECT_EQ(number, k.error) << "errno " << k.hostError;
    // Whichever step failed, channel 4 must be closed so the next case can open it again.
    EXPECT_FALSE(channels.isOpen(4));
  }
}

TEST_F(ChannelFiles, InputHostErrorsAreFileNotFoundUnlessAccessOrPath) {
  c.write("IN.TXT", "x");
  struct Case {
    FaultyFiles::Call call;
    int hostError;
    int error;
  };
  for (Case k :
       {Case{FaultyFiles::Call::kOpen, EACCES, 75}, Case{FaultyFiles::Call::kOpen, EIO, 53},
        Case{FaultyFiles::Call::kOpen, EMFILE, 53}, Case{FaultyFiles::Call::kRead, EIO, 57}}) {
    files.failing = k.call;
    files.error = k.hostError;
    EXPECT_EQ(error([&] {
                channels.OpenTextFile("IN.TXT", 6, OpenMode::kInput);
                channels.ReadLine(6);
              }),
              k.error)
        << "errno " << k.hostError;
    channels.CloseAll();
  }
}

TEST(ChannelDisk, AFullDiskFailsTheWriteAndKeepsTheOldFileWhole) {
  SmallDisk disk;
  // Skipped when no small disk is available.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  {
    std::ofstream old(disk.path() / "VOXRUN.CFG", std::ios::binary);
    old << "the old settings\r\n";
  }
  disk.fill();
  PosixFiles files;
  Drives drives{files, disk.path()};
  Channels channels{drives};
  channels.OpenTextFile("VOXRUN.CFG", 4, OpenMode::kOutput);
  const std::optional<int> number = ErrorOf([&] {
    // 30 lines of 202 bytes are 6060 bytes written to a disk that has just been filled.
    for (int line = 0; line < 30; ++line) channels.WriteLine(4, std::string(200, 'x'));
    channels.CloseFile(4);
  });
  EXPECT_EQ(number, 61);
  // CloseAll after the error must not put anything in place either.
  channels.CloseAll();  // the program's end, after the report
  std::ifstream in(disk.path() / "VOXRUN.CFG", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old settings\r\n");
  // Only the old file and the disk's filler may remain; anything else is a partial new file left
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(disk.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "VOXRUN.CFG" || name == ".filler") << name << " left behind";
  }
}

TEST_F(ChannelFiles, AFailureWhileWritingLeavesTheOldFileAndNoNewOne) {
  struct Case {
    FaultyFiles::Call call;
    int hostError;
    // Gives how many calls go through before the chosen one fails.
    int succeedFirst;  // so that the failure comes in the middle
    int error;
  };
  const Case cases[] = {
      {FaultyFiles::Call::kWrite, ENOSPC, 1, 61},
      {FaultyFiles::Call::kWrite, EIO, 1, 25},
      {FaultyFiles::Call::kSync, EIO, 0, 25},
      {FaultyFiles::Call::kRename, EIO, 0, 25},
  };
  for (const Case& k : cases) {
    c.write("VOXRUN.CFG", "old");
    files.failing = k.call;
    files.error = k.hostError;
    files.succeedFirst = k.succeedFirst;
    EXPECT_EQ(error([&] {
                channels.OpenTextFile("VOXRUN.CFG", 4, OpenMode::kOutput);
                // 30 lines of 102 bytes make 3060 bytes, several 512-byte flushes, so a write
                // failure can come between flushes.
                for (int line = 0; line < 30; ++line) channels.WriteLine(4, std::string(100, 'x'));
                channels.CloseFile(4);
              }),
              k.error);
    // Reset before CloseAll so the close in cleanup does not fail too.
    files.failing = FaultyFiles::Call::kNone;
    channels.CloseAll();
    EXPECT_EQ(c.read("VOXRUN.CFG"), "old") << "errno " << k.hostError;
    // Exactly one entry, VOXRUN.CFG, remains, so no partly written replacement was left in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.path()), {}), 1);
  }
}

TEST_F(ChannelFiles, AReplacedFileKeepsItsPermissions) {
  c.write("TINTS.DAT", "old");
  // 0640 is not a default mode, so keeping it shows the replacement takes over the old file's
  // permissions.
  chmod((c / "TINTS.DAT").c_str(), 0640);
  channels.OpenTextFile("TINTS.DAT", 4, OpenMode::kOutput);
  channels.PrintNumber(4, 9);
  channels.CloseFile(4);
  struct stat info {};
  ASSERT_EQ(stat((c / "TINTS.DAT").c_str(), &info), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(c.read("TINTS.DAT"), " 9 \r\n");
}

TEST_F(ChannelFiles, DeleteFilesTakesWildcardsAndRefusesWhatItMustNot) {
  c.write("DIRDAT.LST", "x");
  c.write("DIRECT.LST", "x");
  c.write("KEEP.TXT", "x");
  c.write("SUB.LST/x", "");
  // The wildcard matches both .LST files. SUB.LST is a directory, so it is kept.
  channels.DeleteFiles("DIR*.LST");
  EXPECT_FALSE(c.exists("DIRDAT.LST"));
  EXPECT_FALSE(c.exists("DIRECT.LST"));
  EXPECT_TRUE(c.exists("KEEP.TXT"));
  EXPECT_TRUE(c.exists("SUB.LST"));
  // Nothing left matches, which gives 53. A missing folder gives 76, an open file gives 55, and a
  // read-only file gives 75 and is kept.
  EXPECT_EQ(error([&] { channels.DeleteFiles("DIRDAT.LST"); }), 53);
  EXPECT_EQ(error([&] { channels.DeleteFiles("\\NODIR\\X"); }), 76);
  channels.OpenTextFile("KEEP.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(error([&] { channels.DeleteFiles("KEEP.TXT"); }), 55);
  channels.CloseAll();
  chmod((c / "KEEP.TXT").c_str(), 0444);
  EXPECT_EQ(error([&] { channels.DeleteFiles("KEEP.TXT"); }), 75);
  EXPECT_TRUE(c.exists("KEEP.TXT"));
}

}  // namespace
}  // namespace vox::test
