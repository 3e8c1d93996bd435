// A fresh folder per test case, and the bytes of the files in it: the
// propstamp tests compare files byte for byte before and after a run of
// the built propstamp, which this runs too.
#ifndef CURVETOOLS_TESTS_TOOLS_PROPSTAMP_TEST_FOLDER_H
#define CURVETOOLS_TESTS_TOOLS_PROPSTAMP_TEST_FOLDER_H

#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace testfolder {

// Open to every user (some cases run the program as nobody when the tests
// run as root).
class Folder : public tempfolder::Folder {
 public:
  Folder() : tempfolder::Folder("propstamp_test", tempfolder::Access::Everyone) {}
};

using tempfolder::Bytes;
using tempfolder::WriteBytes;

// Each entry of the folder with its bytes ("<folder>" for a folder, "->"
// and the target for a symbolic link), so that nothing written anywhere in
// the folder goes unseen.
std::map<std::string, std::string> Contents(const Folder &folder);

// The built propstamp with these arguments.
programrun::Outcome RunPropstamp(const std::vector<std::string> &arguments,
                                 const programrun::Options &options = {});

// The built propstamp run in the folder, so that file names in its messages
// are the plain names the case passed.
programrun::Outcome RunPropstampIn(const Folder &folder, const std::vector<std::string> &arguments);

// The lines of standard error that are the program's own ("propstamp: ..."):
// the libraries print lines of their own, which the program does not control.
std::vector<std::string> OwnLines(const std::string &err);

// A gzip-compressed copy of a file, as users keep MINC files.
std::string Gzipped(const std::string &path);

}  // namespace testfolder

#endif
