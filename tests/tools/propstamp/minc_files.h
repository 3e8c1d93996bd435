// Small MINC files for the propstamp tests, made and read back through
// libminc: the same layer the program writes through, for MINC 1 (netCDF)
// and MINC 2 (HDF5) alike.  Failures are reported as test failures.
#ifndef CURVETOOLS_TESTS_TOOLS_PROPSTAMP_MINC_FILES_H
#define CURVETOOLS_TESTS_TOOLS_PROPSTAMP_MINC_FILES_H

#include <string>
#include <vector>

namespace mincfiles {

enum class Format { Minc1, Minc2 };
const char *FormatName(Format format);

// A 2-by-3 byte image (values 1 to 6) under the root variable, an xspace
// dimension variable, and nothing else of the program's concern.
void MakeMincFile(const std::string &path, Format format);

// What an attribute holds.  type is 0 when there is no such attribute (or
// no such variable); var "-" is the file as a whole.
struct Attribute {
  int type = 0;                 // NC_DOUBLE or NC_CHAR when found
  std::vector<double> numbers;  // for NC_DOUBLE
  std::string text;             // for NC_CHAR, without a final NUL
};
Attribute ReadAttribute(const std::string &path, const std::string &var, const std::string &att);

// A variable's type and number of dimensions; found false when absent.
struct Variable {
  bool found = false;
  int type = 0;
  int dimensions = -1;
  std::string vartype;  // the MINC "vartype" attribute, "" when absent
};
Variable ReadVariable(const std::string &path, const std::string &var);

// The image's six values.
std::vector<int> ReadImage(const std::string &path);

}  // namespace mincfiles

#endif
