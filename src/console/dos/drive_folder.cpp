#include "console/dos/drive_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <random>
#include <utility>

#include "console/dos/host_name.hpp"

namespace vox {
namespace {

// How many links a replacement follows at the end of its name before it gives up.
constexpr int kMaxLinks = 40;

#ifdef O_PATH
constexpr int kLookFlags = O_PATH;  // enough to learn what an entry is, even without access
#else
constexpr int kLookFlags = O_RDONLY | O_NONBLOCK;
#endif

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

FileId IdOf(const struct stat& info) { return FileId{info.st_dev, info.st_ino}; }

std::optional<FileId> IdOfFd(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::nullopt;
  return IdOf(info);
}

DosEntry EntryOf(std::string dosName, const struct stat& info) {
  DosEntry entry;
  entry.name = std::move(dosName);
  entry.directory = S_ISDIR(info.st_mode);
  entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(info.st_size);
  entry.written = info.st_mtime;
  entry.readOnly = (info.st_mode & S_IWUSR) == 0;
  entry.id = IdOf(info);
  return entry;
}

// Of two host names for one DOS name, the one DOS sees: the name this program itself would
// have created, else the first in order, so that lookups and listings agree.
bool Preferred(const std::string& candidate, const std::string& current,
               const std::string& dosName) {
  const std::string own = HostNameOfDosName(dosName);
  if ((candidate == own) != (current == own)) return candidate == own;
  return candidate < current;
}

// The names in an open folder, read through a descriptor of their own.
std::vector<std::string> HostNames(int folder) {
  std::vector<std::string> names;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// A name for a new file that no other file has, hidden from DOS by its leading dot.
std::string TemporaryName(const std::string& name, unsigned attempt) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string suffix;
  for (unsigned bits = random() ^ (attempt * 2654435761u), i = 0; i < 8; ++i, bits >>= 4) {
    suffix += kHex[bits & 15];
  }
  return "." + name + "." + suffix + ".tmp";
}

}  // namespace

Replacement::Replacement(HostFiles& files, UniqueFd folder, FileId folderId, std::string temporary,
                         std::string name, UniqueFd file, std::optional<FileId> replaced)
    : files_(&files),
      folder_(std::move(folder)),
      folderId_(folderId),
      temporary_(std::move(temporary)),
      name_(std::move(name)),
      file_(std::move(file)),
      replaced_(replaced) {}

Replacement::Replacement(Replacement&& other) noexcept
    : files_(other.files_),
      folder_(std::move(other.folder_)),
      folderId_(other.folderId_),
      temporary_(std::exchange(other.temporary_, {})),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      replaced_(other.replaced_) {}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    discard();
    files_ = other.files_;
    folder_ = std::move(other.folder_);
    folderId_ = other.folderId_;
    temporary_ = std::move(other.temporary_);
    name_ = std::move(other.name_);
    file_ = std::move(other.file_);
    replaced_ = other.replaced_;
    other.temporary_.clear();
  }
  return *this;
}

int Replacement::write(const char* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = files_->write(file_.get(), bytes + done, size - done);
    if (n == 0) return ENOSPC;
    if (n < 0) return static_cast<int>(-n);
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int Replacement::appendFrom(int source, bool& readFailed,
                            const std::function<void()>& betweenParts) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = files_->read(source, buffer, sizeof buffer);
    readFailed = n < 0;
    if (n <= 0) return n < 0 ? static_cast<int>(-n) : 0;
    if (const int error = write(buffer, static_cast<std::size_t>(n))) return error;
    if (betweenParts) betweenParts();
  }
}

int Replacement::commit() {
  if (!file_.valid()) return EBADF;
  int result = files_->sync(file_.get());
  // A file that was made without a name gets one only now, just before it takes the old
  // one's place.
  for (unsigned attempt = 0; result == 0 && temporary_.empty(); ++attempt) {
    const std::string name = TemporaryName(name_, attempt);
    result = files_->linkUnnamed(file_.get(), folder_.get(), name);
    if (result == 0) temporary_ = name;
    if (result == -EEXIST && attempt < 100) result = 0;
  }
  if (result == 0) result = files_->close(file_.release());
  if (result == 0) result = files_->rename(folder_.get(), temporary_, name_);
  if (result != 0) {
    discard();
    return -result;
  }
  temporary_.clear();
  // The rename itself on the medium; a folder that cannot be synced is no failure of the file.
  files_->sync(folder_.get());
  return 0;
}

