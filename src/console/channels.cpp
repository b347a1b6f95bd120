/*
 * Implements DOS-style numbered file channels over host files. Channel numbers arrive as floats
 * and must be whole and within 1 to 255. Each open channel owns a buffer: output collects there
 * and goes to the host when the buffer fills or the channel closes, while input is read a buffer
 * at a time. peek shows the next byte, peekData also skips NULs, and a Ctrl+Z ends the data for
 * good. Host failures become DOS error numbers raised at the caller's site.
 */
#include "console/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "console/number_form.hpp"
#include "console/whole_number.hpp"

namespace vox {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kCr = 13;
constexpr char kLf = 10;

// The error_code form makes a failing host check read as "not a directory" instead of throwing.
bool IsHostDirectory(const std::filesystem::path& host) {
  std::error_code error;
  return std::filesystem::is_directory(host, error);
}

// Only the owner's write bit is tested; a failed stat counts as not read-only.
bool IsReadOnlyFile(const std::filesystem::path& host) {
  struct stat info {};
  return ::stat(host.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

}  // namespace

// Writes out pending output and closes every descriptor, ignoring every result.
Channels::~Channels() {
  for (auto& [numberKey, c] : open_) {
    if (c->mode == OpenMode::kOutput && c->used > 0) {
      files_.write(c->fd, c->buffer.data(), c->used);
    }
    files_.close(c->fd);
  }
}

int Channels::number(float channelNumber, const Site& site) const {
  const std::optional<int> n = Whole(channelNumber);
  // A value Whole gives no number for, and any number outside 1 to 255, raises Bad file name or
  // number.
  if (!n || *n < 1 || *n > 255) Raise(err::kBadFileNameOrNumber, site);
  return *n;
}

Channels::Channel& Channels::channel(float channelNumber, const Site& site) {
  const auto it = open_.find(number(channelNumber, site));
  if (it == open_.end()) Raise(err::kBadFileNameOrNumber, site);
  return *it->second;
}

void Channels::OpenTextFile(std::string_view name, float channelNumber, OpenMode mode, Site site) {
  const int n = number(channelNumber, site);
  if (isOpen(n)) Raise(err::kFileAlreadyOpen, site);
  const DosPath path = drives_.resolve(name, Wildcards::kRefused, site);
  if (path.components.empty()) Raise(err::kBadFileName, site);

  const std::optional<std::filesystem::path> host = drives_.hostPathFor(path);
  if (!host) Raise(err::kPathNotFound, site);
  if (IsHostDirectory(*host)) Raise(err::kPathFileAccessError, site);

  int fd;
  if (mode == OpenMode::kInput) {
    if (!drives_.find(path)) Raise(err::kFileNotFound, site);
    fd = files_.open(host->string(), O_RDONLY);
    if (fd < 0) Raise(DosErrorOf(-fd, HostCall::kOpenInput), site);
  } else {
    // Two channels writing to the same host file are refused.
    for (const auto& [other, c] : open_) {
      if (c->host == *host) Raise(err::kFileAlreadyOpen, site);
    }
    // A read-only file is refused as DOS refuses it, even to a user the host would let write.
    if (IsReadOnlyFile(*host)) Raise(err::kPathFileAccessError, site);
    fd = files_.open(host->string(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) Raise(DosErrorOf(-fd, HostCall::kOpenOutput), site);
  }
  // The channel is registered only after the open succeeds, so a failed open leaves open_
  // unchanged.
  auto c = std::make_unique<Channel>();
  c->fd = fd;
  c->mode = mode;
  c->host = *host;
  open_[n] = std::move(c);
}

// Loops over partial writes. used is reset before raising, so the destructor or a later close does
// not write the same bytes again.
void Channels::flush(Channel& c, const Site& site) {
  std::size_t done = 0;
  while (done < c.used) {
    const ssize_t n = files_.write(c.fd, c.buffer.data() + done, c.used - done);
    if (n < 0) {
      c.used = 0;
      Raise(DosErrorOf(static_cast<int>(-n), HostCall::kWrite), site);
    }
    if (n == 0) {
      c.used = 0;
      Raise(err::kDiskFull, site);  // the medium took fewer bytes than were written
    }
    done += static_cast<std::size_t>(n);
  }
  c.used = 0;
}

void Channels::append(Channel& c, std::string_view bytes, const Site& site) {
  if (c.mode != OpenMode::kOutput) Raise(err::kBadFileMode, site);
  while (!bytes.empty()) {
    const std::size_t room = kBufferSize - c.used;
    // With used at kBufferSize - 3 and 5 bytes to add, 3 bytes fill the buffer, it is flushed, and
    // the other 2 start the next buffer.
    const std::size_t part = std::min(room, bytes.size());
    std::copy_n(bytes.data(), part, c.buffer.data() + c.used);
    c.used += part;
    bytes.remove_prefix(part);
    if (c.used == kBufferSize) flush(c, site);
  }
}

void Channels::WriteLine(float channelNumber, std::string_view text, Site site) {
  Channel& c = channel(channelNumber, site);
  append(c, text, site);
  append(c, "\r\n", site);
}

void Channels::PrintNumber(float channelNumber, float value, Site site) {
  WriteLine(channelNumber, NumberForm(value), site);
}

// Nothing is consumed here; next only advances through take. ended stops further host reads after
// a zero-byte read, and dataEnded makes a Ctrl+Z hide every byte after it.
std::optional<char> Channels::peek(Channel& c, const Site& site) {
  if (c.dataEnded) return std::nullopt;
  if (c.next == c.used) {
    if (c.ended) return std::nullopt;
    const ssize_t n = files_.read(c.fd, c.buffer.data(), kBufferSize);
    if (n < 0) Raise(DosErrorOf(static_cast<int>(-n), HostCall::kRead), site);
    c.used = static_cast<std::size_t>(n);
    c.next = 0;
    if (n == 0) {
      c.ended = true;
      return std::nullopt;
    }
  }
  const char b = c.buffer[c.next];
  if (b == kCtrlZ) {
    c.dataEnded = true;
    return std::nullopt;
  }
  return b;
}

std::optional<char> Channels::peekData(Channel& c, const Site& site) {
  std::optional<char> b = peek(c, site);
  while (b && *b == '\0') {
    take(c);
    b = peek(c, site);
  }
  return b;
}

bool Channels::AtEndOfFile(float channelNumber, Site site) {
  Channel& c = channel(channelNumber, site);
  if (c.mode != OpenMode::kInput) Raise(err::kBadFileMode, site);
  return !peek(c, site).has_value();
}

// A line ends at CR, and an LF right after the CR is taken too, so "ab\r\ncd" gives "ab" and then
// "cd". A lone LF stays in the line.
std::string Channels::ReadLine(float channelNumber, Site site) {
  Channel& c = channel(channelNumber, site);
  if (c.mode != OpenMode::kInput || !peekData(c, site)) Raise(err::kInputPastEnd, site);
  std::string line;
  while (const std::optional<char> b = peekData(c, site)) {
    take(c);
    if (*b == kCr) {
      if (peekData(c, site) == kLf) take(c);
      break;
    }
    line += *b;
  }
  return line;
}

// A quoted item runs to the closing quote; after it, blanks and then one comma or CR (with its LF)
// are taken. Both kinds of item raise Input past end when no data is left.
std::string Channels::ReadItem(float channelNumber, Site site) {
  Channel& c = channel(channelNumber, site);
  if (c.mode != OpenMode::kInput) Raise(err::kInputPastEnd, site);
  while (peekData(c, site) == ' ') take(c);
  if (!peekData(c, site)) Raise(err::kInputPastEnd, site);

  std::string item;
  if (peekData(c, site) == '"') {
    take(c);
    while (const std::optional<char> b = peekData(c, site)) {
      take(c);
      if (*b == '"') break;
      item += *b;
    }
    while (peekData(c, site) == ' ') take(c);
    if (const std::optional<char> b = peekData(c, site)) {
      if (*b == ',') {
        take(c);
      } else if (*b == kCr) {
        take(c);
        if (peekData(c, site) == kLf) take(c);
      }
    }
    return item;
  }

  // Blanks, tabs and line feeds before an unquoted item are not part of it.
  while (const std::optional<char> b = peekData(c, site)) {
    if (*b != ' ' && *b != '\t' && *b != kLf) break;
    take(c);
  }
  // Marks that an LF came just before, so a CR right after an LF is skipped instead of ending the
  // item: "ab\n\rcd,x" gives "abcd".
  bool afterLineFeed = false;
  while (const std::optional<char> b = peekData(c, site)) {
    take(c);
    if (*b == ',') break;
    if (*b == kLf) {
      afterLineFeed = true;
      continue;
    }
    if (*b == kCr) {
      if (afterLineFeed) {
        afterLineFeed = false;
        continue;
      }
      if (peekData(c, site) == kLf) take(c);
      break;
    }
    afterLineFeed = false;
    item += *b;
  }
  // Trailing blanks go: "abc  " gives "abc", and an all-blank item gives an empty string.
  const auto end = item.find_last_not_of(' ');
  item.resize(end == std::string::npos ? 0 : end + 1);
  return item;
}

void Channels::closeChannel(int channelNumber, const Site& site) {
  const auto it = open_.find(channelNumber);
  if (it == open_.end()) return;
  // Taking the channel out of open_ first leaves it closed even if the flush or the close raises.
  // A flush error is raised in preference to a close error.
  std::unique_ptr<Channel> c = std::move(it->second);
  open_.erase(it);
  int failure = 0;
  if (c->mode == OpenMode::kOutput && c->used > 0) {
    try {
      flush(*c, site);
    } catch (const DosError& e) {
      failure = e.number;
    }
  }
  const int closed = files_.close(c->fd);
  if (failure != 0) Raise(failure, site);
  if (closed < 0) Raise(DosErrorOf(-closed, HostCall::kClose), site);
}

void Channels::CloseFile(float channelNumber, Site site) {
  closeChannel(number(channelNumber, site), site);
}

void Channels::CloseAll(Site site) {
  // The numbers are copied first because closeChannel erases from open_. If one close raises, the
  // channels after it stay open.
  std::vector<int> numbers;
  for (const auto& [n, c] : open_) numbers.push_back(n);
  for (int n : numbers) closeChannel(n, site);
}

void Channels::DeleteFiles(std::string_view pattern, Site site) {
  const DosPath path = drives_.resolve(pattern, Wildcards::kAllowed, site);
  if (path.components.empty()) Raise(err::kFileNotFound, site);
  if (!drives_.findDirectory(path.parent())) Raise(err::kPathNotFound, site);

  std::vector<DosEntry> matches;
  for (const DosEntry& entry : drives_.list(path.parent())) {
    if (!entry.directory && MatchesDosPattern(entry.name, path.name())) matches.push_back(entry);
  }
  if (matches.empty()) Raise(err::kFileNotFound, site);
  // Every match is checked against the open channels before any file is deleted, so one open match
  // stops the whole delete.
  for (const DosEntry& entry : matches) {
    for (const auto& [n, c] : open_) {
      if (c->host == entry.host) Raise(err::kFileAlreadyOpen, site);
    }
  }
  for (const DosEntry& entry : matches) {
    // A read-only file is refused, as DOS refuses to delete one.
    if (IsReadOnlyFile(entry.host)) Raise(err::kPathFileAccessError, site);
    const int result = files_.unlink(entry.host.string());
    if (result < 0) Raise(DosErrorOf(-result, HostCall::kDelete), site);
  }
}

}  // namespace vox
