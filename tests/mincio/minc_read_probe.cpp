// Reads one MINC file through the library as a program would, header then
// every value, so that a test sees all that reading it prints, HDF5's
// words at exit included.  Prints "ok" or the one failure line on
// standard output; exits 0 or 1.
#include <stdio.h>

#include <vector>

#include "mincio/minc_info.h"
#include "mincio/minc_volume_read.h"

using namespace curvetools;

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  MincHeader header = {};
  MincMessage message = {};
  if (MincReadHeader(argv[1], &header, &message) != MincOk) {
    printf("%s\n", message.text);
    return 1;
  }
  MincFreeHeader(&header);
  MincReader *reader = nullptr;
  if (MincOpenReader(argv[1], &reader, &message) != MincOk) {
    printf("%s\n", message.text);
    return 1;
  }
  const MincHeader *opened = MincReaderHeader(reader);
  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  for (int32_t d = 0; d < opened->dimensionCount; d++) count[d] = opened->dimensions[d].size;
  MincStatus status = MincOk;
  if (MincFitsInMemory(MincVoxelCount(opened), sizeof(double))) {
    std::vector<double> values((size_t)MincVoxelCount(opened));
    status = MincReadBlock(reader, start, count, values.data(), &message);
  }
  MincCloseReader(reader);
  if (status != MincOk) {
    printf("%s\n", message.text);
    return 1;
  }
  printf("ok\n");
  return 0;
}
