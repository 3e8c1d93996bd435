/*
 * Makes one tiny image file per call and reads it back for the tests to compare, all through
 * libminc and the netCDF version 2 calls. Each reader opens the path afresh, looks things up by
 * name and closes the file before returning, so its result shows what the file holds at that
 * moment. Something missing comes back as a default value, while a file that will not open is a
 * test failure as well.
 */
#include "tests/tools/propstamp/minc_files.h"

#include <gtest/gtest.h>
#include <minc.h>

namespace mincfiles {

const char *FormatName(Format format) { return format == Format::Minc1 ? "MINC 1" : "MINC 2"; }

void MakeMincFile(const std::string &path, Format format) {
  // ncopts is netCDF's global error switch: at 0 a failing call returns -1 instead of printing and
  // ending the test process.
  ncopts = 0;
  int file = micreate(path.c_str(), NC_CLOBBER | (format == Format::Minc1 ? MI2_CREATE_V1 : MI2_CREATE_V2));
  ASSERT_GE(file, 0) << "micreate " << path;
  int dimensions[2] = {ncdimdef(file, MIyspace, 2), ncdimdef(file, MIxspace, 3)};
  ASSERT_GE(dimensions[0], 0);
  ASSERT_GE(dimensions[1], 0);
  int image = micreate_std_variable(file, MIimage, NC_BYTE, 2, dimensions);
  ASSERT_GE(image, 0);
  ASSERT_GE(micreate_std_variable(file, MIxspace, NC_DOUBLE, 0, nullptr), 0);
  // Definitions come before this call and data after it, since a classic netCDF file takes no data
  // in define mode.
  ASSERT_GE(ncendef(file), 0);
  const unsigned char values[6] = {1, 2, 3, 4, 5, 6};
  long start[2] = {0, 0}, count[2] = {2, 3};
  ASSERT_GE(ncvarput(file, image, start, count, values), 0);
  ASSERT_GE(miclose(file), 0);
}

namespace {

// Opens for reading a file the test knows to be a plain MINC file.
int OpenForReading(const std::string &path) {
  ncopts = 0;
  int file = miopen(path.c_str(), NC_NOWRITE);
  EXPECT_GE(file, 0) << "miopen " << path;
  return file;
}

}  // namespace

Attribute ReadAttribute(const std::string &path, const std::string &var, const std::string &att) {
  Attribute attribute;
  int file = OpenForReading(path);
  if (file < 0) return attribute;
  int variable = var == "-" ? NC_GLOBAL : ncvarid(file, var.c_str());
  nc_type type = 0;
  int length = 0;
  // NC_GLOBAL is -1, the same value ncvarid returns for a missing variable. Without the test on
  // var, a missing variable would be read as the file as a whole.
  if ((var == "-" || variable >= 0) && ncattinq(file, variable, att.c_str(), &type, &length) >= 0) {
    attribute.type = type;
    if (type == NC_DOUBLE) {
      attribute.numbers.resize(length);
      EXPECT_GE(ncattget(file, variable, att.c_str(), attribute.numbers.data()), 0);
    } else if (type == NC_CHAR) {
      std::vector<char> text(length + 1, '\0');
      EXPECT_GE(ncattget(file, variable, att.c_str(), text.data()), 0);
      attribute.text.assign(text.data(), length);
      // One stored NUL is dropped: "abc" saved with length 4 reads back as "abc".
      if (!attribute.text.empty() && attribute.text.back() == '\0') attribute.text.pop_back();
    }
  }
  miclose(file);
  return attribute;
}

Variable ReadVariable(const std::string &path, const std::string &var) {
  Variable variable;
  int file = OpenForReading(path);
  if (file < 0) return variable;
  int id = ncvarid(file, var.c_str());
  if (id >= 0) {
    nc_type type = 0;
    int dimensions = 0, attributes = 0;
    int dimensionIds[MAX_VAR_DIMS];
    EXPECT_GE(ncvarinq(file, id, nullptr, &type, &dimensions, dimensionIds, &attributes), 0);
    variable.found = true;
    variable.type = type;
    variable.dimensions = dimensions;
    char vartype[256] = "";
    nc_type attType = 0;
    int length = 0;
    if (ncattinq(file, id, MIvartype, &attType, &length) >= 0) {
      miattgetstr(file, id, MIvartype, sizeof vartype, vartype);
    }
    variable.vartype = vartype;
  }
  miclose(file);
  return variable;
}

std::vector<int> ReadImage(const std::string &path) {
  std::vector<int> image;
  int file = OpenForReading(path);
  if (file < 0) return image;
  int id = ncvarid(file, MIimage);
  unsigned char values[6] = {0, 0, 0, 0, 0, 0};
  long start[2] = {0, 0}, count[2] = {2, 3};
  // A failed read leaves the vector empty, which can't equal the six expected values.
  if (id >= 0 && ncvarget(file, id, start, count, values) >= 0) image.assign(values, values + 6);
  miclose(file);
  return image;
}

}  // namespace mincfiles
