// Walking a DOS path below a drive's folder, confined to it, and the operations on what the
// walk finds.
#include "console/dos/drive_folder.hpp"

#include <cerrno>
#include <map>
#include <utility>

#include "console/dos/host_name.hpp"

namespace vox {
namespace {

// Of two host names for one DOS name, the one DOS sees: the name this program itself would
// have created, else the first in order, so that lookups and listings agree.
bool Preferred(const std::string& candidate, const std::string& current,
               const std::string& dosName) {
  const std::string own = HostNameOfDosName(dosName);
  if ((candidate == own) != (current == own)) return candidate == own;
  return candidate < current;
}

// A fault that says only that DOS sees nothing at the end of a link: it leads out of the
// drive, dangles, or goes round in circles. Any other is the host failing to tell.
bool SeesNothing(const DosFault& fault) {
  return fault.number == err::kPathFileAccessError || fault.number == err::kFileNotFound ||
         fault.number == err::kPathNotFound;
}

}  // namespace

std::string DriveFolder::join(const std::string& relativeFolder, const std::string& name) {
  return relativeFolder.empty() ? name : relativeFolder + "/" + name;
}

DosEntry DriveFolder::entryOf(std::string dosName, const HostStatus& status) {
  DosEntry entry;
  entry.name = std::move(dosName);
  entry.directory = status.kind == HostStatus::Kind::kFolder;
  entry.size = entry.directory ? 0 : status.size;
  entry.written = status.written;
  entry.readOnly = (status.permissions & 0200) == 0;
  entry.id = status.id;
  return entry;
}

DosFault DriveFolder::onTheWay(DosFault fault) {
  if (fault.number == err::kFileNotFound) fault.number = err::kPathNotFound;
  return fault;
}

DriveFolder::DriveFolder(HostFiles& files, std::filesystem::path hostFolder)
    : files_(files), hostFolder_(AbsoluteHostPath(hostFolder)) {
  // The one time the drive's folder is opened by its name (see root for a missing one).
  if (DosResult<UniqueFd> opened = files_.openFolder(hostFolder_)) root_ = std::move(opened.value);
}

DosResult<int> DriveFolder::root() {
  if (!root_.valid()) {
    // Missing at the start: the drive has no disk yet. The first folder found under the name
    // is the drive from then on.
    DosResult<UniqueFd> opened = files_.openFolder(hostFolder_);
    if (!opened) return refused(err::kDiskNotReady, opened.fault.hostErrno, "");
    root_ = std::move(opened.value);
  }
  return root_.get();
}

bool DriveFolder::ready() {
  const DosResult<int> top = root();
  if (!top) return false;
  const DosResult<HostStatus> held = files_.status(top.value);
  return held && held.value.links > 0;
}

std::string DriveFolder::hostPath(const std::string& relative) const {
  return relative.empty() ? hostFolder_.string() : (hostFolder_ / relative).string();
}

std::string DriveFolder::below(const std::string& relativeFolder, const DosNames& path,
                               std::size_t from) {
  std::string relative = relativeFolder;
  for (std::size_t i = from; i < path.size(); ++i) {
    relative = join(relative, HostNameOfDosName(path[i]));
  }
  return relative;
}

DosFault DriveFolder::at(DosFault fault, const std::string& relative) const {
  if (fault && fault.hostPath.empty()) fault.hostPath = hostPath(relative);
  return fault;
}

DosFault DriveFolder::refused(int number, int hostErrno, const std::string& relative) const {
  return DosFault{number, hostErrno, hostPath(relative)};
}

DosResult<std::optional<DosEntry>> DriveFolder::describe(int folder,
                                                         const std::string& relativeFolder,
                                                         const std::string& hostName) {
  const std::optional<std::string> dosName = DosNameOfHostName(hostName);
  if (!dosName) return std::optional<DosEntry>();
  const std::string relative = join(relativeFolder, hostName);
  DosResult<HostStatus> info = files_.statusAt(folder, hostName);
  if (!info) {
    // Gone since the folder was read: nothing there.
    if (info.fault.number == err::kFileNotFound) return std::optional<DosEntry>();
    return at(info.fault, relative);
  }
  if (info.value.kind == HostStatus::Kind::kLink) {
    // A link is what it leads to, when that lies inside the drive.
    DosResult<UniqueFd> target = files_.openBeneath(root_.get(), relative, OpenFor::kLook);
    if (!target) {
      if (SeesNothing(target.fault)) return std::optional<DosEntry>();
      return at(target.fault, relative);
    }
    info = files_.status(target.value.get());
    if (!info) return at(info.fault, relative);
  }
  // Devices, pipes and sockets are no files of DOS's: reading one could hang the program.
  if (info.value.kind != HostStatus::Kind::kFile && info.value.kind != HostStatus::Kind::kFolder) {
    return std::optional<DosEntry>();
  }
  return std::optional<DosEntry>(entryOf(*dosName, info.value));
}

DosResult<std::vector<DosEntry>> DriveFolder::visible(int folder,
                                                      const std::string& relativeFolder) {
  const DosResult<std::vector<std::string>> names = files_.names(folder);
  if (!names) return at(names.fault, relativeFolder);
  // By DOS name, with the host name each came from, so that of two host names for one DOS
  // name the preferred one stays.
  std::map<std::string, std::pair<std::string, DosEntry>> byDosName;
  for (const std::string& hostName : names.value) {
    DosResult<std::optional<DosEntry>> entry = describe(folder, relativeFolder, hostName);
    if (!entry) return entry.fault;
    if (!entry.value) continue;
    const auto same = byDosName.find(entry.value->name);
    if (same == byDosName.end()) {
      std::string dosName = entry.value->name;
      byDosName.emplace(std::move(dosName), std::pair{hostName, std::move(*entry.value)});
    } else if (Preferred(hostName, same->second.first, entry.value->name)) {
      same->second = {hostName, std::move(*entry.value)};
    }
  }
  std::vector<DosEntry> found;
  found.reserve(byDosName.size());
  for (auto& [dosName, hostAndEntry] : byDosName) found.push_back(std::move(hostAndEntry.second));
  return found;
}

DosResult<DriveFolder::Place> DriveFolder::place(const DosNames& path) {
  const DosResult<int> top = root();
  if (!top) return top.fault;
  Place where;
  for (std::size_t i = 0; i < path.size(); ++i) {
    DosResult<UniqueFd> folder =
        files_.openBeneath(top.value, where.relativeFolder, OpenFor::kFolder);
    if (!folder) return at(onTheWay(folder.fault), below(where.relativeFolder, path, i));
    where.folder = std::move(folder.value);
    std::optional<std::string> matchName;
    std::optional<DosEntry> match;
    bool unusable = false;
    // The name this program itself gives the entry is the one DOS prefers: when it is there,
    // no reading of the whole folder is needed.
    const std::string own = HostNameOfDosName(path[i]);
    DosResult<std::optional<DosEntry>> ownEntry =
        describe(where.folder.get(), where.relativeFolder, own);
    if (!ownEntry) return ownEntry.fault;
    if (ownEntry.value) {
      matchName = own;
      match = std::move(ownEntry.value);
    } else {
      const DosResult<std::vector<std::string>> names = files_.names(where.folder.get());
      if (!names) return at(names.fault, where.relativeFolder);
      for (const std::string& hostName : names.value) {
        if (DosNameOfHostName(hostName) != path[i]) continue;
        DosResult<std::optional<DosEntry>> entry =
            describe(where.folder.get(), where.relativeFolder, hostName);
        if (!entry) return entry.fault;
        if (!entry.value) {
          unusable = true;
        } else if (!matchName || Preferred(hostName, *matchName, path[i])) {
          matchName = hostName;
          match = std::move(entry.value);
        }
      }
    }
    if (i + 1 == path.size()) {
      where.hostName = matchName ? *matchName : own;
      where.unusable = !match && unusable;
      where.entry = std::move(match);
      break;
    }
    // A folder on the way that DOS cannot see is a path that is not found.
    if (!match || !match->directory) {
      return refused(err::kPathNotFound, match ? ENOTDIR : ENOENT,
                     below(where.relativeFolder, path, i));
    }
    where.relativeFolder = join(where.relativeFolder, *matchName);
  }
  return where;
}

std::optional<DosEntry> DriveFolder::find(const DosNames& path) {
  if (path.empty()) {
    const DosResult<int> top = root();
    if (!top) return std::nullopt;
    const DosResult<HostStatus> info = files_.status(top.value);
    if (!info) return std::nullopt;
    return entryOf("", info.value);
  }
  DosResult<Place> where = place(path);
  if (!where) return std::nullopt;
  return where.value.entry;
}

DosResult<std::string> DriveFolder::folderPath(const DosNames& folder) {
  if (folder.empty()) return std::string();
  DosResult<Place> where = place(folder);
  if (!where) return where.fault;
  const std::string relative = join(where.value.relativeFolder, where.value.hostName);
  if (!where.value.entry || !where.value.entry->directory) {
    return refused(err::kPathNotFound, where.value.entry ? ENOTDIR : ENOENT, relative);
  }
  return relative;
}

DosResult<DriveFolder::OpenedFolder> DriveFolder::openBeneathRoot(const DosNames& folder) {
  const DosResult<int> top = root();
  if (!top) return top.fault;
  DosResult<std::string> relative = folderPath(folder);
  if (!relative) return relative.fault;
  DosResult<UniqueFd> open = files_.openBeneath(top.value, relative.value, OpenFor::kFolder);
  if (!open) return at(onTheWay(open.fault), relative.value);
  return OpenedFolder{std::move(open.value), std::move(relative.value)};
}

DosResult<std::vector<DosEntry>> DriveFolder::list(const DosNames& folder) {
  DosResult<OpenedFolder> opened = openBeneathRoot(folder);
  if (!opened) return opened.fault;
  // In order of their DOS names.
  return visible(opened.value.fd.get(), opened.value.relative);
}

DosResult<UniqueFd> DriveFolder::openFolder(const DosNames& folder) {
  DosResult<OpenedFolder> opened = openBeneathRoot(folder);
  if (!opened) return opened.fault;
  return std::move(opened.value.fd);
}

DosResult<InputFile> DriveFolder::openInput(const DosNames& file) {
  if (file.empty()) return refused(err::kPathFileAccessError, EISDIR, "");
  DosResult<Place> where = place(file);
  if (!where) return where.fault;
  const Place& p = where.value;
  const std::string relative = join(p.relativeFolder, p.hostName);
  if (!p.entry) return refused(err::kFileNotFound, ENOENT, relative);
  if (p.entry->directory) return refused(err::kPathFileAccessError, EISDIR, relative);
  DosResult<UniqueFd> opened = files_.openBeneath(root_.get(), relative, OpenFor::kRead);
  if (!opened) return at(opened.fault, relative);
  const DosResult<HostStatus> info = files_.status(opened.value.get());
  if (!info) return at(info.fault, relative);
  return InputFile{std::move(opened.value), info.value.id, info.value.permissions,
                   hostPath(relative)};
}

DosFault DriveFolder::makeDirectory(const DosNames& path) {
  if (path.empty()) return refused(err::kFileAlreadyExists, EEXIST, "");
  DosResult<Place> where = place(path);
  if (!where) return where.fault;
  const std::string relative = join(where.value.relativeFolder, where.value.hostName);
  if (where.value.entry || where.value.unusable) {
    return refused(err::kFileAlreadyExists, EEXIST, relative);
  }
  return at(files_.makeDirectory(where.value.folder.get(), where.value.hostName), relative);
}

DosFault DriveFolder::remove(const DosNames& file) {
  if (file.empty()) return refused(err::kPathFileAccessError, EISDIR, "");
  DosResult<Place> where = place(file);
  if (!where) return where.fault;
  const std::string relative = join(where.value.relativeFolder, where.value.hostName);
  if (!where.value.entry) return refused(err::kFileNotFound, ENOENT, relative);
  if (where.value.entry->directory) return refused(err::kPathFileAccessError, EISDIR, relative);
  return at(files_.unlink(where.value.folder.get(), where.value.hostName), relative);
}

}  // namespace vox
