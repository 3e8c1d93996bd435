// Names the MINC 2 layer of libminc does not keep as plain attributes: the
// voxel type (signtype, which on the image changed the data), the fill and
// range values, the hierarchy, the root variable, and variables named like
// an absent dimension (which became a new dimension).  propstamp refuses
// them on MINC 2 files before it opens anything for writing: status 2, one
// line, the file byte for byte as it was.  Before, each of these exited 0
// and either changed the image, made a dimension, or wrote nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/propstamp/minc_files.h"
#include "tests/support/program_run.h"
#include "tests/tools/propstamp/test_folder.h"

namespace {

using mincfiles::Format;
using programrun::Outcome;
using testfolder::Bytes;
using testfolder::Folder;
using testfolder::RunPropstampIn;

struct StructureCase {
  const char *var, *att, *type, *data;
  bool makesDimension;  // refused as a new dimension, not as a structure attribute
};

std::string Structure(const char *att, const char *var) {
  return std::string("attribute \"") + att + "\" of \"" + var +
         "\" is part of the MINC 2 file's structure, not a plain attribute; not written";
}

std::string NewDimension(const char *var) {
  return std::string("variable \"") + var +
         "\" is not in this MINC 2 file, and a variable of that name would be a new dimension; not written";
}

TEST(PropstampStructureNames, RefusedOnMinc2) {
  const std::vector<StructureCase> table = {
      {"image", "signtype", "string", "signed__", false},
      {"image", "signtype", "string", "unsigned", false},
      {"image", "_FillValue", "double", "2.385", false},
      {"image", "image-min", "double", "-2.385", false},
      {"image", "image-max", "double", "2.385", false},
      {"image", "parent", "string", "rootvariable", false},
      {"image", "children", "string", "image-min", false},
      {"image", "dimorder", "string", "xspace,yspace", false},
      {"xspace", "length", "double", "7", false},
      {"patient", "signtype", "string", "signed__", false},
      {"rootvariable", "note", "string", "x", false},
      {"rootvariable", "children", "string", "image", false},
      {"time", "units", "string", "s", true},
      {"vector_dimension", "units", "string", "rgb", true},
      {"zspace", "step", "double", "2.385", true},
  };
  for (const StructureCase &c : table) {
    std::string label = std::string(c.var) + ":" + c.att;
    Folder folder;
    std::string file = folder.Path("f.mnc");
    ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, Format::Minc2));
    const std::string before = Bytes(file);
    Outcome run = RunPropstampIn(folder, {"f.mnc", c.var, c.att, c.type, c.data});
    EXPECT_EQ(run.status, 2) << label;
    EXPECT_EQ(run.out, "") << label;
    std::string line = c.makesDimension ? NewDimension(c.var) : Structure(c.att, c.var);
    EXPECT_EQ(run.err, "propstamp: f.mnc: " + line + "\n") << label;
    EXPECT_EQ(Bytes(file), before) << label;
    EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
    // What other programs read: the image as made, and no dimension added.
    EXPECT_EQ(mincfiles::ReadImage(file), (std::vector<int>{1, 2, 3, 4, 5, 6})) << label;
    if (c.makesDimension) {
      EXPECT_FALSE(mincfiles::ReadVariable(file, c.var).found) << label;
    }
  }
}

// The same names where they are plain: a dimension variable the file has,
// and every name on MINC 1, where netCDF stores them like any other.
TEST(PropstampStructureNames, PlainWhereTheFileKeepsThem) {
  const std::vector<std::pair<Format, StructureCase>> table = {
      {Format::Minc2, {"xspace", "units", "string", "mm", false}},
      {Format::Minc2, {"image", "signtypes", "string", "x", false}},
      {Format::Minc1, {"image", "signtype", "string", "unsigned", false}},
      {Format::Minc1, {"image", "parent", "string", "rootvariable", false}},
      {Format::Minc1, {"time", "units", "string", "s", false}},
  };
  for (const auto &[format, c] : table) {
    std::string label = std::string(mincfiles::FormatName(format)) + ": " + c.var + ":" + c.att;
    Folder folder;
    std::string file = folder.Path("f.mnc");
    ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
    Outcome run = RunPropstampIn(folder, {"f.mnc", c.var, c.att, c.type, c.data});
    EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
    EXPECT_EQ(mincfiles::ReadAttribute(file, c.var, c.att).text, c.data) << label;
    EXPECT_EQ(mincfiles::ReadImage(file), (std::vector<int>{1, 2, 3, 4, 5, 6})) << label;
  }
}

}  // namespace
