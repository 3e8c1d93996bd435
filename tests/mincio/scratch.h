// What the MINC library's tests need around them: a fresh folder per case,
// removed with everything in it, the bytes of a file, and a program run to
// its end (ncgen, to make netCDF layouts libminc never writes).
#ifndef CURVETOOLS_MINCIO_SCRATCH_H
#define CURVETOOLS_MINCIO_SCRATCH_H

#include <string>
#include <vector>

namespace scratch {

class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  std::string Path(const std::string &name) const { return path_ + "/" + name; }
  const std::string &path() const { return path_; }
  std::vector<std::string> Names() const;  // sorted

 private:
  std::string path_;
};

std::string Bytes(const std::string &path);
void WriteBytes(const std::string &path, const std::string &bytes);

// Exit status of command (command[0] looked up on PATH), or -1 when it
// could not be run or was killed.
int Run(const std::vector<std::string> &command);

}  // namespace scratch

#endif
