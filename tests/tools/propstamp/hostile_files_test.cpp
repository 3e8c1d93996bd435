// Files that propstamp must refuse without touching them: cut short, with
// broken header bytes, empty, reached through a symbolic link, compressed
// under a name a shell would act on, or on a read-only file system.  Each
// run must fail and leave every entry of the folder byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/propstamp/minc_files.h"
#include "tests/support/program_run.h"
#include "tests/tools/propstamp/test_folder.h"

namespace {

namespace fs = std::filesystem;
using mincfiles::Format;
using programrun::Outcome;
using testfolder::Bytes;
using testfolder::Folder;
using testfolder::WriteBytes;

const char kPlainCdl[] = "netcdf plain { dimensions: d = 2 ; variables: int v(d) ; data: v = 1, 2 ; }\n";
const char kImageCdl[] = "netcdf image { dimensions: d = 2 ; variables: int image(d) ; data: image = 1, 2 ; }\n";
const int kAnyFailure = -1;  // any non-zero status will do
const std::vector<int> kImage = {1, 2, 3, 4, 5, 6};

// f.mnc made by libminc and then changed by `spoil`.
std::string SpoiltFile(const Folder &folder, Format format,
                       const std::function<void(std::string &)> &spoil) {
  std::string path = folder.Path("f.mnc");
  mincfiles::MakeMincFile(path, format);
  std::string bytes = Bytes(path);
  spoil(bytes);
  WriteBytes(path, bytes);
  return "f.mnc";
}

std::function<void(std::string &)> KeepFirst(size_t count) {
  return [count](std::string &bytes) { bytes.resize(count); };
}

std::function<void(std::string &)> DropLast(size_t count) {
  return [count](std::string &bytes) { bytes.resize(bytes.size() - count); };
}

std::function<void(std::string &)> FlipByte(size_t at) {
  return [at](std::string &bytes) { bytes[at] = (char)(bytes[at] ^ 0xff); };
}

// The last byte of the xspace dimension's length in a netCDF header (the
// name is padded to 8 bytes and the 4-byte length follows).  Its place
// depends on the text libminc puts in the header, so it is looked up.
std::function<void(std::string &)> FlipXspaceLength() {
  return [](std::string &bytes) {
    size_t name = bytes.find("xspace");
    ASSERT_NE(name, std::string::npos);
    bytes[name + 11] = (char)(bytes[name + 11] ^ 0xff);
  };
}

// f.mnc made in the folder by a format's own tool from the text in the
// file "input": ncgen for the netCDF layouts libminc never writes, h5import
// for a plain HDF5 file.
std::string ToolMadeFile(const Folder &folder, const std::vector<std::string> &command, const char *input) {
  WriteBytes(folder.Path("input"), input);
  programrun::Options options;
  options.folder = folder.path();
  Outcome made = programrun::RunProgram(command, options);
  EXPECT_EQ(made.status, 0) << command[0] << ": " << made.err;
  fs::remove(folder.Path("input"));
  return "f.mnc";
}

std::function<std::string(const Folder &, Format)> Ncgen(const char *kind, const char *cdl) {
  return [kind, cdl](const Folder &folder, Format) {
    return ToolMadeFile(folder, {PROPSTAMP_NCGEN, "-k", kind, "-o", "f.mnc", "input"}, cdl);
  };
}

struct HostileCase {
  const char *name;
  std::vector<Format> formats;
  std::function<std::string(const Folder &, Format)> prepare;  // the name to pass
  int status;
  const char *message;  // the program's own line; nullptr when any one line will do
};

TEST(PropstampHostileFiles, FailAndLeaveEveryFileAsItWas) {
  const std::vector<Format> minc1 = {Format::Minc1}, minc2 = {Format::Minc2};
  const std::vector<Format> both = {Format::Minc1, Format::Minc2};
  const char *cutHeader = "propstamp: f.mnc: the netCDF header is damaged or cut short; not written";
  const char *notMinc = "propstamp: f.mnc: not a MINC file (neither netCDF nor HDF5)";
  const char *unopenable = "propstamp: f.mnc: the MINC library cannot open it: damaged, or not a MINC file; not written";
  const char *notMincNetcdf = "propstamp: f.mnc: a netCDF file, but not MINC (no image variable); not written";
  const char *notMincHdf5 = "propstamp: f.mnc: an HDF5 file, but not MINC 2 (no MINC image); not written";
  auto spoilt = [](std::function<void(std::string &)> spoil) {
    return [spoil](const Folder &folder, Format format) { return SpoiltFile(folder, format, spoil); };
  };
  const std::vector<HostileCase> table = {
      {"empty file", minc1,
       [](const Folder &folder, Format) {
         WriteBytes(folder.Path("f.mnc"), "");
         return std::string("f.mnc");
       },
       255, notMinc},
      {"cut inside the signature", minc1, spoilt(KeepFirst(3)), 255, notMinc},
      {"netCDF cut after the signature", minc1, spoilt(KeepFirst(4)), 255, cutHeader},
      {"netCDF cut in the header", minc1, spoilt(KeepFirst(200)), 255, cutHeader},
      {"netCDF cut in the data", minc1, spoilt(DropLast(2)), 255, nullptr},
      {"netCDF missing its last byte", minc1, spoilt(DropLast(1)), 255, nullptr},
      {"netCDF signature flipped", minc1, spoilt(FlipByte(0)), 255, notMinc},
      {"netCDF version flipped", minc1, spoilt(FlipByte(3)), 255, notMinc},
      {"netCDF dimension tag flipped", minc1, spoilt(FlipByte(11)), 255, cutHeader},
      {"netCDF dimension grown past the end", minc1, spoilt(FlipXspaceLength()), 255, nullptr},
      {"HDF5 cut in the superblock", minc2, spoilt(KeepFirst(40)), 255, unopenable},
      {"HDF5 cut in the header", minc2, spoilt(KeepFirst(2000)), 255, unopenable},
      {"HDF5 cut in the data", minc2, spoilt(DropLast(16)), 255, unopenable},
      {"HDF5 signature flipped", minc2, spoilt(FlipByte(1)), 255, notMinc},
      {"HDF5 superblock flipped", minc2, spoilt(FlipByte(12)), kAnyFailure, unopenable},
      {"HDF5 root group header flipped", minc2, spoilt(FlipByte(52)), kAnyFailure, nullptr},
      // Files of the right libraries that are not MINC: refused, one line,
      // not written (plain netCDF was written with status 0; netCDF-4 and
      // HDF5 gave status 1 and dozens of library lines; CDF5 "Can't write
      // compressed file").
      {"netCDF classic without an image", minc1, Ncgen("classic", kPlainCdl), 255, notMincNetcdf},
      {"64-bit offset netCDF without an image", minc1, Ncgen("64-bit offset", kPlainCdl), 255, notMincNetcdf},
      {"CDF5 with an image variable", minc1, Ncgen("cdf5", kImageCdl), 255,
       "propstamp: f.mnc: is a 64-bit data netCDF file (CDF5), which the MINC library cannot write"},
      {"netCDF-4 with an image variable", minc2, Ncgen("netCDF-4", kImageCdl), 255, notMincHdf5},
      {"netCDF-4 classic model", minc2, Ncgen("netCDF-4 classic model", kPlainCdl), 255, notMincHdf5},
      {"plain HDF5", minc2,
       [](const Folder &folder, Format) {
         WriteBytes(folder.Path("h5.cfg"), "PATH /image\nINPUT-CLASS TEXTIN\nRANK 1\nDIMENSION-SIZES 4\n");
         std::string name = ToolMadeFile(folder, {"h5import", "input", "-c", "h5.cfg", "-o", "f.mnc"}, "1 2 3 4\n");
         fs::remove(folder.Path("h5.cfg"));
         return name;
       },
       255, notMincHdf5},
      {"symbolic link to a MINC file", both,
       [](const Folder &folder, Format format) {
         mincfiles::MakeMincFile(folder.Path("f.mnc"), format);
         fs::create_symlink("f.mnc", folder.Path("link.mnc"));
         return std::string("link.mnc");
       },
       255, "propstamp: link.mnc: is a symbolic link; name the file itself"},
      {"symbolic link to nothing", minc1,
       [](const Folder &folder, Format) {
         fs::create_symlink("none.mnc", folder.Path("link.mnc"));
         return std::string("link.mnc");
       },
       255, "propstamp: link.mnc: is a symbolic link; name the file itself"},
      {"compressed, named with shell metacharacters", both,
       [](const Folder &folder, Format format) {
         mincfiles::MakeMincFile(folder.Path("plain"), format);
         std::string name = "s;touch MARK;$(touch MARK2)`touch MARK3`.mnc.gz";
         WriteBytes(folder.Path(name), testfolder::Gzipped(folder.Path("plain")));
         fs::remove(folder.Path("plain"));
         return name;
       },
       255, "propstamp: s;touch MARK;$(touch MARK2)`touch MARK3`.mnc.gz: is compressed; uncompress it first"},
  };
  for (const HostileCase &c : table) {
    for (Format format : c.formats) {
      std::string label = std::string(mincfiles::FormatName(format)) + ": " + c.name;
      Folder folder;
      std::string name = c.prepare(folder, format);
      std::map<std::string, std::string> before = testfolder::Contents(folder);
      Outcome run = testfolder::RunPropstampIn(folder, {name, "patient", "weight", "double", "71.5"});
      if (c.status == kAnyFailure) {
        EXPECT_NE(run.status, 0) << label;
      } else {
        EXPECT_EQ(run.status, c.status) << label << "\n" << run.err;
      }
      EXPECT_EQ(run.out, "") << label;
      // Exactly one line, the program's own: the libraries are kept quiet.
      std::vector<std::string> lines = programrun::Lines(run.err);
      EXPECT_EQ(lines.size(), 1u) << label << "\n" << run.err;
      EXPECT_EQ(testfolder::OwnLines(run.err).size(), 1u) << label << "\n" << run.err;
      if (c.message != nullptr) {
        EXPECT_EQ(run.err, std::string(c.message) + "\n") << label;
      }
      EXPECT_TRUE(testfolder::Contents(folder) == before) << label;
    }
  }
}

TEST(PropstampHostileFiles, CutDataIsMeasured) {
  Folder folder;
  std::string whole = folder.Path("whole.mnc");
  mincfiles::MakeMincFile(whole, Format::Minc1);
  size_t length = Bytes(whole).size();
  SpoiltFile(folder, Format::Minc1, DropLast(5));
  Outcome run = testfolder::RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "x"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(testfolder::OwnLines(run.err),
            std::vector<std::string>{"propstamp: f.mnc: the file is shorter than its header says (" +
                                     std::to_string(length - 5) + " of " + std::to_string(length) +
                                     " bytes); not written"});
}

// Root may write any file, so the read-only case for root is a read-only
// bind mount of the folder in a mount namespace of the run's own.
TEST(PropstampHostileFiles, FileOnReadOnlyFileSystem) {
  for (Format format : {Format::Minc1, Format::Minc2}) {
    std::string label = mincfiles::FormatName(format);
    Folder folder;
    mincfiles::MakeMincFile(folder.Path("f.mnc"), format);
    std::string before = Bytes(folder.Path("f.mnc"));
    Outcome run;
    if (programrun::RunsAsRoot()) {
      // Containers and chroots may refuse a mount namespace of one's own.
      Outcome probe = programrun::RunProgram({"unshare", "--mount", "true"});
      if (probe.status != 0) GTEST_SKIP() << "no mount namespace here: " << probe.err;
      run = programrun::RunProgram(
          {"unshare", "--mount", "sh", "-c",
           "mount --bind -o ro \"$1\" \"$1\" || exit 77; cd \"$1\" && exec \"$2\" f.mnc patient weight double 71.5",
           "sh", folder.path(), PROPSTAMP_PROGRAM});
      if (run.status == 77) GTEST_SKIP() << "no read-only bind mount here: " << run.err;
    } else {
      fs::permissions(folder.Path("f.mnc"), fs::perms::owner_write | fs::perms::group_write |
                                                fs::perms::others_write, fs::perm_options::remove);
      fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
      run = testfolder::RunPropstampIn(folder, {"f.mnc", "patient", "weight", "double", "71.5"});
      fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(run.status, 255) << label << "\n" << run.err;
    EXPECT_EQ(Bytes(folder.Path("f.mnc")), before) << label;
    EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
  }
}

// The check reads the header in pieces: one longer than the first piece
// must still be read to its end, and the file written.
TEST(PropstampHostileFiles, LongHeaderIsReadWhole) {
  for (Format format : {Format::Minc1, Format::Minc2}) {
    std::string label = mincfiles::FormatName(format);
    Folder folder;
    mincfiles::MakeMincFile(folder.Path("f.mnc"), format);
    std::string history(100000, 'h');
    EXPECT_EQ(testfolder::RunPropstampIn(folder, {"f.mnc", "-", "history", "string", history}).status, 0)
        << label;
    Outcome run = testfolder::RunPropstampIn(folder, {"f.mnc", "patient", "weight", "double", "71.5"});
    EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
    EXPECT_EQ(mincfiles::ReadAttribute(folder.Path("f.mnc"), "-", "history").text, history) << label;
    EXPECT_EQ(mincfiles::ReadAttribute(folder.Path("f.mnc"), "patient", "weight").numbers,
              std::vector<double>{71.5})
        << label;
    EXPECT_EQ(mincfiles::ReadImage(folder.Path("f.mnc")), kImage) << label;
  }
}

}  // namespace
