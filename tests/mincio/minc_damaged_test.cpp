// Damaged MINC 2 files (cut short, bytes flipped) read through the library
// in a program of their own: each failure is one line on standard output
// naming the file, with exit status 1, and standard error stays empty:
// no HDF5 error stack, no libminc log line, no "infinite loop closing
// library" at exit.  A flip that spares what is read may read whole; it
// must be as quiet.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/support/minc_test_files.h"
#include "tests/support/program_run.h"

namespace {

struct Damage {
  const char *name;
  int64_t keep;           // bytes kept from the start (negative: from the end); 0 keeps all
  uint32_t flipSeed;      // 0: none; else 24 bytes flipped at places drawn from it
};

std::string Damaged(const std::string &bytes, const Damage &damage) {
  std::string out = bytes;
  if (damage.keep > 0) out.resize((size_t)damage.keep);
  if (damage.keep < 0) out.resize(out.size() - (size_t)-damage.keep);
  uint32_t state = damage.flipSeed;
  for (int k = 0; damage.flipSeed != 0 && k < 24; k++) {
    state = state * 1664525u + 1013904223u;  // a fixed sequence on every machine
    out[(state >> 8) % out.size()] ^= (char)0xff;
  }
  return out;
}

// Sets LSAN_OPTIONS for the programs this test runs, as it was afterwards.
// HDF5 keeps some kilobytes it allocated while failing on a damaged file
// (what would have it report an "infinite loop" at exit): in a sanitizer
// build the leak check would print that on standard error.  Leaks of
// everything else are still reported.
class HdfLeaksAllowed {
 public:
  explicit HdfLeaksAllowed(const std::string &file) {
    const char *old = getenv("LSAN_OPTIONS");
    had_ = old != nullptr;
    if (had_) old_ = old;
    tempfolder::WriteBytes(file, "leak:libhdf5\n");
    std::string options = (had_ ? old_ + ":" : "") + "suppressions=" + file + ":print_suppressions=0";
    setenv("LSAN_OPTIONS", options.c_str(), 1);
  }
  ~HdfLeaksAllowed() {
    if (had_) {
      setenv("LSAN_OPTIONS", old_.c_str(), 1);
    } else {
      unsetenv("LSAN_OPTIONS");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(MincDamaged, EachFailureIsOneLineAndStandardErrorStaysEmpty) {
  minctest::Folder folder;
  HdfLeaksAllowed leaks(folder.Path("lsan.supp"));
  std::string good = folder.Path("good.mnc");
  minctest::WriteFile(good, minctest::TestValues(120));
  std::string bytes = minctest::Bytes(good);
  ASSERT_GT(bytes.size(), 4096u);
  const Damage cases[] = {
      {"cut to its superblock", 512, 0},    {"cut to 2 KiB", 2048, 0},
      {"cut in half", (int64_t)bytes.size() / 2, 0}, {"its last bytes gone", -16, 0},
      {"flipped 1", 0, 1},  {"flipped 2", 0, 2},  {"flipped 3", 0, 3},  {"flipped 4", 0, 4},
      {"flipped 5", 0, 5},  {"flipped 6", 0, 6},  {"flipped 7", 0, 7},  {"flipped 8", 0, 8},
      {"flipped 9", 0, 9},  {"flipped 10", 0, 10}, {"flipped 11", 0, 11}, {"flipped 12", 0, 12},
  };
  int failed = 0, flippedFailed = 0;
  for (const Damage &damage : cases) {
    SCOPED_TRACE(damage.name);
    std::string path = folder.Path("damaged.mnc");
    tempfolder::WriteBytes(path, Damaged(bytes, damage));
    programrun::Outcome run = programrun::RunProgram({MINCIO_PROBE, path});
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = programrun::Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    if (run.status == 0) {
      EXPECT_EQ(lines[0], "ok");
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines[0].rfind(path + ": ", 0), 0u) << lines[0];
    failed++;
    if (damage.flipSeed != 0) flippedFailed++;
    if (damage.keep != 0) {
      EXPECT_EQ(lines[0], path + ": not a MINC file (its HDF5 structure is damaged or cut short)");
    }
  }
  EXPECT_EQ(failed - flippedFailed, 4);
  // The flips must reach what is read, or the table shows nothing.
  EXPECT_GE(flippedFailed, 4);
}

}  // namespace
