#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "console/dos/drives.hpp"
#include "console/dos/host_files.hpp"
#include "console/dos/replacement.hpp"
#include "console/screen/errors.hpp"

namespace vox {

enum class OpenMode { kInput, kOutput };

// The numbered text files, 1 to 255. Lines end in CR LF; Ctrl+Z ends the readable data; bytes
// 0 are dropped on reading. Each channel has a 512-byte buffer, so a failure of the medium may
// show at a later write or at the close. Every failure raises its error number. A file opened
// for output is written beside the one it replaces and takes its place only when it is closed
// complete: a failure on the way leaves the old file as it was and no new one behind.
class Channels {
 public:
  static constexpr int kBufferSize = 512;

  explicit Channels(Drives& drives) : drives_(drives), files_(drives.files()) {}
  // The program's end closes every channel and writes out what is buffered.
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  void OpenTextFile(std::string_view name, float channelNumber, OpenMode mode,
                    Site site = Site::current());
  void WriteLine(float channelNumber, std::string_view text, Site site = Site::current());
  // The number form and a line end.
  void PrintNumber(float channelNumber, float value, Site site = Site::current());
  std::string ReadLine(float channelNumber, Site site = Site::current());
  std::string ReadItem(float channelNumber, Site site = Site::current());
  bool AtEndOfFile(float channelNumber, Site site = Site::current());
  // A number that is not open is ignored.
  void CloseFile(float channelNumber, Site site = Site::current());
  void CloseAll(Site site = Site::current());
  void DeleteFiles(std::string_view pattern, Site site = Site::current());

  bool isOpen(int channelNumber) const { return open_.count(channelNumber) != 0; }

 private:
  struct Channel {
    OpenMode mode = OpenMode::kInput;
    std::string dosPath;   // the name it was opened by, made absolute, for the report
    UniqueFd input;        // input: the file
    std::string hostPath;  // input: the file's host path, for the report
    FileId id;             // input: which host file it is
    Replacement output;    // output: the new file
    bool failed = false;   // output: a write failed, so the new file was dropped
    std::array<char, kBufferSize> buffer{};
    std::size_t used = 0;    // bytes in the buffer
    std::size_t next = 0;    // input: the next byte to deliver
    bool ended = false;      // input: the host has no more bytes
    bool dataEnded = false;  // input: a Ctrl+Z was met
  };

  int number(float channelNumber, const Site& site) const;
  Channel& channel(float channelNumber, const Site& site);
  void flush(Channel& c, const Site& site);
  void append(Channel& c, std::string_view bytes, const Site& site);
  // The next byte of the readable data, or nothing at its end.
  std::optional<char> peek(Channel& c, const Site& site);
  void take(Channel& c) { ++c.next; }
  // The next byte that is not a 0.
  std::optional<char> peekData(Channel& c, const Site& site);
  void closeChannel(int channelNumber, const Site& site);
  // Raises a fault of the channel's file.
  [[noreturn]] static void fail(const Channel& c, DosFault fault, const Site& site);
  // Whether a channel other than `self` has this host file open, or will replace it.
  bool inUse(const std::optional<FileId>& file, const Replacement* replacing,
             const Channel* self) const;

  Drives& drives_;
  HostFiles& files_;
  std::map<int, std::unique_ptr<Channel>> open_;
};

}  // namespace vox
