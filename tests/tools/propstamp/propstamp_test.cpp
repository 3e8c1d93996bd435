// propstamp end to end, on MINC 1 and MINC 2 files made for each case: the
// attribute read back through libminc, the exit status, what is printed,
// files left byte for byte as they were by every rejected call, and file
// names that a shell would act on.
#include <gtest/gtest.h>
#include <minc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/propstamp/minc_files.h"
#include "tests/support/program_run.h"
#include "tests/tools/propstamp/test_folder.h"

namespace {

namespace fs = std::filesystem;
using mincfiles::Format;
using programrun::Lines;
using programrun::Outcome;
using testfolder::Bytes;
using testfolder::Contents;
using testfolder::Folder;
using testfolder::Gzipped;
using testfolder::RunPropstamp;
using testfolder::RunPropstampIn;
using testfolder::WriteBytes;

// Compared whole, blank lines included, with standard output after --help and with standard error
// after a wrong argument count. A change to the program's usage text must be made here too.
const char kUsage[] =
    "\nUsage: \npropstamp [--in-place] [--wait=SECONDS] <file name> <var name> <att name> <att type> <data>\n"
    "propstamp --help | --version\n\n";
const std::vector<Format> kFormats = {Format::Minc1, Format::Minc2};
const std::vector<int> kImage = {1, 2, 3, 4, 5, 6};

// One successful call and what must be read back. A null text means that numbers are expected; an
// empty text is itself an expected value, so the two must not be confused.
struct WriteCase {
  const char *name;
  const char *var, *att, *type, *data;
  std::vector<double> numbers;  // expected for "double"
  const char *text;             // expected for "string"
};

// Runs every row on a new file in both formats, so no row sees an attribute or variable left by
// another. The new attribute is read back first, then any variable the call had to create, and
// last the parts that must not have changed.
TEST(Propstamp, WritesTheAttribute) {
  // The data column is what a user would type: "1.5,2,3e2" must be stored as the three doubles
  // 1.5, 2 and 300. Blanks before a number or before a comma are accepted, so "2.385 ,-7" gives
  // 2.385 and -7.
  const std::vector<WriteCase> table = {
      {"doubles on an existing variable", "image", "fitparams", "double", "1.5,2,3e2", {1.5, 2, 300}, nullptr},
      {"a blank before each number", "image", "offsets", "double", " 1, 2", {1, 2}, nullptr},
      {"a blank before a comma", "image", "offsets", "double", "2.385 ,-7", {2.385, -7}, nullptr},
      {"text with spaces", "image", "note", "string", "hello world", {}, "hello world"},
      {"empty text", "image", "note", "string", "", {}, ""},
      {"text on the file as a whole", "-", "history", "string", "fitted", {}, "fitted"},
      {"doubles on the file as a whole", "-", "weights", "double", "0.25,2.385", {0.25, 2.385}, nullptr},
      {"new standard group variable", "patient", "weight", "double", "71.5", {71.5}, nullptr},
      {"new variable of another name", "fitinfo", "rate", "double", "2.385", {2.385}, nullptr},
      {"text on a new variable", "fitinfo", "method", "string", "simplex", {}, "simplex"},
  };
  for (Format format : kFormats) {
    for (const WriteCase &c : table) {
      std::string label = std::string(mincfiles::FormatName(format)) + ": " + c.name;
      Folder folder;
      std::string file = folder.Path("f.mnc");
      ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
      // Must be read before the run: afterwards the variable is there whether it was old or newly
      // created.
      bool existed = mincfiles::ReadVariable(file, c.var).found;
      Outcome run = RunPropstampIn(folder, {"f.mnc", c.var, c.att, c.type, c.data});
      EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
      EXPECT_EQ(run.out, "") << label;
      // Only the program's own lines must be absent; lines printed by the libraries do not fail a
      // successful call.
      EXPECT_EQ(testfolder::OwnLines(run.err), std::vector<std::string>()) << label;

      mincfiles::Attribute attribute = mincfiles::ReadAttribute(file, c.var, c.att);
      if (c.text == nullptr) {
        EXPECT_EQ(attribute.type, NC_DOUBLE) << label;
        EXPECT_EQ(attribute.numbers, c.numbers) << label;
      } else {
        EXPECT_EQ(attribute.type, NC_CHAR) << label;
        EXPECT_EQ(attribute.text, c.text) << label;
      }
      // "-" stands for the file and is no variable, and image was there from the start, so this
      // covers just patient and fitinfo. A variable created to carry an attribute is a single int
      // without dimensions.
      if (std::string(c.var) != "-" && !existed) {
        mincfiles::Variable variable = mincfiles::ReadVariable(file, c.var);
        ASSERT_TRUE(variable.found) << label;
        EXPECT_EQ(variable.type, NC_INT) << label;
        EXPECT_EQ(variable.dimensions, 0) << label;
        bool standard = std::string(c.var) == "patient";
        // patient is a standard MINC name and gets the group vartype; fitinfo is not, and must
        // have no vartype, which ReadVariable gives as an empty string.
        EXPECT_EQ(variable.vartype, standard ? MI_GROUP : "") << label;
      }
      // The rest of the file is as it was.
      EXPECT_EQ(mincfiles::ReadImage(file), kImage) << label;
      EXPECT_EQ(mincfiles::ReadVariable(file, MIimage).vartype, MI_GROUP) << label;
      // Any temporary or backup file left in the folder would show up as a second name.
      EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
    }
  }
}

// Covers replacement by a smaller and by a larger value: three numbers give way to one, and 5
// characters to 13. Reading back exactly the second value shows that nothing of the first was kept
// or appended to.
TEST(Propstamp, ReplacesAnAttributeOfTheSameName) {
  for (Format format : kFormats) {
    std::string label = mincfiles::FormatName(format);
    Folder folder;
    std::string file = folder.Path("f.mnc");
    ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
    EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "patient", "weight", "double", "1,2,3"}).status, 0) << label;
    EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "patient", "weight", "double", "71.5"}).status, 0) << label;
    EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "short"}).status, 0) << label;
    EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "a longer text"}).status, 0) << label;
    EXPECT_EQ(mincfiles::ReadAttribute(file, "patient", "weight").numbers, std::vector<double>{71.5}) << label;
    EXPECT_EQ(mincfiles::ReadAttribute(file, "-", "history").text, "a longer text") << label;
    EXPECT_EQ(mincfiles::ReadImage(file), kImage) << label;
  }
}

