/*
 * Tests Channels, the numbered text-file channels opened through Drives on a scratch folder, with
 * every host call routed through a HostFiles that a test can make fail. Each test opens a channel
 * by name and number, then writes with WriteLine and PrintNumber or reads with ReadLine, ReadItem
 * and AtEndOfFile, and closes it. It then checks either the bytes on disk or the error number that
 * ErrorOf catches. Output is buffered, so file contents are checked only after CloseFile, CloseAll
 * or the Channels' destruction. The fixture has one FaultyFiles, so a failure a test sets stays
 * set for every later call in that test.
 */
#include "console/channels.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

// The host's files, with one kind of call made to fail with a chosen errno.
class FaultyFiles final : public HostFiles {
 public:
  // Picks the single kind of host call that fails; kNone passes every call to the real files.
  enum class Call { kNone, kOpen, kRead, kWrite, kClose, kUnlink };
  Call failing = Call::kNone;
  // Returned negated, so a failing call hands back -error, carrying the errno in the return value
  // instead of a plain -1.
  int error = 0;
  // Counted before the failure check, so failed attempts count too; tests use it to see exactly
  // when the output buffer is flushed.
  int writes = 0;

  int open(const std::string& path, int flags) override {
    return failing == Call::kOpen ? -error : real_.open(path, flags);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    return failing == Call::kRead ? -error : real_.read(fd, buffer, size);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    ++writes;
    return failing == Call::kWrite ? -error : real_.write(fd, buffer, size);
  }
  int close(int fd) override {
    // The real close runs first, so the descriptor is released even when a close failure is
    // reported.
    const int result = real_.close(fd);
    return failing == Call::kClose ? -error : result;
  }
  int unlink(const std::string& path) override {
    return failing == Call::kUnlink ? -error : real_.unlink(path);
  }

 private:
  PosixFiles real_;
};

// Members initialise in declaration order. Drives needs c's path, and Channels holds drives and
// files, so c, drives and files must come before channels.
struct ChannelFiles : ::testing::Test {
  ScratchFolder c;
  Drives drives{c.path()};
  FaultyFiles files;
  Channels channels{drives, files};

  // Yields the error number the call throws, or nullopt when it returns normally.
  std::optional<int> error(const std::function<void()>& call) { return ErrorOf(call); }
};

TEST_F(ChannelFiles, WriteLineAndPrintNumberEndLinesWithCrLf) {
  channels.OpenTextFile("OUT.TXT", 4, OpenMode::kOutput);
  channels.WriteLine(4, "COM1");
  channels.WriteLine(4, "");
  // Non-negative numbers get a leading space where the sign would go, and every number gets a
  // trailing space before CR LF: 2.5 gives " 2.5 \r\n" and -1 gives "-1 \r\n".
  channels.PrintNumber(4, 2.5f);
  channels.PrintNumber(4, -1);
  channels.PrintNumber(4, 15);
  channels.CloseFile(4);
  EXPECT_EQ(c.read("OUT.TXT"), "COM1\r\n\r\n 2.5 \r\n-1 \r\n 15 \r\n");
}

TEST_F(ChannelFiles, OutputReplacesAnExistingFileEvenWithNothingWritten) {
  c.write("OLD.TXT", std::string(1000, 'x'));
  // The lower-case name reaches the file written as OLD.TXT, so names match regardless of case.
  // Opening alone truncates it.
  channels.OpenTextFile("old.txt", 4, OpenMode::kOutput);
  channels.CloseFile(4);
  EXPECT_EQ(c.read("OLD.TXT"), "");
}

TEST_F(ChannelFiles, OutputGoesThroughA512ByteBuffer) {
  channels.OpenTextFile("BIG.TXT", 4, OpenMode::kOutput);
  // 400 bytes plus CR LF is 402, under 512, so nothing is written yet.
  channels.WriteLine(4, std::string(400, 'a'));
  EXPECT_EQ(files.writes, 0);
  EXPECT_EQ(c.read("BIG.TXT").size(), 0u);
  // 402 + 202 = 604 bytes: one write of the first 512, with 92 left buffered until CloseFile
  // brings the file to 604.
  channels.WriteLine(4, std::string(200, 'b'));
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(c.read("BIG.TXT").size(), 512u);
  channels.CloseFile(4);
  EXPECT_EQ(c.read("BIG.TXT").size(), 604u);
}

