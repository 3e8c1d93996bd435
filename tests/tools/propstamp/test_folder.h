// A fresh folder per test case, and the bytes of the files in it: the
// propstamp tests compare files byte for byte before and after a run.
#ifndef CURVETOOLS_TEST_FOLDER_H
#define CURVETOOLS_TEST_FOLDER_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"

namespace testfolder {

// Made under the temporary folder, open to every user (some cases run the
// program as nobody when the tests run as root), removed with everything
// in it at the end, read-only entries included.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;

  std::string Path(const std::string &name) const { return path_ + "/" + name; }
  const std::string &path() const { return path_; }

  // Names of everything in the folder.
  std::set<std::string> Names() const;

 private:
  std::string path_;
};

std::string Bytes(const std::string &path);
void WriteBytes(const std::string &path, const std::string &bytes);

// Each entry of the folder with its bytes ("<folder>" for a folder, "->"
// and the target for a symbolic link), so that nothing written anywhere in
// the folder goes unseen.
std::map<std::string, std::string> Contents(const Folder &folder);

// The built propstamp run in the folder, so that file names in its messages
// are the plain names the case passed.
programrun::Outcome RunPropstampIn(const Folder &folder, const std::vector<std::string> &arguments);

// A gzip-compressed copy of a file, as users keep MINC files.
std::string Gzipped(const std::string &path);

}  // namespace testfolder

#endif
