// Times propstamp writing a list of doubles as a file attribute, against
// NCO's ncatted, on fresh copies of small MINC files made here.
//
//   bench_propstamp WORKDIR VALUES.bin CMDVALUES.bin REPEATS
//
// VALUES.bin (raw doubles) is the long list: one command-line argument holds
// at most 128 KiB on Linux, too little for it, so propstamp's own entry runs
// in a forked child with the list in memory, while ncatted gets the list
// split over several "-a" arguments (the first overwrites, the rest append).
// CMDVALUES.bin is short enough for one argument: both programs then run as
// a user runs them.  The program's start-up alone (its usage text) is timed
// too, to be added to the in-process runs.  Each run is timed from fork to exit on a fresh copy of
// the file (the copy is not timed), and the attribute is read back.  Prints
// "key<TAB>value" lines (seconds, one per repeat) for bench/report.py.
#include <minc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "tools/propstamp/propstamp_main.h"

namespace {

const char AttName[] = "bench_values";

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "v1,v2,..." for values[first .. last-1]; %.10g keeps every value exactly
// (they carry three decimals).
std::string List(const std::vector<double> &values, size_t first, size_t last) {
  std::string text;
  char item[64];
  for (size_t i = first; i < last; ++i) {
    snprintf(item, sizeof item, i + 1 < last ? "%.10g," : "%.10g", values[i]);
    text += item;
  }
  return text;
}

// A small MINC file like a scanner's: a 2-by-3 byte image and one dimension
// variable.
bool MakeMinc(const std::string &path, bool minc2) {
  ncopts = 0;
  int file = micreate(path.c_str(), NC_CLOBBER | (minc2 ? MI2_CREATE_V2 : MI2_CREATE_V1));
  if (file < 0) return false;
  int dims[2] = {ncdimdef(file, MIyspace, 2), ncdimdef(file, MIxspace, 3)};
  int image = micreate_std_variable(file, MIimage, NC_BYTE, 2, dims);
  bool ok = dims[0] >= 0 && dims[1] >= 0 && image >= 0 &&
            micreate_std_variable(file, MIxspace, NC_DOUBLE, 0, nullptr) >= 0 &&
            ncendef(file) >= 0;
  const unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
  long start[2] = {0, 0}, count[2] = {2, 3};
  ok = ok && ncvarput(file, image, start, count, pixels) >= 0;
  return miclose(file) >= 0 && ok;
}

bool Copy(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return in && out.good();
}

// The global attribute holds exactly these values.
bool Holds(const std::string &path, const std::vector<double> &values, size_t count) {
  ncopts = 0;
  int file = miopen(path.c_str(), NC_NOWRITE);
  if (file < 0) return false;
  nc_type type = 0;
  int length = 0;
  bool ok = ncattinq(file, NC_GLOBAL, AttName, &type, &length) >= 0 && type == NC_DOUBLE &&
            static_cast<size_t>(length) == count;
  std::vector<double> read(ok ? count : 0);
  ok = ok && ncattget(file, NC_GLOBAL, AttName, read.data()) >= 0 &&
       std::equal(read.begin(), read.end(), values.begin());
  miclose(file);
  return ok;
}

// One timed run in a child: either propstamp's entry (argv built here) or
// an exec of argv[0].  Returns the seconds, or a negative value on failure.
double TimedChild(std::vector<std::string> args, bool inProcess) {
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  fflush(stdout);
  double t0 = Now();
  pid_t child = fork();
  if (child < 0) return -1.0;
  if (child == 0) {
    // What the programs print is not a record.
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    if (inProcess) {
      int status = PropstampMain(static_cast<int>(args.size()), argv.data());
      fflush(stdout);
      _exit(status & 0xff);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1.0;
  double seconds = Now() - t0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

struct Case {
  const char *key;          // record key
  const std::string *file;  // the template
  bool inProcess;           // propstamp's entry in a child, else exec
  std::vector<std::string> args;  // the file name is filled in per run
  size_t fileArg;           // the position of the file name in args
};

void Measure(const Case &c, const std::string &scratch, const std::vector<double> &values,
             size_t count, int repeats) {
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    if (!Copy(*c.file, scratch)) {
      fprintf(stderr, "bench_propstamp: cannot copy %s\n", c.file->c_str());
      printf("error.%s\t1\n", c.key);
      return;
    }
    std::vector<std::string> args = c.args;
    args[c.fileArg] = scratch;
    double seconds = TimedChild(args, c.inProcess);
    if (seconds < 0 || (count > 0 && !Holds(scratch, values, count))) {
      fprintf(stderr, "bench_propstamp: %s did not write the %zu values\n", c.key, count);
      printf("error.%s\t1\n", c.key);
      return;
    }
    times.push_back(seconds);
  }
  // One line per repeat, for the report's medians and spreads.
  for (double t : times) printf("%s.seconds\t%.9g\n", c.key, t);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: bench_propstamp WORKDIR VALUES.bin CMDVALUES.bin REPEATS\n");
    return 2;
  }
  std::string work = argv[1];
  std::vector<double> values, cmdValues;
  if (!ReadDoubles(argv[2], &values) || !ReadDoubles(argv[3], &cmdValues) || values.empty() ||
      cmdValues.empty()) {
    fprintf(stderr, "bench_propstamp: cannot read the value files\n");
    return 1;
  }
  int repeats = atoi(argv[4]);
  std::string minc1 = work + "/template1.mnc", minc2 = work + "/template2.mnc";
  if (!MakeMinc(minc1, false) || !MakeMinc(minc2, true)) {
    fprintf(stderr, "bench_propstamp: cannot make the MINC files\n");
    return 1;
  }
  std::string scratch = work + "/stamped.mnc";

  // ncatted's arguments: chunks of 5,000 values stay well below 128 KiB.
  std::vector<std::string> ncatted = {"ncatted", "-h"};
  const size_t chunk = 5000;
  for (size_t first = 0; first < values.size(); first += chunk) {
    size_t last = std::min(values.size(), first + chunk);
    ncatted.push_back("-a");
    ncatted.push_back(std::string(AttName) + ",global," + (first == 0 ? "o" : "a") + ",d," +
                      List(values, first, last));
  }
  ncatted.push_back("");
  std::string whole = List(values, 0, values.size());
  std::string shortList = List(cmdValues, 0, cmdValues.size());

  const Case cases[] = {
      // The program's start-up alone: no arguments, the usage text.
      {"propstamp.startup", &minc1, false, {PROPSTAMP_PROGRAM, "--help", ""}, 2},
      {"propstamp.minc1", &minc1, true, {"propstamp", "", "-", AttName, "double", whole}, 1},
      {"propstamp.minc2", &minc2, true, {"propstamp", "", "-", AttName, "double", whole}, 1},
      {"ncatted.minc1", &minc1, false, ncatted, ncatted.size() - 1},
      {"propstamp.cmd", &minc1, false,
       {PROPSTAMP_PROGRAM, "", "-", AttName, "double", shortList}, 1},
      {"ncatted.cmd", &minc1, false,
       {"ncatted", "-h", "-a", std::string(AttName) + ",global,o,d," + shortList, ""}, 4},
  };
  // A case that fails leaves an error record for the report, and the others
  // still run.
  for (const Case &c : cases) {
    bool isShort = strstr(c.key, ".cmd") != nullptr;
    size_t count = strstr(c.key, ".startup") ? 0 : isShort ? cmdValues.size() : values.size();
    Measure(c, scratch, isShort ? cmdValues : values, count, repeats);
  }
  remove(scratch.c_str());
  return 0;
}
