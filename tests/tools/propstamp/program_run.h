// Runs the built propstamp in a child process and captures what it prints.
#ifndef CURVETOOLS_PROGRAM_RUN_H
#define CURVETOOLS_PROGRAM_RUN_H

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

// Any program: command[0] is its name or path (looked up on PATH).
Outcome RunProgram(const std::vector<std::string> &command, const Options &options = {});

// The built propstamp with these arguments.
Outcome RunPropstamp(const std::vector<std::string> &arguments, const Options &options = {});

// Whether this process runs as root (permissions do not hold it back).
bool RunsAsRoot();

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string &text);

// The lines of standard error that are the program's own ("propstamp: ..."):
// the libraries print lines of their own, which the program does not control.
std::vector<std::string> OwnLines(const std::string &err);

}  // namespace programrun

#endif
