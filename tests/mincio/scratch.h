// What the MINC library's tests need around them: a fresh folder per case,
// removed with everything in it, the bytes of a file, and a program run to
// its end (ncgen, to make netCDF layouts libminc never writes).
#ifndef CURVETOOLS_MINCIO_SCRATCH_H
#define CURVETOOLS_MINCIO_SCRATCH_H

#include <string>
#include <vector>

#include "temp_folder.h"

namespace scratch {

class Folder : public tempfolder::Folder {
 public:
  Folder() : tempfolder::Folder("mincio_test") {}
};

using tempfolder::Bytes;
using tempfolder::WriteBytes;

// Exit status of command (command[0] looked up on PATH), or -1 when it
// could not be run or was killed.
int Run(const std::vector<std::string> &command);

}  // namespace scratch

#endif
