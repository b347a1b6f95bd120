// Replacing a file atomically: the new file written beside the old one, and how a drive
// makes it.
#include "console/dos/replacement.hpp"

#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>

#include "console/dos/drive_folder.hpp"
#include "console/dos/host_name.hpp"

namespace vox {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// How many links a replacement follows at the end of its name before it gives up.
constexpr int kMaxLinks = 40;

}  // namespace

std::string TemporaryName(const std::string& hostName, unsigned attempt) {
  std::random_device random;
  std::string suffix;
  for (unsigned bits = random() ^ (attempt * 2654435761u), i = 0; i < kTemporaryDigits;
       ++i, bits >>= 4) {
    suffix += kHexDigits[bits & 15];
  }
  return "." + hostName + "." + suffix + std::string(kTemporaryEnd);
}

bool IsTemporaryName(std::string_view hostName) {
  // "." NAME "." 8 digits ".tmp", read from the end, since NAME may hold dots of its own.
  constexpr std::size_t kTail = 1 + kTemporaryDigits + kTemporaryEnd.size();
  if (hostName.size() < 1 + 1 + kTail || hostName.front() != '.') return false;
  if (hostName.substr(hostName.size() - kTemporaryEnd.size()) != kTemporaryEnd) return false;
  const std::string_view digits =
      hostName.substr(hostName.size() - kTemporaryEnd.size() - kTemporaryDigits, kTemporaryDigits);
  if (digits.find_first_not_of(kHexDigits) != std::string_view::npos) return false;
  if (hostName[hostName.size() - kTail] != '.') return false;
  const std::string_view name = hostName.substr(1, hostName.size() - 1 - kTail);
  return DosNameOfHostName(name).has_value();
}

void RemoveLeftovers(HostFiles& files, int folder) {
  const DosResult<std::vector<std::string>> names = files.names(folder);
  if (!names) return;
  for (const std::string& name : names.value) {
    if (!IsTemporaryName(name)) continue;
    const DosResult<HostStatus> named = files.statusAt(folder, name);
    if (!named || named.value.kind != HostStatus::Kind::kFile) continue;
    DosResult<UniqueFd> opened = files.openBeneath(folder, name, OpenFor::kRead);
    if (!opened) continue;
    // A file another run (or this one) still writes is marked; one whose mark can be taken
    // has no writer left. It is removed only while the name is still that file.
    if (files.lock(opened.value.get())) continue;
    const DosResult<HostStatus> held = files.status(opened.value.get());
    const DosResult<HostStatus> now = files.statusAt(folder, name);
    if (held && now && held.value.id == named.value.id && now.value.id == named.value.id) {
      files.unlink(folder, name);
    }
  }
}

Replacement::Replacement(HostFiles& files, UniqueFd folder, FileId folderId, std::string temporary,
                         std::string name, UniqueFd file, std::optional<FileId> replaced,
                         std::string hostPath)
    : files_(&files),
      folder_(std::move(folder)),
      folderId_(folderId),
      temporary_(std::move(temporary)),
      name_(std::move(name)),
      file_(std::move(file)),
      replaced_(replaced),
      hostPath_(std::move(hostPath)) {}

Replacement::Replacement(Replacement&& other) noexcept
    : files_(other.files_),
      folder_(std::move(other.folder_)),
      folderId_(other.folderId_),
      temporary_(std::exchange(other.temporary_, {})),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      replaced_(other.replaced_),
      hostPath_(std::move(other.hostPath_)) {}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    discard();
    files_ = other.files_;
    folder_ = std::move(other.folder_);
    folderId_ = other.folderId_;
    temporary_ = std::exchange(other.temporary_, {});
    name_ = std::move(other.name_);
    file_ = std::move(other.file_);
    replaced_ = other.replaced_;
    hostPath_ = std::move(other.hostPath_);
  }
  return *this;
}

DosFault Replacement::located(DosFault fault) const {
  if (fault) fault.hostPath = hostPath_;
  return fault;
}

DosFault Replacement::write(const char* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const DosResult<std::size_t> n = files_->write(file_.get(), bytes + done, size - done);
    if (!n) return located(n.fault);
    if (n.value == 0) return located(DosFault{err::kDiskFull, 0, {}});
    done += n.value;
  }
  return {};
}

