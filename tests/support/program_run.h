// Runs a program in a child process to its end and catches what it prints:
// the one way the tests run the programs they check (propstamp, voxelfit)
// and the tools that make or read their files (ncgen, mincextract, ...).
// The child reads nothing (standard input is /dev/null); its standard
// output and error are caught whole, in files of a temporary folder that
// goes when the run is over.  A run that cannot be started is a GoogleTest
// failure of the case.  Any thread may call; the runs of two threads do not
// meet.
#ifndef CURVETOOLS_TESTS_SUPPORT_PROGRAM_RUN_H
#define CURVETOOLS_TESTS_SUPPORT_PROGRAM_RUN_H

#include <string>
#include <vector>

namespace programrun {

struct Outcome {
  int status = -1;  // exit status as the shell sees it; 1000 + signal when killed
  std::string out;  // standard output
  std::string err;  // standard error
};

struct Options {
  std::string folder;          // working folder of the child ("" keeps the test's)
  bool withoutPrivileges = false;  // when the test runs as root, run as nobody
};

// command[0] is the program's name (looked up on PATH) or path, the rest
// its arguments, passed as they are (no shell).
Outcome RunProgram(const std::vector<std::string> &command, const Options &options = {});

// Whether this process runs as root (permissions do not hold it back).
bool RunsAsRoot();

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string &text);

}  // namespace programrun

#endif
