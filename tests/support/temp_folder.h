// A fresh folder for one test case under the temporary folder, removed with
// everything in it when it goes (read-only entries included), and the bytes
// of a file.  A folder that cannot be made is a GoogleTest failure of the
// case; its path then names no folder, so that writes into it fail too.
// The thread that made a Folder removes it; a copy would remove it twice.
#ifndef CURVETOOLS_TESTS_SUPPORT_TEMP_FOLDER_H
#define CURVETOOLS_TESTS_SUPPORT_TEMP_FOLDER_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tempfolder {

enum class Access {
  Owner,     // the test's user only, as mkdtemp makes it
  Everyone,  // others may list and enter it (cases that run a program as nobody)
};

class Folder {
 public:
  // prefix: the start of the folder's name, so that one left behind by a
  // crash tells which tests made it.
  explicit Folder(const std::string &prefix, Access access = Access::Owner) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp " << pattern;
      path_ = pattern;
      return;
    }
    path_ = name.data();
    made_ = true;
    if (access == Access::Everyone) {
      fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }
  }
  ~Folder() {
    if (!made_) return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    // A case may leave entries without write or search permission.
    for (const fs::directory_entry &entry : fs::directory_iterator(path_, ignored)) {
      if (!entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;

  bool made() const { return made_; }
  const std::string &path() const { return path_; }
  std::string Path(const std::string &name) const { return path_ + "/" + name; }

  // Names of everything in the folder.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(path_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string path_;
  bool made_ = false;
};

inline std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file holds bytes and nothing else afterwards.
inline void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace tempfolder

#endif