std::optional<AppendFault> Replacement::appendFrom(int source,
                                                   const std::function<void()>& betweenParts) {
  char buffer[16384];
  for (;;) {
    const DosResult<std::size_t> n = files_->read(source, buffer, sizeof buffer);
    if (!n) return AppendFault{AppendFault::Side::kSource, n.fault};
    if (n.value == 0) return std::nullopt;
    if (DosFault fault = write(buffer, n.value)) {
      return AppendFault{AppendFault::Side::kTarget, std::move(fault)};
    }
    if (betweenParts) betweenParts();
  }
}

DosFault Replacement::commit() {
  if (!file_.valid()) return located(DosFault{err::kDeviceFault, 0, {}});
  DosFault fault = files_->sync(file_.get());
  // A file that was made without a name gets one only now, just before it takes the old
  // one's place.
  for (unsigned attempt = 0; !fault && temporary_.empty(); ++attempt) {
    const std::string name = TemporaryName(name_, attempt);
    fault = files_->linkUnnamed(file_.get(), folder_.get(), name);
    if (!fault) {
      temporary_ = name;
    } else if (fault.number == err::kFileAlreadyExists && attempt + 1 < kTemporaryNameAttempts) {
      fault = {};
    }
  }
  // Every hidden name taken: the folder, not the file, is at fault.
  if (fault.number == err::kFileAlreadyExists) fault.number = err::kDeviceFault;
  // Still open, and so still marked in use, while it takes the old one's place: no other run
  // can take it for a leftover meanwhile.
  if (!fault) fault = files_->rename(folder_.get(), temporary_, name_);
  if (fault) {
    discard();
    return located(std::move(fault));
  }
  temporary_.clear();
  // The rename itself on the medium; a folder that cannot be synced is no failure of the file.
  files_->sync(folder_.get());
  // The new file is complete on the medium and in place; a host that still reports a failure
  // as it is closed has it reported all the same.
  return located(files_->close(std::move(file_)));
}

void Replacement::discard() {
  if (file_.valid()) files_->close(std::move(file_));
  if (!temporary_.empty() && folder_.valid()) files_->unlink(folder_.get(), temporary_);
  temporary_.clear();
}

DosFault DriveFolder::followToFile(Place& where) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    const std::string relative = join(where.relativeFolder, where.hostName);
    const DosResult<HostStatus> info = files_.statusAt(where.folder.get(), where.hostName);
    if (!info) {
      if (info.fault.number != err::kFileNotFound) return at(info.fault, relative);
      // Gone since it was looked at: a new file; at the end of a link: a link that dangles.
      if (links == 0) {
        where.entry.reset();
        return {};
      }
      return refused(err::kPathFileAccessError, ENOENT, relative);
    }
    if (info.value.kind != HostStatus::Kind::kLink) {
      if (info.value.kind == HostStatus::Kind::kFolder) {
        return refused(err::kPathFileAccessError, EISDIR, relative);
      }
      if (info.value.kind != HostStatus::Kind::kFile) {
        return refused(err::kPathFileAccessError, EACCES, relative);
      }
      where.entry = entryOf(where.entry ? where.entry->name : std::string(), info.value);
      return {};
    }
    const DosResult<std::string> target = files_.readLink(where.folder.get(), where.hostName);
    if (!target) return at(target.fault, relative);
    if (target.value.empty() || target.value[0] == '/') {
      return refused(err::kPathFileAccessError, EXDEV, relative);
    }
    const std::string combined = join(where.relativeFolder, target.value);
    const auto slash = combined.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : combined.substr(0, slash);
    const std::string name = slash == std::string::npos ? combined : combined.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
      return refused(err::kPathFileAccessError, EISDIR, relative);
    }
    DosResult<UniqueFd> folder = files_.openBeneath(root_.get(), folderPart, OpenFor::kFolder);
    if (!folder) {
      if (folder.fault.number == err::kFileNotFound) {
        return refused(err::kPathFileAccessError, ENOENT, relative);
      }
      return at(folder.fault, relative);
    }
    where.folder = std::move(folder.value);
    where.relativeFolder = folderPart;
    where.hostName = name;
  }
  return refused(err::kPathFileAccessError, ELOOP, join(where.relativeFolder, where.hostName));
}

