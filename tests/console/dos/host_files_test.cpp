// The door to the host's files: each of its calls failed in turn, through the fault-injecting
// files, in the operation that makes it, with the DOS error that results and the files left
// as they were (or, where the operation went through, as it made them).
#include "console/dos/host_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/dos/channels.hpp"
#include "dos_machine.hpp"
#include "faulty_files.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;
using Call = FaultyFiles::Call;

// What the program does with the files in the test's folder, each through the door.
enum class Operation {
  kReplace,        // VOXRUN.CFG written on a channel: a link to the real file, in a folder
                   // whose host name is in lower case, beside what a killed run left
  kRead,           // DIRDAT.LST read on a channel
  kDelete,         // DIRDAT.LST deleted
  kMakeDirectory,  // C:\COMMS\NEW made
};

constexpr const char* kOld = "old\r\n";
constexpr const char* kListing = "A.FON\r\n";
constexpr const char* kLeftover = ".real.cfg.0123abcd.tmp";

std::string NewSettings() {
  std::string bytes;
  for (int line = 0; line < 30; ++line) bytes += "setting " + std::to_string(line) + "\r\n";
  return bytes;
}

// The folder as a run finds it.
void Lay(const ScratchFolder& c) {
  c.write("comms/real.cfg", kOld);
  ASSERT_EQ(symlink("real.cfg", (c / "comms" / "voxrun.cfg").c_str()), 0);
  c.write(std::string("comms/") + kLeftover, "a killed run's");
  c.write("comms/dirdat.lst", kListing);
}

// The operation; its error number, or 0.
int Perform(Operation operation, Drives& drives, Channels& channels) {
  const std::optional<int> number = ErrorOf([&] {
    switch (operation) {
      case Operation::kReplace:
        channels.OpenTextFile("C:\\COMMS\\VOXRUN.CFG", 4, OpenMode::kOutput);
        for (int line = 0; line < 30; ++line) {
          channels.WriteLine(4, "setting " + std::to_string(line));
        }
        channels.CloseFile(4);
        break;
      case Operation::kRead:
        channels.OpenTextFile("C:\\COMMS\\DIRDAT.LST", 6, OpenMode::kInput);
        while (!channels.AtEndOfFile(6)) channels.ReadLine(6);
        channels.CloseFile(6);
        break;
      case Operation::kDelete:
        channels.DeleteFiles("C:\\COMMS\\DIRDAT.LST");
        break;
      case Operation::kMakeDirectory: {
        const DosPath path = drives.resolve("C:\\COMMS\\NEW", Wildcards::kRefused, Site::current());
        if (const DosFault fault = drives.folder('C').makeDirectory(path.components)) {
          Raise(fault, Site::current(), path.text());
        }
        break;
      }
    }
  });
  // The program's end, after the report.
  ErrorOf([&] { channels.CloseAll(); });
  return number.value_or(0);
}

TEST(Door, EachCallThatFailsGivesItsDosErrorAndLosesNoFile) {
  struct Case {
    Call call;
    Operation operation;
    int number;    // 0: the operation goes on without it
    bool cleared;  // the replacement cleared the folder of what a killed run left
  };
  const Case cases[] = {
      {Call::kOpenFolder, Operation::kReplace, 71, false},  // no folder: the drive is not ready
      {Call::kOpen, Operation::kReplace, 57, false},
      {Call::kOpen, Operation::kRead, 53, false},  // so any failure to open for input but these
      {Call::kLink, Operation::kReplace, 25, true},
      {Call::kRead, Operation::kRead, 57, false},
      {Call::kWrite, Operation::kReplace, 25, true},
      {Call::kSync, Operation::kReplace, 25, true},
      {Call::kClose, Operation::kReplace, 25, true},  // reported once the new file is in place
      {Call::kClose, Operation::kRead, 25, false},
      {Call::kStatus, Operation::kReplace, 71, false},  // the drive's folder cannot be looked at
      {Call::kStatusAt, Operation::kReplace, 57, false},
      {Call::kReadLink, Operation::kReplace, 57, false},
      {Call::kNames, Operation::kReplace, 57, false},
      {Call::kNames, Operation::kDelete, 57, false},
      {Call::kMayWrite, Operation::kReplace, 57, false},
      {Call::kSetOwner, Operation::kReplace, 0, true},  // the owner is kept where the host allows
      {Call::kSetPermissions, Operation::kReplace, 0, true},  // the umask left it no more open
      {Call::kLock, Operation::kReplace, 0, false},           // unmarked: nor is a leftover taken
      {Call::kMakeDirectory, Operation::kMakeDirectory, 57, false},
      {Call::kRename, Operation::kReplace, 25, true},
      {Call::kUnlink, Operation::kReplace, 0, false},  // the leftover stays for a later run
      {Call::kUnlink, Operation::kDelete, 57, false},
  };
  // Every call of the door has its row.
  for (int call = static_cast<int>(Call::kOpenFolder); call <= static_cast<int>(Call::kUnlink);
       ++call) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&](const Case& k) { return static_cast<int>(k.call) == call; }))
        << "call " << call;
  }
  for (const Case& k : cases) {
    const std::string row = "call " + std::to_string(static_cast<int>(k.call)) + ", operation " +
                            std::to_string(static_cast<int>(k.operation));
    SCOPED_TRACE(row);
    // The operation makes the call at all when nothing fails.
    {
      ScratchFolder c;
      Lay(c);
      FaultyFiles files;
      Drives drives(files, c.path());
      Channels channels(drives);
      ASSERT_EQ(Perform(k.operation, drives, channels), 0);
      ASSERT_GT(files.calls[static_cast<std::size_t>(k.call)], 0);
    }
    ScratchFolder c;
    Lay(c);
    FaultyFiles files;
    files.failing = k.call;
    files.error = EIO;
    Drives drives(files, c.path());
    Channels channels(drives);
    EXPECT_EQ(Perform(k.operation, drives, channels), k.number);

    // No file is lost: each is as it was, or as the operation made it when it went through.
    const bool replaced =
        k.operation == Operation::kReplace && (k.number == 0 || k.call == Call::kClose);
    EXPECT_EQ(c.read("comms/real.cfg"), replaced ? NewSettings() : kOld);
    EXPECT_TRUE(fs::is_symlink(c / "comms" / "voxrun.cfg"));
    const bool deleted = k.operation == Operation::kDelete && k.number == 0;
    EXPECT_EQ(c.exists("comms/dirdat.lst"), !deleted);
    if (!deleted) {
      EXPECT_EQ(c.read("comms/dirdat.lst"), kListing);
    }
    EXPECT_EQ(fs::is_directory(c / "comms" / "NEW"),
              k.operation == Operation::kMakeDirectory && k.number == 0);
    // Nothing new is left behind; the leftover goes only with a replacement that swept it.
    std::vector<std::string> hidden;
    for (const auto& e : fs::directory_iterator(c / "comms")) {
      const std::string name = e.path().filename().string();
      if (name[0] == '.') hidden.push_back(name);
    }
    EXPECT_EQ(hidden, k.cleared ? std::vector<std::string>{} : std::vector<std::string>{kLeftover});
  }
}

}  // namespace
}  // namespace vox::test
