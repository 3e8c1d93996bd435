// mincread on the embedded host with a small dynamic MINC file (or any
// array for the file) and any options of any kind: every call ends with
// the image's values or an error, reads no argument past its end, leaves
// nothing behind and keeps no file open; a result never holds more voxels
// than the frames or the block asked for can give.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fuzz_host.h"

namespace {

const ehost::Module *module = nullptr;
std::string file;

// x 4, y 3, z 2, time 5: 120 voxels, written once by mincwrite.
void MakeFile() {
  char folder[] = "/tmp/mincread_fuzz_XXXXXX";
  if (mkdtemp(folder) == nullptr) FuzzFailure("no temporary folder");
  file = std::string(folder) + "/dynamic.mnc";
  atexit([] { std::filesystem::remove_all(std::filesystem::path(file).parent_path()); });
  std::vector<double> values(120);
  for (size_t i = 0; i < values.size(); ++i) values[i] = 0.37 * static_cast<double>(i) - 7.25;
  std::vector<ehost::Array> arrays;
  arrays.push_back(ehost::Text(file));
  arrays.push_back(ehost::DoubleArray({4, 3, 2, 5}, values));
  arrays.push_back(
      ehost::Struct({{"DimensionNames", ehost::TextCell({"xspace", "yspace", "zspace", "time"})},
                     {"Starts", ehost::Row({0, 0, 0, 0})},
                     {"Steps", ehost::Row({1, 1, 1, 60})}}));
  ehost::CallResult made = ehost::Call(ehost::LoadBuiltModule("mincwrite"), FuzzInputs(arrays), 0);
  if (!made.ok) FuzzFailure("mincwrite could not make the file");
}

// Open file descriptors of the process: a refused call must close its file.
int OpenFiles() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1;
  return count;
}

const char *const kNames[6] = {"Frames", "Start", "Count", "frames", "COUNT", "Slab"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  MakeFile();
  module = &ehost::LoadBuiltModule("mincread");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  uint8_t setup = TakeByte(&in);
  int outputCount = SetupOutputCount(setup);
  std::vector<ehost::Array> arrays;
  // The file three times in four, else any array (text of any bytes too).
  if ((setup & 3) != 0) {
    arrays.push_back(ehost::Text(file));
  } else if ((setup & 4) != 0) {
    arrays.push_back(TakeArray(&in, 6));
  }
  // 0 .. 7 option arguments: names from the list or any array, values of
  // any kind, most of them short real vectors.
  int32_t options = TakeCount(&in, 7);
  for (int32_t k = 0; k < options; ++k) {
    uint8_t pick = TakeByte(&in);
    if (k % 2 == 0 && pick < 224) {
      arrays.push_back(ehost::Text(kNames[pick % 6]));
    } else {
      arrays.push_back(TakeArray(&in, 6));
    }
  }
  int before = OpenFiles();
  ehost::CallResult result = FuzzCall(*module, arrays, outputCount);
  if (OpenFiles() != before) FuzzFailure("a file stayed open");
  // Frames may repeat: 24 voxels for each of at most 36 listed; a block
  // holds at most the 120 of the image.
  if (result.ok && ehost::Values(result.out.get()).size() > 24 * 36) {
    FuzzFailure("more voxels than the request can give");
  }
  return 0;
}
