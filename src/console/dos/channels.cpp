#include "console/dos/channels.hpp"

#include <vector>

#include "console/screen/number_form.hpp"
#include "console/screen/whole_number.hpp"

namespace vox {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kCr = 13;
constexpr char kLf = 10;

// Opening for input fails as "File not found" unless access or the path was the cause.
DosFault OpeningForInput(DosFault fault) {
  if (fault.number != err::kPermissionDenied && fault.number != err::kPathFileAccessError &&
      fault.number != err::kPathNotFound) {
    fault.number = err::kFileNotFound;
  }
  return fault;
}

// What is missing when a file is written is its path: the file itself is made.
DosFault Writing(DosFault fault) {
  if (fault.number == err::kFileNotFound) fault.number = err::kPathNotFound;
  return fault;
}

}  // namespace

Channels::~Channels() {
  // The program's end: what is buffered is written out and every complete new file takes its
  // place; one whose writing failed is dropped, leaving the old file as it was.
  for (auto& [numberKey, c] : open_) {
    if (c->mode == OpenMode::kOutput && !c->failed) {
      try {
        flush(*c, Site::current());
        c->output.commit();
      } catch (const DosError&) {
      }
    }
    if (c->input.valid()) files_.close(std::move(c->input));
  }
}

int Channels::number(float channelNumber, const Site& site) const {
  const std::optional<int> n = Whole(channelNumber);
  if (!n || *n < 1 || *n > 255) Raise(err::kBadFileNameOrNumber, site);
  return *n;
}

Channels::Channel& Channels::channel(float channelNumber, const Site& site) {
  const auto it = open_.find(number(channelNumber, site));
  if (it == open_.end()) Raise(err::kBadFileNameOrNumber, site);
  return *it->second;
}

bool Channels::inUse(const std::optional<FileId>& file, const Replacement* replacing,
                     const Channel* self) const {
  for (const auto& [n, c] : open_) {
    if (c.get() == self) continue;
    if (file && c->mode == OpenMode::kInput && c->id == *file) return true;
    if (c->mode == OpenMode::kOutput && c->output.active()) {
      if (file && c->output.replaced() == file) return true;
      if (replacing && c->output.sameTarget(*replacing)) return true;
    }
  }
  return false;
}

void Channels::OpenTextFile(std::string_view name, float channelNumber, OpenMode mode, Site site) {
  const int n = number(channelNumber, site);
  if (isOpen(n)) Raise(err::kFileAlreadyOpen, site);
  const DosPath path = drives_.resolve(name, Wildcards::kRefused, site);
  if (path.components.empty()) Raise(err::kBadFileName, site);
  DriveFolder& folder = drives_.folder(path.drive);

  auto c = std::make_unique<Channel>();
  c->mode = mode;
  c->dosPath = path.text();
  if (mode == OpenMode::kInput) {
    DosResult<InputFile> opened = folder.openInput(path.components);
    if (!opened) fail(*c, OpeningForInput(opened.fault), site);
    c->input = std::move(opened.value.fd);
    c->id = opened.value.id;
    c->hostPath = std::move(opened.value.hostPath);
  } else {
    DosResult<Replacement> created = folder.replace(path.components);
    if (!created) fail(*c, Writing(created.fault), site);
    if (inUse(created.value.replaced(), &created.value, nullptr))
      Raise(err::kFileAlreadyOpen, site);
    c->output = std::move(created.value);
  }
  open_[n] = std::move(c);
}

void Channels::fail(const Channel& c, DosFault fault, const Site& site) {
  if (fault.hostPath.empty())
    fault.hostPath = c.mode == OpenMode::kInput ? c.hostPath : c.output.hostPath();
  Raise(fault, site, c.dosPath);
}

void Channels::flush(Channel& c, const Site& site) {
  DosFault fault = c.output.write(c.buffer.data(), c.used);
  c.used = 0;
  if (fault) {
    // The new file is dropped at once, so that no end of the program can put a half-written
    // file in the old one's place.
    c.failed = true;
    c.output.discard();
    fail(c, Writing(std::move(fault)), site);
  }
}

void Channels::append(Channel& c, std::string_view bytes, const Site& site) {
  if (c.mode != OpenMode::kOutput) Raise(err::kBadFileMode, site);
  if (c.failed) return;  // already reported; nothing more reaches the medium
  while (!bytes.empty()) {
    const std::size_t room = kBufferSize - c.used;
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

std::optional<char> Channels::peek(Channel& c, const Site& site) {
  if (c.dataEnded) return std::nullopt;
  if (c.next == c.used) {
    if (c.ended) return std::nullopt;
    const DosResult<std::size_t> n = files_.read(c.input.get(), c.buffer.data(), kBufferSize);
    if (!n) fail(c, n.fault, site);
    c.used = n.value;
    c.next = 0;
    if (n.value == 0) {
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
  // Bytes 0 are never delivered, so a file that ends in them has ended already: the end that
  // this reports is the one the next read would meet.
  return !peekData(c, site).has_value();
}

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

std::string Channels::ReadItem(float channelNumber, Site site) {
  Channel& c = channel(channelNumber, site);
  if (c.mode != OpenMode::kInput) Raise(err::kInputPastEnd, site);
  if (!peekData(c, site)) Raise(err::kInputPastEnd, site);
  // Blanks left after the last separator ("A, ") are an empty last item, so that a loop that
  // reads until the end meets the end after it instead of running past it.
  while (peekData(c, site) == ' ') take(c);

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
  const auto end = item.find_last_not_of(' ');
  item.resize(end == std::string::npos ? 0 : end + 1);
  return item;
}

void Channels::closeChannel(int channelNumber, const Site& site) {
  const auto it = open_.find(channelNumber);
  if (it == open_.end()) return;
  std::unique_ptr<Channel> c = std::move(it->second);
  open_.erase(it);
  if (c->mode == OpenMode::kInput) {
    if (DosFault fault = files_.close(std::move(c->input))) fail(*c, std::move(fault), site);
    return;
  }
  if (c->failed) return;
  flush(*c, site);
  if (DosFault fault = c->output.commit()) fail(*c, Writing(std::move(fault)), site);
}

void Channels::CloseFile(float channelNumber, Site site) {
  closeChannel(number(channelNumber, site), site);
}

void Channels::CloseAll(Site site) {
  std::vector<int> numbers;
  for (const auto& [n, c] : open_) numbers.push_back(n);
  for (int n : numbers) closeChannel(n, site);
}

void Channels::DeleteFiles(std::string_view pattern, Site site) {
  const DosPath path = drives_.resolve(pattern, Wildcards::kAllowed, site);
  if (path.components.empty()) Raise(err::kFileNotFound, site);
  const DosResult<std::vector<DosEntry>> entries = drives_.list(path.parent());
  if (!entries) Raise(entries.fault, site, path.text());

  std::vector<DosEntry> matches;
  for (const DosEntry& entry : entries.value) {
    if (!entry.directory && MatchesDosPattern(entry.name, path.name())) matches.push_back(entry);
  }
  if (matches.empty()) Raise(err::kFileNotFound, site);
  for (const DosEntry& entry : matches) {
    if (inUse(entry.id, nullptr, nullptr)) Raise(err::kFileAlreadyOpen, site);
  }
  for (const DosEntry& entry : matches) {
    // A read-only file is refused, as DOS refuses to delete one.
    if (entry.readOnly) Raise(err::kPathFileAccessError, site);
    DosPath file = path.parent();
    file.components.push_back(entry.name);
    if (const DosFault fault = drives_.folder(path.drive).remove(file.components)) {
      Raise(fault, site, file.text());
    }
  }
}

}  // namespace vox