TEST_F(ChannelFiles, TheProgramsEndWritesOutWhatIsBuffered) {
  {
    // Destroyed at the closing brace with channel 4 still open; the check below shows destruction
    // writes out the buffered " 0 \r\n".
    Channels ending{drives, files};
    ending.OpenTextFile("TINTS.DAT", 4, OpenMode::kOutput);
    ending.PrintNumber(4, 0);
  }
  EXPECT_EQ(c.read("TINTS.DAT"), " 0 \r\n");
}

TEST_F(ChannelFiles, ReadLineSplitsAtCarriageReturns) {
  // The explicit length of 12 keeps the embedded NUL byte and the E after it. A lone LF does not
  // split, so "B\nC" is one line. The following "\r\r\n" gives that line's end and then an empty
  // line. The NUL is dropped from "DE".
  c.write("IN.TXT", std::string("A\r\nB\nC\r\r\nD\0E", 12));
  channels.OpenTextFile("IN.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadLine(6), "A");
  EXPECT_EQ(channels.ReadLine(6), "B\nC");
  EXPECT_EQ(channels.ReadLine(6), "");
  EXPECT_FALSE(channels.AtEndOfFile(6));
  EXPECT_EQ(channels.ReadLine(6), "DE");
  EXPECT_TRUE(channels.AtEndOfFile(6));
  // Reading past the end raises 62 but does not close the channel.
  EXPECT_EQ(error([&] { channels.ReadLine(6); }), 62);
  EXPECT_TRUE(channels.AtEndOfFile(6));  // the channel stays open at its end
}

TEST_F(ChannelFiles, CtrlZEndsTheReadableData) {
  // The literal is split because a hex escape takes every following hex digit, and "\x1aDEF" would
  // be read as one escape.
  c.write("Z.TXT",
          "ABC\x1a"
          "DEF");
  channels.OpenTextFile("Z.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadLine(6), "ABC");
  EXPECT_TRUE(channels.AtEndOfFile(6));
}

TEST_F(ChannelFiles, LinesLongerThanTheBufferReadWhole) {
  // 1500 bytes is far more than a single buffer holds, so ReadLine must join several reads into
  // one line.
  const std::string line(1500, 'q');
  c.write("LONG.TXT", line + "\r\nx");
  channels.OpenTextFile("LONG.TXT", 6, OpenMode::kInput);
  EXPECT_EQ(channels.ReadLine(6), line);
  EXPECT_EQ(channels.ReadLine(6), "x");
}

TEST_F(ChannelFiles, ReadItemSplitsAtCommasAndLineEnds) {
  // Leading blanks and tabs are skipped. A quoted item keeps its comma, and blanks around an
  // unquoted item are trimmed. The LF in "next\nline" is dropped rather than ending the item.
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

TEST_F(ChannelFiles, ChannelNumbersAndModes) {
  c.write("IN.TXT", "x");
  // Valid numbers are 1 to 255. Both 0 and 256 give 52, and so does writing to the unopened
  // channel 3.
  EXPECT_EQ(error([&] { channels.OpenTextFile("A", 0, OpenMode::kOutput); }), 52);
  EXPECT_EQ(error([&] { channels.OpenTextFile("A", 256, OpenMode::kOutput); }), 52);
  EXPECT_EQ(error([&] { channels.WriteLine(3, "x"); }), 52);
  // Closing an unopened channel in range is allowed silently, but closing channel 0 is still
  // refused with 52.
  EXPECT_EQ(error([&] { channels.CloseFile(9); }), std::nullopt);
  EXPECT_EQ(error([&] { channels.CloseFile(0); }), 52);
  channels.OpenTextFile("IN.TXT", 6, OpenMode::kInput);
  channels.OpenTextFile("OUT.TXT", 255, OpenMode::kOutput);
  // 55 is raised both for reusing an open number and for opening a file already open on another
  // channel. "out.txt" matches OUT.TXT on 255 regardless of case.
  EXPECT_EQ(error([&] { channels.OpenTextFile("OTHER", 6, OpenMode::kOutput); }), 55);
  EXPECT_EQ(error([&] { channels.OpenTextFile("out.txt", 4, OpenMode::kOutput); }), 55);
  // Writing to an input channel gives 54, as does AtEndOfFile on an output channel, while ReadLine
  // and ReadItem on an output channel give 62.
  EXPECT_EQ(error([&] { channels.WriteLine(6, "x"); }), 54);
  EXPECT_EQ(error([&] { channels.PrintNumber(6, 1); }), 54);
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
  // Writing a file inside FOLDER creates FOLDER as a directory for the cases that use it as a file
  // name.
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
  // Every case must fail and leave channel 4 closed; otherwise the next case would hit 55 for a
  // number already in use.
  for (const Case& k : cases) {
    EXPECT_EQ(error([&] { channels.OpenTextFile(k.name, 4, k.mode); }), k.error) << k.name;
    EXPECT_FALSE(channels.isOpen(4)) << k.name;
  }
}

TEST_F(ChannelFiles, AReadOnlyFileIsRefusedForOutputAndLeftAsItWas) {
  c.write("LOCKED.TXT", "keep");
  // 0444 removes write permission for everyone.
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
  const Case cases[] = {
      {FaultyFiles::Call::kOpen, EACCES, 75},   // a read-only file opened for output
      {FaultyFiles::Call::kOpen, EROFS, 70},    // a write-protected disk
      {FaultyFiles::Call::kOpen, ETXTBSY, 70},  // locked by another program
      {FaultyFiles::Call::kOpen, EMFILE, 67},      {FaultyFiles::Call::kOpen, ENFILE, 67},
      {FaultyFiles::Call::kOpen, ENOSPC, 61},      {FaultyFiles::Call::kOpen, ENOMEDIUM, 71},
      {FaultyFiles::Call::kOpen, EMEDIUMTYPE, 72}, {FaultyFiles::Call::kOpen, EIO, 57},
      {FaultyFiles::Call::kOpen, ENOTDIR, 76},     {FaultyFiles::Call::kOpen, EISDIR, 75},
      {FaultyFiles::Call::kWrite, ENOSPC, 61},     {FaultyFiles::Call::kWrite, EIO, 25},
      {FaultyFiles::Call::kClose, EIO, 25},
  };
  // "data\r\n" is 6 bytes and stays buffered, so a write or close failure surfaces only in
  // CloseFile. After each failure, channel 4 must not stay open for the next case.
  for (const Case& k : cases) {
    files.failing = k.call;
    files.error = k.hostError;
    const std::optional<int> number = error([&] {
      channels.OpenTextFile("F.TXT", 4, OpenMode::kOutput);
      channels.WriteLine(4, "data");
      channels.CloseFile(4);
    });
    EXPECT_EQ(number, k.error) << "errno " << k.hostError;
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
  // For input, every open errno other than EACCES becomes 53. A read failure surfaces as 57 from
  // ReadLine, after the open succeeded, so CloseAll is needed before the next case.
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

TEST(ChannelDevices, AFullDiskSurfacesWhenTheBufferIsWritten) {
  ScratchFolder c;
  // Drive D maps to the host's /dev, so D:\FULL is /dev/full, where every write fails with ENOSPC.
  Drives drives{c.path(), {{'D', "/dev"}}};
  PosixFiles files;
  Channels channels{drives, files};
  channels.OpenTextFile("D:\\FULL", 4, OpenMode::kOutput);
  channels.WriteLine(4, "lost");
  // WriteLine only buffered "lost", so the full device is first met when CloseFile flushes. The
  // channel is closed even though it failed.
  EXPECT_EQ(ErrorOf([&] { channels.CloseFile(4); }), 61);
  EXPECT_FALSE(channels.isOpen(4));
}

TEST_F(ChannelFiles, DeleteFilesTakesWildcardsAndRefusesWhatItMustNot) {
  c.write("DIRDAT.LST", "x");
  c.write("DIRECT.LST", "x");
  c.write("KEEP.TXT", "x");
  c.write("SUB.LST/x", "");
  // The wildcard matches DIRDAT.LST and DIRECT.LST. SUB.LST also matches but is a directory, so it
  // is left alone.
  channels.DeleteFiles("DIR*.LST");
  EXPECT_FALSE(c.exists("DIRDAT.LST"));
  EXPECT_FALSE(c.exists("DIRECT.LST"));
  EXPECT_TRUE(c.exists("KEEP.TXT"));
  EXPECT_TRUE(c.exists("SUB.LST"));
  // Nothing left matches, which gives 53. A missing folder gives 76, a file open on a channel
  // gives 55, and a read-only file gives 75 and stays on disk.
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
