// Small MINC files for the tests of the MINC host functions, made through
// the MINC library (not the function under test) in a temporary folder
// that goes with the Folder.
#ifndef CURVETOOLS_TESTS_SUPPORT_MINC_TEST_FILES_H
#define CURVETOOLS_TESTS_SUPPORT_MINC_TEST_FILES_H

#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <string>
#include <vector>

#include "mincio/minc_info.h"
#include "mincio/minc_volume_read.h"
#include "mincio/minc_volume_write.h"
#include "tests/support/temp_folder.h"

using namespace curvetools;

namespace minctest {

class Folder : public tempfolder::Folder {
 public:
  Folder() : tempfolder::Folder("minc_module") {}
};

using tempfolder::Bytes;

// Non-round values, exact in a float when floatExact.
inline std::vector<double> TestValues(int64_t count, bool floatExact = false) {
  std::vector<double> values(count);
  for (int64_t i = 0; i < count; i++) {
    double v = 2.385 * std::sin(0.37 * (double)i) + 0.001 * (double)i;
    values[i] = floatExact ? (double)(float)v : v;
  }
  return values;
}

// x 4 (tilted), y 3, z 2, time 5 with frames of growing length; 3 or 4
// dimensions.
struct Geometry {
  MincDimension dimensions[4] = {};
  double starts[5] = {0, 10, 25, 45.5, 80};
  double lengths[5] = {10, 15, 20.5, 34.5, 60};
  Geometry() {
    const char *names[4] = {"xspace", "yspace", "zspace", "time"};
    const int64_t sizes[4] = {4, 3, 2, 5};
    const double first[4] = {-12.5, 7.25, 3, 0};
    const double step[4] = {1.5, -2, 4.5, 1};
    for (int d = 0; d < 4; d++) {
      snprintf(dimensions[d].name, sizeof dimensions[d].name, "%s", names[d]);
      dimensions[d].size = sizes[d];
      dimensions[d].start = first[d];
      dimensions[d].step = step[d];
      if (d < 3) {
        dimensions[d].hasCosines = true;
        dimensions[d].cosines[d] = 1;
      }
    }
    dimensions[0].cosines[0] = 0.6;
    dimensions[0].cosines[1] = 0.8;
  }
};

inline MincWriteLayout Layout(const Geometry &g, int32_t format, int32_t type, int32_t dimensions = 4) {
  MincWriteLayout layout = {};
  layout.format = format;
  layout.storedType = type;
  layout.dimensionCount = dimensions;
  layout.dimensions = g.dimensions;
  layout.frameStarts = g.starts;
  layout.frameLengths = g.lengths;
  layout.history = "Mon Dec 21 09:00:00 2026>>> made by a test\n";
  return layout;
}

inline void WriteWhole(const std::string &path, const MincWriteLayout &layout, const std::vector<double> &values) {
  MincWriter *writer = nullptr;
  MincMessage message = {};
  ASSERT_EQ(MincCreateWriter(path.c_str(), &layout, &writer, &message), MincOk) << message.text;
  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  for (int32_t d = 0; d < layout.dimensionCount; d++) count[d] = layout.dimensions[d].size;
  ASSERT_EQ(MincWriteBlock(writer, start, count, values.data(), &message), MincOk) << message.text;
  ASSERT_EQ(MincFinishWriter(writer, &message), MincOk) << message.text;
}

inline void WriteFile(const std::string &path, const std::vector<double> &values,
                      int32_t dimensions = 4, int32_t type = MincStoreDouble,
                      int32_t format = MincFormat2) {
  Geometry g;
  WriteWhole(path, Layout(g, format, type, dimensions), values);
}

// TestValues(120) at path in the test geometry with time step timeStep,
// the frame starts and lengths written only where asked for: the files
// whose frame times a reader must work out or leave empty.
inline void WriteFrameTimes(const std::string &path, int32_t format, double timeStep, bool starts,
                            bool lengths) {
  Geometry g;
  g.dimensions[3].step = timeStep;
  MincWriteLayout layout = Layout(g, format, MincStoreDouble);
  if (!starts) layout.frameStarts = nullptr;
  if (!lengths) layout.frameLengths = nullptr;
  WriteWhole(path, layout, TestValues(120));
}

// The header of the file at path, freed with the object; an unreadable
// file is a test failure and leaves the header empty.  Starts() and
// Lengths() give the frame times of an image of the test geometry's five
// frames, empty where the header holds none.
struct FileHeader {
  MincHeader header = {};
  explicit FileHeader(const std::string &path) {
    MincMessage message = {};
    EXPECT_EQ(MincReadHeader(path.c_str(), &header, &message), MincOk) << message.text;
  }
  ~FileHeader() { MincFreeHeader(&header); }
  FileHeader(const FileHeader &) = delete;
  FileHeader &operator=(const FileHeader &) = delete;
  std::vector<double> Starts() const {
    return header.frameStarts ? std::vector<double>(header.frameStarts, header.frameStarts + 5)
                              : std::vector<double>{};
  }
  std::vector<double> Lengths() const {
    return header.frameLengths ? std::vector<double>(header.frameLengths, header.frameLengths + 5)
                               : std::vector<double>{};
  }
};

// The whole image in real values, and a copy of its header without the
// parts the reader owns.
inline std::vector<double> ReadFile(const std::string &path, MincHeader *copy = nullptr) {
  MincReader *reader = nullptr;
  MincMessage message = {};
  EXPECT_EQ(MincOpenReader(path.c_str(), &reader, &message), MincOk) << message.text;
  if (reader == nullptr) return {};
  const MincHeader *header = MincReaderHeader(reader);
  std::vector<double> values(MincVoxelCount(header));
  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  for (int32_t d = 0; d < header->dimensionCount; d++) count[d] = header->dimensions[d].size;
  EXPECT_EQ(MincReadBlock(reader, start, count, values.data(), &message), MincOk) << message.text;
  if (copy != nullptr) {
    *copy = *header;
    copy->variables = nullptr;  // not copied; the reader frees them
    copy->variableCount = 0;
    copy->frameStarts = copy->frameLengths = nullptr;
    copy->history = nullptr;
  }
  MincCloseReader(reader);
  return values;
}

}  // namespace minctest

#endif
