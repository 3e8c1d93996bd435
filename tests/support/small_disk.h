// A small file system for the tests of full disks: a tmpfs of a given size
// mounted on a folder of a temporary folder, unmounted when it goes.
// Mounting needs root (or a mount namespace); where it is refused, made()
// is false and why() says why, for GTEST_SKIP.  Fill leaves about `free`
// bytes free, by one filler file that Unfill removes.  The thread that made
// a SmallDisk ends it.
#ifndef CURVETOOLS_TESTS_SUPPORT_SMALL_DISK_H
#define CURVETOOLS_TESTS_SUPPORT_SMALL_DISK_H

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace smalldisk {

class SmallDisk {
 public:
  explicit SmallDisk(uint64_t bytes) : folder_("small_disk") {
    path_ = folder_.Path("disk");
    if (mkdir(path_.c_str(), 0777) != 0) {
      why_ = std::string("mkdir: ") + strerror(errno);
      return;
    }
    std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      why_ = std::string("cannot mount a tmpfs here: ") + strerror(errno);
      return;
    }
    made_ = true;
  }
  ~SmallDisk() {
    if (made_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  bool made() const { return made_; }
  const std::string &why() const { return why_; }
  std::string Path(const std::string &name) const { return path_ + "/" + name; }

  uint64_t Free() const {
    struct statvfs space;
    return statvfs(path_.c_str(), &space) == 0 ? (uint64_t)space.f_bavail * space.f_frsize : 0;
  }

  void Fill(uint64_t free) {
    Unfill();
    uint64_t now = Free();
    if (now <= free) return;
    int fd = open(Path(".filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // fallocate is exact to the page on tmpfs.
    if (posix_fallocate(fd, 0, (off_t)(now - free)) != 0) ADD_FAILURE() << "cannot fill the small disk";
    close(fd);
  }
  void Unfill() { unlink(Path(".filler").c_str()); }

 private:
  tempfolder::Folder folder_;
  std::string path_;
  std::string why_;
  bool made_ = false;
};

}  // namespace smalldisk

#endif