void Replacement::discard() {
  if (file_.valid()) files_->close(file_.release());
  if (!temporary_.empty() && folder_.valid()) files_->unlink(folder_.get(), temporary_);
  temporary_.clear();
}

DriveFolder::DriveFolder(HostFiles& files, std::filesystem::path hostFolder)
    : files_(files), hostFolder_(std::move(hostFolder)) {
  // The one time the drive's folder is opened by its name (see root for a missing one).
  root_.reset(::open(hostFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int DriveFolder::root() {
  if (!root_.valid()) {
    // Missing at the start: the drive has no disk yet. The first folder found under the name
    // is the drive from then on.
    root_.reset(::open(hostFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid()) return -errno;
  }
  return root_.get();
}

bool DriveFolder::ready() {
  const int top = root();
  struct stat held {};
  return top >= 0 && fstat(top, &held) == 0 && held.st_nlink > 0;
}

std::optional<DosEntry> DriveFolder::describe(int folder, const std::string& relativeFolder,
                                              const std::string& hostName) {
  const std::optional<std::string> dosName = DosNameOfHostName(hostName);
  if (!dosName) return std::nullopt;
  struct stat info {};
  if (fstatat(folder, hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode)) {
    // A link is what it leads to, when that lies inside the drive.
    const int target = files_.openBeneath(root(), Join(relativeFolder, hostName), kLookFlags, 0);
    if (target < 0) return std::nullopt;
    const int looked = fstat(target, &info);
    files_.close(target);
    if (looked != 0) return std::nullopt;
  }
  // Devices, pipes and sockets are no files of DOS's: reading one could hang the program.
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::nullopt;
  return EntryOf(*dosName, info);
}

std::vector<DosEntry> DriveFolder::visible(int folder, const std::string& relativeFolder) {
  // By DOS name, with the host name each came from, so that of two host names for one DOS
  // name the preferred one stays.
  std::map<std::string, std::pair<std::string, DosEntry>> byDosName;
  for (const std::string& hostName : HostNames(folder)) {
    std::optional<DosEntry> entry = describe(folder, relativeFolder, hostName);
    if (!entry) continue;
    const auto same = byDosName.find(entry->name);
    if (same == byDosName.end()) {
      std::string dosName = entry->name;
      byDosName.emplace(std::move(dosName), std::pair{hostName, std::move(*entry)});
    } else if (Preferred(hostName, same->second.first, entry->name)) {
      same->second = {hostName, std::move(*entry)};
    }
  }
  std::vector<DosEntry> found;
  found.reserve(byDosName.size());
  for (auto& [dosName, hostAndEntry] : byDosName) found.push_back(std::move(hostAndEntry.second));
  return found;
}

HostResult<DriveFolder::Place> DriveFolder::place(const DosNames& path) {
  HostResult<Place> result;
  const int top = root();
  if (top < 0) return {{}, -top};
  Place& where = result.value;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const int folder = files_.openBeneath(top, where.relativeFolder, O_RDONLY | O_DIRECTORY, 0);
    if (folder < 0) return {{}, -folder};
    where.folder = UniqueFd(folder);
    std::optional<std::string> matchName;
    std::optional<DosEntry> match;
    bool unusable = false;
    // The name this program itself gives the entry is the one DOS prefers: when it is there,
    // no reading of the whole folder is needed.
    const std::string own = HostNameOfDosName(path[i]);
    if (std::optional<DosEntry> entry = describe(folder, where.relativeFolder, own)) {
      matchName = own;
      match = std::move(entry);
    }
    for (const std::string& hostName : match ? std::vector<std::string>{} : HostNames(folder)) {
      if (DosNameOfHostName(hostName) != path[i]) continue;
      std::optional<DosEntry> entry = describe(folder, where.relativeFolder, hostName);
      if (!entry) {
        unusable = true;
      } else if (!matchName || Preferred(hostName, *matchName, path[i])) {
        matchName = hostName;
        match = std::move(entry);
      }
    }
    if (i + 1 == path.size()) {
      where.hostName = matchName ? *matchName : HostNameOfDosName(path[i]);
      where.unusable = !match && unusable;
      where.entry = std::move(match);
      break;
    }
    // A folder on the way that DOS cannot see is a path that is not found.
    if (!match || !match->directory) return {{}, ENOTDIR};
    where.relativeFolder = Join(where.relativeFolder, *matchName);
  }
  return result;
}

int DriveFolder::followToFile(Place& where) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (fstatat(where.folder.get(), where.hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since it was looked at: a new file; at the end of a link: a link that dangles.
      if (links == 0 && errno == ENOENT) {
        where.entry.reset();
        return 0;
      }
      return errno == ENOENT ? EXDEV : errno;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) return EISDIR;
      if (!S_ISREG(info.st_mode)) return EACCES;
      where.entry = EntryOf(where.entry ? where.entry->name : std::string(), info);
      return 0;
    }
    std::string target(4096, '\0');
    const ssize_t n =
        readlinkat(where.folder.get(), where.hostName.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    target.resize(static_cast<std::size_t>(n));
    if (target.empty() || target[0] == '/') return EXDEV;
    const std::string combined = Join(where.relativeFolder, target);
    const auto slash = combined.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : combined.substr(0, slash);
    const std::string name = slash == std::string::npos ? combined : combined.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return EISDIR;
    const int folder = files_.openBeneath(root(), folderPart, O_RDONLY | O_DIRECTORY, 0);
    if (folder < 0) return -folder == ENOENT ? EXDEV : -folder;
    where.folder = UniqueFd(folder);
    where.relativeFolder = folderPart;
    where.hostName = name;
  }
  return ELOOP;
}

std::optional<DosEntry> DriveFolder::find(const DosNames& path) {
  if (path.empty()) {
    const int top = root();
    struct stat info {};
    if (top < 0 || fstat(top, &info) != 0) return std::nullopt;
    return EntryOf("", info);
  }
  HostResult<Place> where = place(path);
  if (!where) return std::nullopt;
  return where.value.entry;
}

HostResult<std::string> DriveFolder::folderPath(const DosNames& folder) {
  if (folder.empty()) return {};
  HostResult<Place> where = place(folder);
  if (!where) return {{}, where.error};
  if (!where.value.entry || !where.value.entry->directory) return {{}, ENOTDIR};
  return {Join(where.value.relativeFolder, where.value.hostName), 0};
}

std::optional<std::vector<DosEntry>> DriveFolder::list(const DosNames& folder) {
  const int top = root();
  const HostResult<std::string> relative = folderPath(folder);
  if (top < 0 || !relative) return std::nullopt;
  const UniqueFd open(files_.openBeneath(top, relative.value, O_RDONLY | O_DIRECTORY, 0));
  if (!open.valid()) return std::nullopt;
  return visible(open.get(), relative.value);  // in order of their DOS names
}

HostResult<UniqueFd> DriveFolder::openFolder(const DosNames& folder) {
  const int top = root();
  if (top < 0) return {{}, -top};
  const HostResult<std::string> relative = folderPath(folder);
  if (!relative) return {{}, relative.error};
  const int fd = files_.openBeneath(top, relative.value, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return {{}, -fd};
  return {UniqueFd(fd), 0};
}

HostResult<UniqueFd> DriveFolder::openInput(const DosNames& file) {
  if (file.empty()) return {{}, EISDIR};
  HostResult<Place> where = place(file);
  if (!where) return {{}, where.error};
  const Place& p = where.value;
  if (!p.entry) return {{}, ENOENT};
  if (p.entry->directory) return {{}, EISDIR};
  // Not blocking, so that a pipe swapped in for the file cannot hold the program.
  const int fd =
      files_.openBeneath(root(), Join(p.relativeFolder, p.hostName), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return {{}, -fd};
  UniqueFd opened(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) return {{}, errno};
  if (!S_ISREG(info.st_mode)) return {{}, S_ISDIR(info.st_mode) ? EISDIR : EACCES};
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {std::move(opened), 0};
}

HostResult<Replacement> DriveFolder::replace(const DosNames& file, bool keepContent,
                                             mode_t newMode) {
  if (file.empty()) return {{}, EISDIR};
  HostResult<Place> found = place(file);
  if (!found) return {{}, found.error};
  Place& where = found.value;
  struct stat old {};
  bool replacing = false;
  if (where.entry) {
    if (where.entry->directory) return {{}, EISDIR};
    if (const int error = followToFile(where)) return {{}, error};
    replacing = where.entry.has_value();
    if (replacing) {
      // A read-only file is refused, as DOS refuses it, even to a user the host would let
      // write; and a file the host would not let this user write is not replaced either,
      // although the folder would let the new file take its place.
      if (where.entry->readOnly) return {{}, EACCES};
      if (faccessat(where.folder.get(), where.hostName.c_str(), W_OK, AT_EACCESS) != 0) {
        return {{}, errno};
      }
      if (fstatat(where.folder.get(), where.hostName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        return {{}, errno};
      }
    }
  } else if (where.unusable ||
             fstatat(where.folder.get(), where.hostName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    // The name is held, in some case, by something DOS cannot see: a link that leads out or
    // dangles, a device. It is neither followed nor replaced, nor given a twin.
    return {{}, EXDEV};
  }

  // The new file keeps the old one's permissions (never set-user or set-group-ID, which a
  // write would have cleared) and, where the host allows, its owner.
  const mode_t mode = replacing ? (old.st_mode & 01777) : newMode;
  std::string temporary;
  int fd = files_.openUnnamed(where.folder.get(), mode);
  if (fd == -EOPNOTSUPP) {
    fd = -EEXIST;
    for (unsigned attempt = 0; fd == -EEXIST && attempt < 100; ++attempt) {
      temporary = TemporaryName(where.hostName, attempt);
      fd = files_.openBeneath(where.folder.get(), temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
    }
  }
  if (fd < 0) return {{}, -fd};
  if (replacing) {
    [[maybe_unused]] const int owned = fchown(fd, old.st_uid, old.st_gid);
    fchmod(fd, mode);
  }
  const std::optional<FileId> folderId = IdOfFd(where.folder.get());
  std::optional<FileId> replaced;
  if (replacing) replaced = where.entry->id;
  Replacement replacement(files_, std::move(where.folder), folderId.value_or(FileId{}), temporary,
                          where.hostName, UniqueFd(fd), replaced);
  if (keepContent && replacing) {
    const int oldFd = files_.openBeneath(root(), Join(where.relativeFolder, where.hostName),
                                         O_RDONLY | O_NONBLOCK, 0);
    if (oldFd < 0) return {{}, -oldFd};
    struct stat opened {};
    bool readFailed = false;
    const int error = fstat(oldFd, &opened) != 0 ? errno
                      : !S_ISREG(opened.st_mode) ? EACCES
                                                 : replacement.appendFrom(oldFd, readFailed);
    files_.close(oldFd);
    if (error) return {{}, error};
  }
  return {std::move(replacement), 0};
}

int DriveFolder::makeDirectory(const DosNames& path) {
  if (path.empty()) return EEXIST;
  HostResult<Place> where = place(path);
  if (!where) return where.error;
  if (where.value.entry || where.value.unusable) return EEXIST;
  return -files_.makeDirectory(where.value.folder.get(), where.value.hostName);
}

int DriveFolder::remove(const DosNames& file) {
  if (file.empty()) return EISDIR;
  HostResult<Place> where = place(file);
  if (!where) return where.error;
  if (!where.value.entry) return ENOENT;
  if (where.value.entry->directory) return EISDIR;
  return -files_.unlink(where.value.folder.get(), where.value.hostName);
}

std::optional<CopyFailure> CopyFile(DriveFolder& from, const DosNames& source, DriveFolder& to,
                                    const DosNames& target,
                                    const std::function<void()>& betweenParts) {
  using Step = CopyFailure::Step;
  HostResult<UniqueFd> in = from.openInput(source);
  if (!in) return CopyFailure{Step::kOpenSource, in.error};
  struct stat sourceInfo {};
  if (fstat(in.value.get(), &sourceInfo) != 0) return CopyFailure{Step::kOpenSource, errno};
  HostResult<Replacement> out = to.replace(target, false, sourceInfo.st_mode & 0777);
  if (!out) return CopyFailure{Step::kWriteTarget, out.error};
  bool readFailed = false;
  if (const int error = out.value.appendFrom(in.value.get(), readFailed, betweenParts)) {
    return CopyFailure{readFailed ? Step::kReadSource : Step::kWriteTarget, error};
  }
  if (const int error = out.value.commit()) return CopyFailure{Step::kWriteTarget, error};
  return std::nullopt;
}

}  // namespace vox
