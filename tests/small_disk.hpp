#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vox::test {

// A real disk that fills up: a small tmpfs mounted on a scratch folder. Mounting needs root
// (or the right to mount); where it is refused, `why` says so and the test skips.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size = "64k") {
    std::string pattern = (std::filesystem::temp_directory_path() / "voxprep-disk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      why_ = std::strerror(errno);
      return;
    }
    path_ = pattern;
    mount(size);
  }
  // Mounted on `folder`, an empty folder made for it (inside a drive's folder, say).
  SmallDisk(const std::filesystem::path& folder, const std::string& size) {
    std::error_code error;
    if (!std::filesystem::create_directory(folder, error)) {
      why_ = "cannot make " + folder.string();
      return;
    }
    path_ = folder;
    mount(size);
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove(path_, error);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return path_; }

  // Fills the disk with a file of its own (a dot-file, which DOS does not see).
  void fill() const {
    std::ofstream filler(path_ / ".filler", std::ios::binary);
    const std::string block(1024, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }

 private:
  void mount(const std::string& size) {
    const std::string options = "size=" + size + ",mode=0777";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }

  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace vox::test
