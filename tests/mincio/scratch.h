// What the MINC library's tests need around them: a fresh folder per case,
// removed with everything in it, and the bytes of a file.
#ifndef CURVETOOLS_TESTS_MINCIO_SCRATCH_H
#define CURVETOOLS_TESTS_MINCIO_SCRATCH_H

#include "tests/support/temp_folder.h"

namespace scratch {

class Folder : public tempfolder::Folder {
 public:
  Folder() : tempfolder::Folder("mincio_test") {}
};

using tempfolder::Bytes;
using tempfolder::WriteBytes;

}  // namespace scratch

#endif
