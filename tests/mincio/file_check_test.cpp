// The file check.  The length check on netCDF files that libminc never
// writes itself: record variables (one, or several sharing a record), zero
// to three records, in each classic layout.  A whole file passes; losing
// the last record's data is caught, with the length the header asks for.
// And the verdicts on what is not a writable MINC file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mincio/file_check.h"
#include "mincio/netcdf_extent.h"
#include "tests/support/program_run.h"
#include "tests/mincio/scratch.h"

using namespace curvetools;

namespace {

using scratch::Bytes;
using scratch::Folder;

// A file with record variables a, b, d (padded in the record, the last
// unpadded at the end of the file) and the fixed variable c.
std::string Cdl(int records, bool single) {
  std::string cdl = "netcdf r { dimensions: time = UNLIMITED ; x = 3 ; variables: ";
  cdl += single ? "short b(time) ; " : "byte a(time, x) ; short b(time) ; byte d(time) ; ";
  cdl += "double c(x) ; data: c = 1, 2, 3 ; ";
  if (records > 0) {
    std::string a, b, d;
    for (int r = 0; r < records; r++) {
      const char *comma = r ? ", " : "";
      a += std::string(comma) + "1, 1, 1";
      b += std::string(comma) + "2";
      d += std::string(comma) + "3";
    }
    if (!single) cdl += "a = " + a + " ; d = " + d + " ; ";
    cdl += "b = " + b + " ; ";
  }
  return cdl + "}";
}

TEST(FileCheck, RecordVariables) {
  for (const char *kind : {"1", "2", "5"}) {
    for (bool single : {false, true}) {
      for (int records : {0, 1, 3}) {
        std::string label = std::string("CDF") + kind + (single ? " one" : " three") +
                            " record variables, " + std::to_string(records) + " records";
        Folder folder;
        scratch::WriteBytes(folder.Path("r.cdl"), Cdl(records, single));
        programrun::Outcome made =
            programrun::RunProgram({MINCIO_NCGEN, "-k", kind, "-o", folder.Path("r.nc"), folder.Path("r.cdl")});
        ASSERT_EQ(made.status, 0) << label << ": " << made.err;
        std::string bytes = Bytes(folder.Path("r.nc"));
        // Four bytes less always reaches into data: the last value's
        // padding is at most three bytes.
        std::string shorter = bytes.substr(0, bytes.size() - 4);

        // The walk itself, on every layout.
        uint64_t extent = 0;
        ASSERT_EQ(NetcdfExtent((const unsigned char *)bytes.data(), bytes.size(), &extent), MincOk) << label;
        EXPECT_GT(extent, shorter.size()) << label;
        EXPECT_LE(extent, bytes.size()) << label;

        // The check: libminc cannot write CDF5, so it never gets that far.
        CutFile cut;
        MincStatus whole = *kind == '5' ? MincNetcdf64Data : MincOk;
        EXPECT_EQ(CheckFileForWriting(folder.Path("r.nc").c_str(), &cut), whole) << label;
        scratch::WriteBytes(folder.Path("r.nc"), shorter);
        if (*kind == '5') continue;
        EXPECT_EQ(CheckFileForWriting(folder.Path("r.nc").c_str(), &cut), MincCut) << label;
        EXPECT_EQ(cut.length, shorter.size()) << label;
        EXPECT_EQ(cut.needed, extent) << label;
      }
    }
  }
}

TEST(FileCheck, WhatIsNotAWritableMincFile) {
  const std::string hdf5 = std::string("\x89HDF\r\n\x1a\n", 8) + std::string(600, '\0');
  const std::vector<std::pair<std::string, MincStatus>> table = {
      {"", MincNotMinc},
      {"CD", MincNotMinc},
      {"weight 71.5\n", MincNotMinc},
      {std::string("CDF\x03", 4) + std::string(40, '\0'), MincNotMinc},
      {std::string("\x1f\x8b\x08\0\0\0\0\0", 8), MincCompressed},
      {"BZh91AY&SY", MincCompressed},
      {std::string("\xfd" "7zXZ\0\0", 7), MincCompressed},
      {std::string("\x28\xb5\x2f\xfd\0\0", 6), MincCompressed},
      {std::string(512, 'u') + hdf5, MincOk},  // HDF5 after a user block
  };
  for (const auto &[bytes, verdict] : table) {
    Folder folder;
    scratch::WriteBytes(folder.Path("f"), bytes);
    CutFile cut;
    EXPECT_EQ(CheckFileForWriting(folder.Path("f").c_str(), &cut), verdict) << bytes.size() << " bytes";
  }
  Folder folder;
  CutFile cut;
  EXPECT_EQ(CheckFileForWriting(folder.Path("none").c_str(), &cut), MincUnreadable);
  EXPECT_EQ(CheckFileForWriting(folder.path().c_str(), &cut), MincNotRegular);
  std::filesystem::create_symlink("none", folder.Path("link"));
  EXPECT_EQ(CheckFileForWriting(folder.Path("link").c_str(), &cut), MincIsLink);

  // On a descriptor: the kind of file found.
  scratch::WriteBytes(folder.Path("h5"), hdf5);
  int fd = open(folder.Path("h5").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileKind kind = KindUnknown;
  EXPECT_EQ(CheckOpenFile(fd, &cut, &kind), MincOk);
  EXPECT_EQ(kind, KindHdf5);
  close(fd);
}

}  // namespace