// A wrong count is a failed call: the usage goes to standard error, so
// that a script reading the output sees nothing, and the status says so.
TEST(Propstamp, WrongNumberOfArgumentsPrintsTheUsage) {
  // The program takes five arguments, so four and six are the nearest wrong counts on either side.
  // Their leading values are valid ones, which leaves the count as the only reason to refuse.
  const std::vector<std::pair<const char *, std::vector<std::string>>> table = {
      {"no arguments", {}},
      {"four arguments", {"f.mnc", "patient", "weight", "double"}},
      {"six arguments", {"f.mnc", "patient", "weight", "double", "71.5", "72"}},
  };
  for (const auto &[name, arguments] : table) {
    Folder folder;
    std::string file = folder.Path("f.mnc");
    ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, Format::Minc1));
    std::string before = Bytes(file);
    Outcome run = RunPropstampIn(folder, arguments);
    // Status 2 marks a mistake in the command line, as it does for a bad type, bad data or a bad
    // option in the tests below.
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err, kUsage) << name;
    EXPECT_EQ(Bytes(file), before) << name;
  }
}

// --help and --version are answers, not failures: status 0, on standard
// output.  The version is the project's one version, from VERSION.
TEST(Propstamp, HelpAndVersion) {
  Outcome help = RunPropstamp({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kUsage);
  EXPECT_EQ(help.err, "");
  // The expected version is read from the file when the test runs, so a new version number needs
  // no change here. Only the first line counts.
  std::vector<std::string> version = Lines(Bytes(PROPSTAMP_VERSION_FILE));
  // A fatal check, because version[0] below would be out of bounds for an empty file.
  ASSERT_FALSE(version.empty());
  Outcome shown = RunPropstamp({"--version"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "propstamp " + version[0] + "\n");
  EXPECT_EQ(shown.err, "");
}

// Control characters in any name the message repeats are shown escaped, so
// that every failure stays one line.
TEST(Propstamp, ControlCharactersStayOnOneLine) {
  // The three calls fail at different stages, each with its own status: 1 when the attribute can't
  // be written to an opened file, 255 when the file is refused, and 2 when an option is wrong.
  // Escapes are a backslash and three octal digits: newline is 10, shown as \012, tab is 9, shown
  // as \011, and escape is 27, shown as \033.
  Folder folder;
  ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(folder.Path("f.mnc"), Format::Minc1));
  Outcome attribute = RunPropstampIn(folder, {"f.mnc", "-", "bad\nname", "string", "x"});
  EXPECT_EQ(attribute.status, 1);
  EXPECT_EQ(attribute.err, "propstamp: f.mnc: cannot write attribute \"bad\\012name\"\n");
  Outcome file = RunPropstampIn(folder, {"f\n\t.mnc", "-", "history", "string", "x"});
  EXPECT_EQ(file.status, 255);
  EXPECT_EQ(file.err, "propstamp: f\\012\\011.mnc: no such file\n");
  // The hex escape ends at the bracket, which is no hex digit, so the value is the escape
  // character followed by "[2J".
  Outcome option = RunPropstampIn(folder, {"--wait=\x1b[2J", "f.mnc", "-", "history", "string", "x"});
  EXPECT_EQ(option.status, 2);
  ASSERT_FALSE(Lines(option.err).empty());
  // Only the first line is compared here, so this test sets no rule for what may follow it.
  EXPECT_EQ(Lines(option.err)[0], "propstamp: --wait takes whole seconds from 0 to 86400, not \"\\033[2J\"");
}

// A call refused for its type or data. The attribute name is the same in every row and is given in
// the test body.
struct RejectedCase {
  const char *name;
  const char *var, *type, *data;
  const char *out;  // the whole of standard output
  const char *err;  // the whole of standard error
};

// Bad types and bad data must be found before anything is written. Many rows name the variable
// "fresh", which the file lacks, so creating the variable first and then checking the data would
// change the bytes and fail the test.
TEST(Propstamp, RejectedCallsLeaveTheFileUnchanged) {
  // Items are split at commas and counted from 1, and an empty item still counts: "1,,3" fails at
  // item 2, and "1,2," at item 3, the empty text after the last comma. A semicolon does not split,
  // so "1;2" is reported whole as item 1. 1e999 is a well-formed number but beyond the largest
  // double, hence the separate message.
  const std::vector<RejectedCase> table = {
      {"type Double", "fresh", "Double", "1", "",
       "propstamp: the attribute type must be double or string, not \"Double\"\n"},
      {"type text", "patient", "text", "hello", "",
       "propstamp: the attribute type must be double or string, not \"text\"\n"},
      {"empty type", "-", "", "1", "", "propstamp: the attribute type must be double or string, not \"\"\n"},
      {"type with a line break", "-", "dou\nble", "1", "",
       "propstamp: the attribute type must be double or string, not \"dou\\012ble\"\n"},
      {"empty data", "fresh", "double", "", "",
       "propstamp: item 1 of the data is not a number: \"\"\n"},
      {"empty item", "fresh", "double", "1,,3", "",
       "propstamp: item 2 of the data is not a number: \"\"\n"},
      {"trailing comma", "patient", "double", "1,2,", "",
       "propstamp: item 3 of the data is not a number: \"\"\n"},
      {"semicolon", "fresh", "double", "1;2", "",
       "propstamp: item 1 of the data is not a number: \"1;2\"\n"},
      {"letter after a number", "-", "double", "2,1x", "",
       "propstamp: item 2 of the data is not a number: \"1x\"\n"},
      {"letter first", "fresh", "double", "abc", "",
       "propstamp: item 1 of the data is not a number: \"abc\"\n"},
      {"line break inside an item", "fresh", "double", "1\n2", "",
       "propstamp: item 1 of the data is not a number: \"1\\0122\"\n"},
      {"too large for a double", "fresh", "double", "1,1e999", "",
       "propstamp: item 2 of the data is out of range: \"1e999\"\n"},
  };
  for (Format format : kFormats) {
    for (const RejectedCase &c : table) {
      std::string label = std::string(mincfiles::FormatName(format)) + ": " + c.name;
      Folder folder;
      std::string file = folder.Path("f.mnc");
      ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
      std::string before = Bytes(file);
      Outcome run = RunPropstampIn(folder, {"f.mnc", c.var, "att", c.type, c.data});
      EXPECT_EQ(run.status, 2) << label;
      EXPECT_EQ(run.out, c.out) << label;
      // The whole of standard error is compared, so a library line beside the program's message
      // would fail the row.
      EXPECT_EQ(run.err, c.err) << label;
      EXPECT_EQ(Bytes(file), before) << label;
      EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
    }
  }
}

// A call whose arguments pass the checks but which fails while the file is being changed. The
// message has no final newline, because it is compared with a split line.
struct FailureCase {
  const char *name;
  const char *var, *att, *type, *data;
  const char *message;
};

// The file has been opened for writing by the time these calls fail, so the test does not ask for
// identical bytes as the rejected calls do. It asks for status 1, one line from the program and an
// image that can still be read.
TEST(Propstamp, FailuresAfterOpeningAreReported) {
  const std::vector<FailureCase> table = {
      {"variable that cannot be created", "a/b", "att", "string", "x",
       "propstamp: f.mnc: cannot find or create variable \"a/b\""},
      {"empty attribute name, text", "-", "", "string", "x",
       "propstamp: f.mnc: cannot write attribute \"\""},
      {"empty attribute name, doubles", "image", "", "double", "1.5", 
       "propstamp: f.mnc: cannot write attribute \"\""},
  };
  for (Format format : kFormats) {
    for (const FailureCase &c : table) {
      std::string label = std::string(mincfiles::FormatName(format)) + ": " + c.name;
      Folder folder;
      std::string file = folder.Path("f.mnc");
      ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
      Outcome run = RunPropstampIn(folder, {"f.mnc", c.var, c.att, c.type, c.data});
      EXPECT_EQ(run.status, 1) << label;
      EXPECT_EQ(run.out, "") << label;
      // OwnLines leaves out what the libraries print about the same failure; the full text is
      // added to the failure output for diagnosis.
      EXPECT_EQ(testfolder::OwnLines(run.err), std::vector<std::string>{c.message}) << label << "\n" << run.err;
      // Still a MINC file with its image.
      EXPECT_EQ(mincfiles::ReadImage(file), kImage) << label;
    }
  }
}

// Lays out a case's folder; returns the file name to pass.
using Prepare = std::string (*)(const Folder &folder, Format format);

struct UnopenableCase {
  const char *name;
  bool eachFormat;  // the file is a MINC file, made in both formats
  // A plain function pointer, so the lambdas in the table can't capture anything; all they need
  // comes in through the folder and the format.
  Prepare prepare;
  bool readOnly;    // run as nobody when the tests run as root
  const char *message;  // the program's one line
};

// Every refusal here must give status 255 and exactly one line, and leave the folder as the
// prepare step left it. The rows differ only in how the folder is laid out and which name is
// passed.
TEST(Propstamp, FilesThatCannotBeOpened) {
  const std::vector<UnopenableCase> table = {
      {"missing file", false, [](const Folder &, Format) { return std::string("none.mnc"); }, false,
       "propstamp: none.mnc: no such file"},
      {"not a MINC file", false,
       [](const Folder &folder, Format) {
         WriteBytes(folder.Path("notes.mnc"), "weight 71.5\n");
         return std::string("notes.mnc");
       },
       false, "propstamp: notes.mnc: not a MINC file (neither netCDF nor HDF5)"},
      {"a folder", false,
       [](const Folder &folder, Format) {
         fs::create_directory(folder.Path("scan.mnc"));
         return std::string("scan.mnc");
       },
       false, "propstamp: scan.mnc: is a folder, not a MINC file"},
      {"read-only file", true,
       [](const Folder &folder, Format format) {
         mincfiles::MakeMincFile(folder.Path("f.mnc"), format);
         // Without a further option this call replaces the whole mode, giving read permission to
         // everyone and write permission to no one. The read bit for others matters when the
         // program runs as nobody.
         fs::permissions(folder.Path("f.mnc"),
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return std::string("f.mnc");
       },
       true, "propstamp: f.mnc: cannot open the file for writing (Permission denied)"},
      {"gzip-compressed file", true,
       [](const Folder &folder, Format format) {
         mincfiles::MakeMincFile(folder.Path("plain"), format);
         WriteBytes(folder.Path("f.mnc.gz"), Gzipped(folder.Path("plain")));
         fs::remove(folder.Path("plain"));
         return std::string("f.mnc.gz");
       },
       false, "propstamp: f.mnc.gz: is compressed; uncompress it first"},
      {"missing file beside its compressed copy", true,
       [](const Folder &folder, Format format) {
         mincfiles::MakeMincFile(folder.Path("plain"), format);
         WriteBytes(folder.Path("f.mnc.gz"), Gzipped(folder.Path("plain")));
         // The uncompressed file has to go, so that the compressed copy is the only entry in the
         // folder.
         fs::remove(folder.Path("plain"));
         // Passes the name without ".gz". libminc can find a compressed copy by itself when
         // reading, but here the missing file must be reported as missing.
         return std::string("f.mnc");
       },
       false, "propstamp: f.mnc: no such file"},
  };
  for (const UnopenableCase &c : table) {
    // Rows that involve no MINC file run once; the format they are handed is ignored.
    for (Format format : c.eachFormat ? kFormats : std::vector<Format>{Format::Minc1}) {
      std::string label = c.eachFormat ? std::string(mincfiles::FormatName(format)) + ": " + c.name : c.name;
      Folder folder;
      std::string name = c.prepare(folder, format);
      // Taken after the prepare step and before the run, so it holds the case's own files and
      // nothing the program made.
      std::map<std::string, std::string> before = Contents(folder);
      programrun::Options options;
      options.folder = folder.path();
      // Root is not held back by file permissions, so the read-only row would succeed for root. An
      // ordinary user is already barred from writing and needs no switch.
      options.withoutPrivileges = c.readOnly && programrun::RunsAsRoot();
      if (options.withoutPrivileges) {
        // Readable to the user the program runs as: only writing is barred.
        Outcome read = programrun::RunProgram({"/bin/cat", name}, options);
        EXPECT_EQ(read.status, 0) << label << ": " << read.err;
        EXPECT_EQ(read.out, Bytes(folder.Path(name))) << label;
      }
      Outcome run = RunPropstamp({name, "patient", "weight", "double", "71.5"}, options);
      EXPECT_EQ(run.status, 255) << label;
      EXPECT_EQ(run.out, "") << label;
      EXPECT_EQ(run.err, std::string(c.message) + "\n") << label;
      // Nothing written, and nothing new beside it (no uncompressed copy).
      EXPECT_TRUE(Contents(folder) == before) << label;
    }
  }
}

// Names a shell would act on.  libminc expands compressed files through a
// shell command built from the name; none of these may ever run.
TEST(Propstamp, FileNamesRunNothing) {
  // Each name holds a command in another shell form: a semicolon, two kinds of command
  // substitution, a pipe, && and a substitution that breaks out of single quotes. If one ran in
  // the test folder, touch would leave a file called MARK there, and the checks of the folder's
  // names would catch it.
  const std::vector<std::string> names = {
      "a;touch MARK;.mnc", "b$(touch MARK).mnc", "c`touch MARK`.mnc",
      "d|touch MARK.mnc", "e&&touch MARK&&.mnc", "f'$(touch MARK)'.mnc",
  };
  for (Format format : kFormats) {
    for (const std::string &name : names) {
      std::string label = std::string(mincfiles::FormatName(format)) + ": " + name;
      {
        // A MINC file of that name is written like any other.
        Folder folder;
        ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(folder.Path(name), format));
        Outcome run = RunPropstampIn(folder, {name, "patient", "weight", "double", "71.5"});
        EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
        EXPECT_EQ(folder.Names(), std::set<std::string>{name}) << label;
        // Read back under a plain name: reading may expand, writing may not.
        fs::rename(folder.Path(name), folder.Path("plain.mnc"));
        EXPECT_EQ(mincfiles::ReadAttribute(folder.Path("plain.mnc"), "patient", "weight").numbers,
                  std::vector<double>{71.5})
            << label;
      }
      // Both ways must be refused with status 255: the full name because the file is compressed,
      // the shorter one because no such file exists.
      for (bool asNamed : {true, false}) {
        // A compressed file of that name, asked for by its own name or by
        // the name without ".gz".
        Folder folder;
        mincfiles::MakeMincFile(folder.Path("plain"), format);
        std::string gzipped = Gzipped(folder.Path("plain"));
        fs::remove(folder.Path("plain"));
        WriteBytes(folder.Path(name + ".gz"), gzipped);
        Outcome run = RunPropstampIn(folder, {asNamed ? name + ".gz" : name, "patient", "weight", "double", "71.5"});
        EXPECT_EQ(run.status, 255) << label << (asNamed ? ".gz" : " beside .gz");
        EXPECT_EQ(folder.Names(), std::set<std::string>{name + ".gz"}) << label;
        // The compressed file must also keep its bytes, so expanding it, changing it and packing
        // it again under the same name would fail.
        EXPECT_EQ(Bytes(folder.Path(name + ".gz")), gzipped) << label;
      }
    }
  }
}

// Checks the result with a reader other than the libminc calls used above, so a mistake shared by
// writing and reading back through libminc would show here.
TEST(Propstamp, NcdumpShowsTheMinc1Attributes) {
  ASSERT_TRUE(fs::exists(PROPSTAMP_NCDUMP)) << "ncdump was not found when the tests were configured";
  Folder folder;
  std::string file = folder.Path("f.mnc");
  ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, Format::Minc1));
  EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "patient", "weight", "double", "71.5"}).status, 0);
  EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "fitted"}).status, 0);
  EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "image", "fitparams", "double", "1.5,2,3e2"}).status, 0);
  // The -h option prints the header without the data, which is enough because attributes are
  // stored there.
  Outcome dump = programrun::RunProgram({PROPSTAMP_NCDUMP, "-h", file});
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::vector<std::string> lines = Lines(dump.out);
  // Whole lines are matched, tabs included, but in any order. ncdump writes a double with a
  // decimal point, so "2." and "300." also show that the values were not stored as integers.
  for (const char *expected : {"\tint patient ;", "\t\tpatient:weight = 71.5 ;",
                               "\t\tpatient:vartype = \"group________\" ;",
                               "\t\t:history = \"fitted\" ;", "\t\timage:fitparams = 1.5, 2., 300. ;"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
        << "no line \"" << expected << "\" in\n" << dump.out;
  }
}

}  // namespace
