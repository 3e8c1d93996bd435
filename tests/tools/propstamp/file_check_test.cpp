// The length check on netCDF files that libminc never writes itself: record
// variables (one, or several sharing a record), zero to three records, in
// each classic layout.  A whole file passes; losing the last record's data
// is caught, with the length the header asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_check.h"
#include "program_run.h"
#include "test_folder.h"

namespace {

using testfolder::Bytes;
using testfolder::Folder;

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
        testfolder::WriteBytes(folder.Path("r.cdl"), Cdl(records, single));
        programrun::Outcome made = programrun::RunProgram(
            {PROPSTAMP_NCGEN, "-k", kind, "-o", folder.Path("r.nc"), folder.Path("r.cdl")});
        ASSERT_EQ(made.status, 0) << label << ": " << made.err;
        std::string bytes = Bytes(folder.Path("r.nc"));

        CutFile cut;
        EXPECT_EQ(CheckFileForWriting(folder.Path("r.nc").c_str(), &cut), FileFit) << label;
        // Four bytes less always reaches into data: the last value's
        // padding is at most three bytes.
        std::string shorter = bytes.substr(0, bytes.size() - 4);
        testfolder::WriteBytes(folder.Path("r.nc"), shorter);
        EXPECT_EQ(CheckFileForWriting(folder.Path("r.nc").c_str(), &cut), FileCut) << label;
        EXPECT_EQ(cut.length, shorter.size()) << label;
        EXPECT_GT(cut.needed, cut.length) << label;
        EXPECT_LE(cut.needed, bytes.size()) << label;
      }
    }
  }
}

}  // namespace