DosResult<DriveFolder::NewFile> DriveFolder::createBeside(int folder, const std::string& hostName,
                                                          unsigned permissions) {
  DosResult<UniqueFd> unnamed = files_.openUnnamed(folder, permissions);
  if (!unnamed) return unnamed.fault;
  if (unnamed.value.valid()) {
    // Marked before it has a name, so that no run ever finds it unmarked. A host that cannot
    // mark files cannot sweep them either.
    files_.lock(unnamed.value.get());
    return NewFile{std::move(unnamed.value), {}};
  }
  for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string temporary = TemporaryName(hostName, attempt);
    DosResult<UniqueFd> created =
        files_.openBeneath(folder, temporary, OpenFor::kCreate, permissions);
    if (!created) {
      if (created.fault.number == err::kFileAlreadyExists) continue;
      return created.fault;
    }
    // Another run that swept the folder between the making and the marking holds the mark
    // and removes the file, or has removed it already: it is not this one's to use.
    if (files_.lock(created.value.get()).number == err::kPermissionDenied) continue;
    const DosResult<HostStatus> made = files_.status(created.value.get());
    if (made && made.value.links == 0) continue;
    return NewFile{std::move(created.value), std::move(temporary)};
  }
  return DosFault{err::kDeviceIoError, EEXIST, {}};
}

void DriveFolder::sweep(int folder, const FileId& id) {
  if (std::find(swept_.begin(), swept_.end(), id) != swept_.end()) return;
  swept_.push_back(id);
  RemoveLeftovers(files_, folder);
}

DosResult<Replacement> DriveFolder::replace(const DosNames& file, bool keepContent,
                                            unsigned newPermissions) {
  if (file.empty()) return refused(err::kPathFileAccessError, EISDIR, "");
  DosResult<Place> found = place(file);
  if (!found) return found.fault;
  Place& where = found.value;
  HostStatus old;
  bool replacing = false;
  if (where.entry) {
    if (where.entry->directory) {
      return refused(err::kPathFileAccessError, EISDIR, join(where.relativeFolder, where.hostName));
    }
    if (DosFault fault = followToFile(where)) return fault;
    replacing = where.entry.has_value();
  } else {
    // The name is held, in some case, by something DOS cannot see: a link that leads out or
    // dangles, a device. It is neither followed nor replaced, nor given a twin.
    const DosResult<HostStatus> held = files_.statusAt(where.folder.get(), where.hostName);
    if (where.unusable || held) {
      return refused(err::kPathFileAccessError, EXDEV, join(where.relativeFolder, where.hostName));
    }
    if (held.fault.number != err::kFileNotFound) {
      return at(held.fault, join(where.relativeFolder, where.hostName));
    }
  }
  const std::string target = join(where.relativeFolder, where.hostName);
  if (replacing) {
    // A read-only file is refused, as DOS refuses it, even to a user the host would let
    // write; and a file the host would not let this user write is not replaced either,
    // although the folder would let the new file take its place.
    if (where.entry->readOnly) return refused(err::kPathFileAccessError, EACCES, target);
    if (DosFault fault = files_.mayWrite(where.folder.get(), where.hostName)) {
      return at(fault, target);
    }
    const DosResult<HostStatus> info = files_.statusAt(where.folder.get(), where.hostName);
    if (!info) return at(info.fault, target);
    old = info.value;
  }

  const DosResult<HostStatus> folder = files_.status(where.folder.get());
  if (!folder) return at(folder.fault, where.relativeFolder);
  sweep(where.folder.get(), folder.value.id);
  // The new file keeps the old one's permissions (never set-user or set-group-ID, which a
  // write would have cleared) and, where the host allows, its owner.
  const unsigned permissions = replacing ? (old.permissions & 01777) : newPermissions;
  DosResult<NewFile> made = createBeside(where.folder.get(), where.hostName, permissions);
  if (!made) return at(onTheWay(made.fault), target);
  if (replacing) {
    files_.setOwner(made.value.file.get(), old.owner, old.group);
    // Where it fails, the umask has left the new file no more open than the old one.
    files_.setPermissions(made.value.file.get(), permissions);
  }
  std::optional<FileId> replaced;
  if (replacing) replaced = where.entry->id;
  Replacement replacement(files_, std::move(where.folder), folder.value.id,
                          std::move(made.value.temporary), where.hostName,
                          std::move(made.value.file), replaced, hostPath(target));
  if (keepContent && replacing) {
    const DosResult<UniqueFd> older = files_.openBeneath(root_.get(), target, OpenFor::kRead);
    if (!older) return at(older.fault, target);
    if (const std::optional<AppendFault> fault = replacement.appendFrom(older.value.get())) {
      return at(fault->fault, target);
    }
  }
  return replacement;
}

}  // namespace vox
