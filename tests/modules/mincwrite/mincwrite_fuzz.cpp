// mincwrite on the embedded host with volumes, info structs, templates and
// options of any kind: every call writes its file or ends with an error,
// reads no argument past its end, leaves nothing behind, keeps no file
// open and leaves no temporary file in the folder.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fuzz_host.h"

namespace {

const ehost::Module *module = nullptr;
// These paths outlive each input. Nothing here removes target between inputs, so once a call has
// written it, later calls meet an existing file and need 'Clobber' to replace it.
std::string folder, target, dynamic;

// Gives name lists that differ in length and validity: four names as in the template, two names, a
// repeated "time", or an empty first name. A pick of 33 gives 33 % 4 = 1, the two-name list.
ehost::Array Names(uint8_t pick) {
  switch (pick % 4) {
    case 0:
      return ehost::TextCell({"xspace", "yspace", "zspace", "time"});
    case 1:
      return ehost::TextCell({"xspace", "yspace"});
    case 2:
      return ehost::TextCell({"time", "xspace", "time"});
    default:
      return ehost::TextCell({"", "vector_dimension", "zspace"});
  }
}

// An info struct whose fields are each absent, sensible or any array.
ehost::Array TakeInfo(FuzzInput *in) {
  // The order matters: the loop below chooses a sensible value by index, so 0, 1, 4 and 7 must
  // stay the names, the size, the cosines and the history.
  const char *fields[8] = {"DimensionNames",   "ImageSize",   "Starts",       "Steps",
                           "DirectionCosines", "FrameStarts", "FrameLengths", "History"};
  ehost::Array values[8];
  for (int f = 0; f < 8; ++f) {
    // Of the 256 byte values, 32 leave the field absent, 128 give a sensible value and 96 any
    // array. The same byte also sets the shape: pick 34 asks for 1 + 34 % 4 = 3 columns of
    // cosines.
    uint8_t pick = TakeByte(in);
    if (pick < 32) continue;  // absent
    if (pick < 160) {
      if (f == 0)
        values[f] = Names(pick);
      else if (f == 1)
        values[f] = ehost::Row({4, 3, 2, 5});
      else if (f == 4)
        values[f] = TakeMatrix(in, 3, 1 + pick % 4);
      else if (f == 7)
        values[f] = ehost::Text(pick & 1 ? "a history\n" : "");
      else
        values[f] = TakeMatrix(in, 1, pick % 6);
    } else {
      values[f] = TakeArray(in, 6);
    }
  }
  return ehost::Struct({{fields[0], std::move(values[0])},
                        {fields[1], std::move(values[1])},
                        {fields[2], std::move(values[2])},
                        {fields[3], std::move(values[3])},
                        {fields[4], std::move(values[4])},
                        {fields[5], std::move(values[5])},
                        {fields[6], std::move(values[6])},
                        {fields[7], std::move(values[7])}});
}

int OpenFiles() {
  int count = 0;
  // F_GETFD fails with -1 on a descriptor that is not open, so each open one below 1024 adds one.
  for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1;
  return count;
}

// Counts "." and ".." too, which does no harm because only counts from before and after a call are
// compared. The folder is closed again before returning, so OpenFiles does not see it.
int FolderEntries() {
  int count = 0;
  DIR *d = opendir(folder.c_str());
  while (readdir(d) != nullptr) ++count;
  closedir(d);
  return count;
}

// Names and words mix accepted spellings, other letter case and values that mincwrite refuses,
// such as "Quality" and "byte".
const char *const kNames[6] = {"Like", "Format", "DataType", "Clobber", "clobber", "Quality"};
const char *const kWords[6] = {"MINC1", "minc2", "short", "float", "double", "byte"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // A writable array, because mkdtemp puts the real name over the X characters.
  char made[] = "/tmp/mincwrite_fuzz_XXXXXX";
  if (mkdtemp(made) == nullptr) FuzzFailure("no temporary folder");
  folder = made;
  // Registered after folder was constructed, so at exit it runs before that string is destroyed.
  atexit([] { std::filesystem::remove_all(folder); });
  target = folder + "/written.mnc";
  dynamic = folder + "/dynamic.mnc";
  module = &ehost::LoadBuiltModule("mincwrite");
  std::vector<ehost::Array> arrays;
  arrays.push_back(ehost::Text(dynamic));
  arrays.push_back(ehost::DoubleArray({4, 3, 2, 5}));
  arrays.push_back(ehost::Struct({{"DimensionNames", Names(0)},
                                  {"Starts", ehost::Row({0, 0, 0, 0})},
                                  {"Steps", ehost::Row({1, 1, 1, 60})}}));
  // Inputs that name dynamic after 'Like' need this file, so a failure here stops the run at once.
  if (!ehost::Call(*module, FuzzInputs(arrays), 0).ok) FuzzFailure("the template was not written");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  // Bits 0-1 choose the file argument, bits 2-3 the volume and bit 4 the info. For example 21
  // gives the target's name, a 4 x 3 x 2 volume and an info struct.
  uint8_t setup = TakeByte(&in);
  std::vector<ehost::Array> arrays;
  arrays.push_back((setup & 3) != 0 ? ehost::Text(target) : TakeArray(&in, 6));
  // Mostly the template's size, with or without time, else any array.
  switch ((setup >> 2) % 4) {
    case 0:
      arrays.push_back(ehost::DoubleArray({4, 3, 2, 5}, std::vector<double>(120, TakeDouble(&in))));
      break;
    case 1:
      arrays.push_back(ehost::DoubleArray({4, 3, 2}, std::vector<double>(24, TakeDouble(&in))));
      break;
    default:
      arrays.push_back(TakeArray(&in, 6));
  }
  if ((setup & 16) != 0) arrays.push_back(TakeInfo(&in));
  int32_t options = TakeCount(&in, 6);
  // Even positions normally take an option name and odd ones its value; an odd count leaves the
  // last name without a value. A pick of 224 or more puts any array in either place.
  for (int32_t k = 0; k < options; ++k) {
    uint8_t pick = TakeByte(&in);
    if (pick >= 224) {
      arrays.push_back(TakeArray(&in, 6));
    } else if (k % 2 == 0) {
      arrays.push_back(ehost::Text(kNames[pick % 6]));
    } else if (pick < 64) {
      // For values, picks below 64 are template paths, odd for the existing file and even for a
      // missing one; 64 to 127 are logicals and 128 to 223 words, so 200 gives kWords[2], "short".
      arrays.push_back(ehost::Text(pick & 1 ? dynamic : folder + "/missing.mnc"));
    } else if (pick < 128) {
      arrays.push_back(ehost::Logical(pick & 1));
    } else {
      arrays.push_back(ehost::Text(kWords[pick % 6]));
    }
  }
  // Taken before the call, since files written by earlier inputs may already be in the folder.
  int files = OpenFiles(), entries = FolderEntries();
  // FuzzCall expects an output; mincwrite gives none, so the bookkeeping
  // is checked here.
  ehost::Counts before = ehost::CurrentCounts();
  ehost::CallResult result = ehost::Call(*module, FuzzInputs(arrays), 0);
  ehost::Counts after = ehost::CurrentCounts();
  if (after.openCalls != 0) FuzzFailure("a call scope stayed open");
  if (after.liveBlocks != before.liveBlocks) FuzzFailure("a block outlived the call");
  if (after.liveArrays != before.liveArrays) FuzzFailure("an array outlived the call");
  if (result.out != nullptr) FuzzFailure("an output from mincwrite");
  if (!result.ok && result.error.empty()) FuzzFailure("a failed call without a message");
  if (OpenFiles() != files) FuzzFailure("a file stayed open");
  // Only the target may have appeared; no temporary file is left.
  int now = FolderEntries();
  // A successful call may add one entry, or none when it replaced a file. After a failed call the
  // count must be unchanged.
  if (now != entries && !(result.ok && now == entries + 1))
    FuzzFailure("a file was left in the folder");
  return 0;
}
