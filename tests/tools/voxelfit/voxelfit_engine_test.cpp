// One table of curves through every front-end of the batch fit: the
// library (FitBatch), the convfit module (the embedded host, and octave-cli
// when the build has it), and voxelfit on MINC images with time the slowest
// and the fastest dimension, at 1, 3 and all threads and under mpirun -np 3.
// Every route gives the same bits of x and fval and the same exitflags.
// The table: a clean curve, noise, a NaN frame, a NaN frame of weight 0,
// values whose cost overflows to Inf, a fit stopped at the cap; and,
// through the library and convfit only, a start per curve.  On every lane
// path the machine has (CURVETOOLS_SIMD, CURVETOOLS_LANES at 1 and at the
// most), with both convolutions and the frames out of order too, a batch
// gives the bits of each curve fitted alone on the scalar path.  And one
// table of option values, and of those two variables: the same verdict and
// wording from convfit and voxelfit.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "kernel/convolution/conv_fit.h"
#include "host/embedded/embedded_host.h"
#include "parallel/batch/fit_batch.h"
#include "tests/support/minc_test_files.h"
#include "mincio/minc_volume_read.h"
#include "mincio/minc_volume_write.h"
#include "tests/support/module_test.h"
#include "tests/tools/voxelfit/phantom.h"
#include "tests/support/program_run.h"
#include "parallel/thread_count.h"

using namespace curvetools;

namespace {

using minctest::Folder;
using programrun::Outcome;
using testbits::SameBits;

// The length of the input curve on every route. MakeTable generates that many samples and
// WriteImage writes that many lines to input.txt, so the program fits the same curve as the
// in-process calls.
const int32_t kSamples = 200;
// The common start for p0, p1, p2. Voxelfit passes the same three numbers as the literal text
// 0.005,0.002,0.05, so a change here has to be made there too, or its bits will differ from the
// library's.
const double kStart[3] = {0.005, 0.002, 0.05};
const char *const kRows[] = {"clean", "noise", "NaN frame", "NaN frame of weight 0", "overflow",
                             "capped"};
// Must agree with the entries of kRows, the k == tests in MakeTable and the flags in
// TheTableHoldsEachCase. ExpectSame also uses a curve's index to look up its name in kRows.
const int32_t kCurves = 6;
// The frame that gets weight 0 in MakeTable and the NaN of curve 3. Both use this constant, so
// that in a weighted fit the NaN falls exactly on the ignored frame.
const int32_t kWeightZeroFrame = 3;

// The one input that every route is given. Frame f of curve k is values[f + k * frames], and
// coordinate j of curve k's own start is perCurve[k + j * kCurves].
struct Table {
  std::vector<double> times, input, starts, lengths;
  int32_t frames = 0;
  std::vector<double> values;   // frames x curves
  std::vector<double> weights;  // one per frame, frame 3's 0
  std::vector<double> perCurve;  // curves x 3, column-major
};

// The model only points into t's vectors. The table must outlive it, and the vectors must not be
// resized while the model is in use.
ConvModel ModelOf(const Table &t) {
  return {t.times.data(), t.input.data(), kSamples, t.frames, t.frames, t.starts.data(),
          t.lengths.data(), nullptr};
}

// Builds the table without any random numbers, so that every test and every route starts from
// identical bits. The clean curve comes from the engine's own model at known parameters, and the
// other rows are variations of it.
Table MakeTable() {
  Table t;
  PhantomInput(kSamples, &t.times, &t.input);
  PhantomFrames(&t.starts, &t.lengths);
  t.frames = (int32_t)t.starts.size();
  ConvModel model = ModelOf(t);
  std::vector<double> scratch((size_t)ConvCostScratchDoubles(kSamples, t.frames));
  std::vector<double> curve(kSamples), clean((size_t)t.frames);
  ConvOptionsCost cost = {&model, scratch.data(), nullptr};
  // Differs from kStart in all three coordinates, so even the clean curve needs a real search and
  // does not begin at its solution.
  const double truth[3] = {0.008, 0.003, 0.04};
  ConvModelCurves(truth, &cost, curve.data(), clean.data());
  for (int32_t k = 0; k < kCurves; ++k) {
    for (int32_t f = 0; f < t.frames; ++f) {
      // A fixed ripple of at most 2 percent stands in for noise. For f = 0 the factor is 1 + 0.02
      // * sin(1), about 1.0168.
      double noisy = clean[(size_t)f] * (1 + 0.02 * sin(7.0 * f + 1));
      double v = k == 0 ? clean[(size_t)f] : noisy;
      // Frame 5 has weight 1 + 0.1 * 5 = 1.5, so this NaN reaches the cost in the weighted run as
      // well and the curve fails in both.
      if (k == 2 && f == 5) v = NAN;
      // The same kind of NaN, but on the frame of weight 0. The weighted fit is expected to
      // converge and the unweighted one to fail, which shows that a zero weight really drops the
      // frame.
      if (k == 3 && f == kWeightZeroFrame) v = NAN;
      if (k == 4) v = 1e300;             // (mean - 1e300)^2 overflows
      if (k == 5) v = noisy * 1e6;       // TolFun 1 on a cost of 1e12: the cap ends it
      // Frames run in the inner loop, so each curve's values lie next to each other, which is the
      // layout that Library, Embedded and WriteImage index by.
      t.values.push_back(v);
    }
  }
  // The weights are 1, 1.1, 1.2, 0, 1.4 and so on. They are unequal so that a route which mixed up
  // or dropped weights would give other bits.
  for (int32_t f = 0; f < t.frames; ++f) t.weights.push_back(f == kWeightZeroFrame ? 0 : 1 + 0.1 * f);
  // Coordinates are the outer loop, giving the column-major matrix convfit takes. Row k is kStart
  // scaled by 1 + 0.1 * k: row 0 is kStart, up to rounding, and row 5 is about 0.0075, 0.003,
  // 0.075.
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t k = 0; k < kCurves; ++k) t.perCurve.push_back(kStart[j] * (1 + 0.1 * k));
  return t;
}

// x (curves x 3), fval, exitflag: the five planes voxelfit writes.
struct Results {
  // Indexed p0, p1, p2, fval, exitflag, each holding one value per curve. A route that failed
  // leaves them empty.
  std::vector<double> planes[5];
};

// Compares bits and not values, because the failed curves hold NaN, which is unequal to itself
// under ==. The size assertion comes first so that a route that returned nothing fails here and is
// not read out of range.
void ExpectSame(const Results &a, const Results &b, const std::string &what) {
  const char *names[5] = {"p0", "p1", "p2", "fval", "exitflag"};
  for (int q = 0; q < 5; ++q) {
    ASSERT_EQ(a.planes[q].size(), b.planes[q].size()) << what << ", " << names[q];
    for (size_t k = 0; k < a.planes[q].size(); ++k)
      EXPECT_TRUE(SameBits(a.planes[q][k], b.planes[q][k]))
          << what << ": " << names[q] << " of " << kRows[k] << ": " << a.planes[q][k] << " vs "
          << b.planes[q][k];
  }
}

// Calls the engine directly. With threads = 1 this is the reference that the other front-ends are
// compared with.
Results Library(const Table &t, bool weighted, bool perCurve, int32_t threads) {
  FitRequest r;
  FitRequestDefaults(&r);
  r.model = ModelOf(t);
  r.n = 3;
  // With strides 1 and kCurves, coordinate j of curve k is read at k + j * kCurves of the matrix.
  // With a curve stride of 0 every curve reads the same three numbers of kStart.
  r.start = perCurve ? FitStartPoints{t.perCurve.data(), 1, kCurves} : FitStartPoints{kStart, 0, 1};
  if (weighted) r.cost.weights = t.weights.data();
  // Successive frames of a curve are 1 apart and successive curves t.frames apart, as MakeTable
  // stored them.
  r.curves = {t.values.data(), kCurves, 1, t.frames, nullptr};
  r.threads = threads;
  // One block for all results: with 6 curves, x takes elements 0 to 17, fval 18 to 23 and the exit
  // values 24 to 29. The last loop cuts it into planes of 6.
  std::vector<double> all((size_t)(5 * kCurves));
  r.results.x = all.data();
  r.results.curveStride = 1;
  r.results.coordinateStride = kCurves;
  r.results.fval = all.data() + 3 * kCurves;
  r.results.exitValue = all.data() + 4 * kCurves;
  EXPECT_EQ(FitCheckRequest(&r), FitRuleGood);
  // The size is worked out from the request, so the request, its thread count included, has to be
  // complete before this line.
  std::vector<double> workspace((size_t)(FitBatchWorkspaceTotal(&r)));
  ParallelOutcome outcome;
  EXPECT_TRUE(FitBatch(&r, workspace.data(), &outcome));
  Results out;
  for (int q = 0; q < 5; ++q) out.planes[q].assign(all.begin() + q * kCurves, all.begin() + (q + 1) * kCurves);
  return out;
}

// Weights are left out altogether in the unweighted case, so that run takes convfit's default and
// not a row of ones.
ehost::Array Options(const Table &t, bool weighted, int32_t threads) {
  if (weighted) return ehost::Struct({{"Threads", ehost::Scalar(threads)}, {"Weights", ehost::Row(t.weights)}});
  return ehost::Struct({{"Threads", ehost::Scalar(threads)}});
}

// Runs convfit in this process through the embedded host, all curves in one call. The values go in
// as a frames by curves matrix and the three outputs come back as x, fval and exitflag.
Results Embedded(const Table &t, bool weighted, bool perCurve, int32_t threads) {
  ehost::Array start = perCurve ? ehost::Matrix(kCurves, 3, t.perCurve)
                                : ehost::Row({kStart[0], kStart[1], kStart[2]});
  ehost::CallResult call = moduletest::CallBuilt(
      "convfit",
      moduletest::Args(std::move(start), ehost::Row(t.input), ehost::Row(t.times),
                       ehost::Matrix((size_t)t.frames, kCurves, t.values), ehost::Row(t.starts),
                       ehost::Row(t.lengths), Options(t, weighted, threads)),
      3);
  Results out;
  EXPECT_TRUE(call.ok) << call.error;
  // The expectation above only records the failure. Returning here leaves the planes empty, which
  // ExpectSame then reports as a size mismatch, and avoids reading outputs that a failed call may
  // lack.
  if (!call.ok) return out;
  std::vector<double> p = ehost::Values(call.out.get());
  // x comes back as a curves by 3 matrix in column-major order, so parameter j is the run of
  // kCurves values from j * kCurves.
  for (int j = 0; j < 3; ++j) out.planes[j].assign(p.begin() + j * kCurves, p.begin() + (j + 1) * kCurves);
  out.planes[3] = ehost::Values(call.Output(1));
  out.planes[4] = ehost::Values(call.Output(2));
  return out;
}

// Each curve alone: convfit's one-curve call.
Results EmbeddedOneByOne(const Table &t, bool weighted, bool perCurve) {
  // Each call adds one value to each plane, so the planes end up in curve order and compare
  // directly with a batch. No Threads option is given, since a single curve is fitted at a time.
  Results out;
  for (int32_t k = 0; k < kCurves; ++k) {
    std::vector<double> curve(t.values.begin() + k * t.frames, t.values.begin() + (k + 1) * t.frames);
    std::vector<double> start = {kStart[0], kStart[1], kStart[2]};
    // Picks row k out of the column-major start matrix: for k = 2 these are elements 2, 8 and 14.
    if (perCurve)
      for (int j = 0; j < 3; ++j) start[(size_t)j] = t.perCurve[(size_t)(k + j * kCurves)];
    ehost::Array options = weighted ? ehost::Struct({{"Weights", ehost::Row(t.weights)}})
                                    : ehost::Struct({});
    ehost::CallResult call = moduletest::CallBuilt(
        "convfit",
        moduletest::Args(ehost::Row(start), ehost::Row(t.input), ehost::Row(t.times), ehost::Row(curve),
                         ehost::Row(t.starts), ehost::Row(t.lengths), std::move(options)),
        3);
    EXPECT_TRUE(call.ok) << call.error;
    if (!call.ok) return out;
    std::vector<double> p = ehost::Values(call.out.get());
    for (int j = 0; j < 3; ++j) out.planes[j].push_back(p[(size_t)j]);
    out.planes[3].push_back(ehost::Values(call.Output(1))[0]);
    out.planes[4].push_back(ehost::Values(call.Output(2))[0]);
  }
  return out;
}

std::string Hex(double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  char text[20];
  snprintf(text, sizeof text, "%016llx", (unsigned long long)bits);
  return text;
}

// The inverse of Hex, used on the lines that num2hex wrote.
double FromHex(const std::string &text) {
  uint64_t bits = strtoull(text.c_str(), nullptr, 16);
  double v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

// One value per line. The stream closes on return, so the file is complete before any program is
// started on it.
void WriteHex(const std::string &path, const std::vector<double> &values) {
  std::ofstream file(path);
  for (double v : values) file << Hex(v) << "\n";
}

// How a route runs besides the table: the convolution, the variables set
// for the program (NAME=value), and (octave-cli) each curve by itself.
struct Route {
  // Passed on by both Octave, as the Convolution option, and Voxelfit, as --convolution.
  std::string convolution = "direct";
  std::vector<std::string> environment;
  // Read by Octave only; Voxelfit always fits the whole image.
  bool oneByOne = false;
};

// The command with the route's variables set (through env).
std::vector<std::string> WithEnvironment(const Route &route, const std::vector<std::string> &command) {
  // The variables are set through env for the started program alone. This process's own
  // environment stays as it is, so the library and embedded runs are not affected.
  if (route.environment.empty()) return command;
  std::vector<std::string> words = {"env"};
  words.insert(words.end(), route.environment.begin(), route.environment.end());
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

// convfit in octave-cli: the arrays go in and out as hexadecimal bits.
Results Octave(const Folder &folder, const Table &t, bool weighted, bool perCurve, int32_t threads,
               const Route &route = Route()) {
  // Writes the table as hex files into the folder, generates a script that reads them, calls
  // convfit and writes out.hex, and reads that back. Files of an earlier call in the same folder
  // are overwritten.
  Results out;
  WriteHex(folder.Path("x0.hex"), perCurve ? t.perCurve : std::vector<double>{kStart[0], kStart[1], kStart[2]});
  WriteHex(folder.Path("input.hex"), t.input);
  WriteHex(folder.Path("times.hex"), t.times);
  WriteHex(folder.Path("values.hex"), t.values);
  WriteHex(folder.Path("starts.hex"), t.starts);
  WriteHex(folder.Path("lengths.hex"), t.lengths);
  WriteHex(folder.Path("weights.hex"), t.weights);
  std::ostringstream script;
  // The file names in the script are relative, which works because the program is run in the
  // folder. The reader rd returns a column, hence the transposes wherever convfit is given a row.
  script << "addpath ('" << CURVETOOLS_OCTAVE_DIR << "');\n"
         << "rd = @(f) hex2num (char (strsplit (strtrim (fileread (f)), \"\\n\")));\n"
         << "x0 = rd ('x0.hex');\n"
         << (perCurve ? "x0 = reshape (x0, " + std::to_string(kCurves) + ", 3);\n" : "x0 = x0';\n")
         << "y = reshape (rd ('values.hex'), " << t.frames << ", " << kCurves << ");\n"
         << "o = struct ('Threads', " << threads << ", 'Convolution', '" << route.convolution << "');\n"
         << (weighted ? "o.Weights = rd ('weights.hex')';\n" : "")
         << "fit = @(x0, y) convfit (x0, rd ('input.hex')', rd ('times.hex')', y, rd ('starts.hex')', "
            "rd ('lengths.hex')', o);\n";
  // Calls convfit once per column of y. min (k, rows (x0)) takes row k when there is a start per
  // curve, and row 1 for every k when there is only one.
  if (route.oneByOne)
    script << "p = zeros (columns (y), 3); fval = flag = zeros (columns (y), 1);\n"
           << "for k = 1:columns (y)\n"
           << "  [p(k, :), fval(k), flag(k)] = fit (x0(min (k, rows (x0)), :), y(:, k));\n"
           << "end\n";
  else
    script << "[p, fval, flag] = fit (x0, y);\n";
  // p(:) runs down the columns, so the lines come out as p0, p1, p2, fval, flag for all curves,
  // the same order as the result block in Library.
  script << "c = cellstr (num2hex ([p(:); fval(:); flag(:)]));\n"
         << "fid = fopen ('out.hex', 'w'); fprintf (fid, '%s\\n', c{:}); fclose (fid);\n";
  // The stream is a temporary that is closed at the end of this statement, so run.m is fully
  // written before octave-cli opens it.
  std::ofstream(folder.Path("run.m")) << script.str();
  programrun::Options options;
  options.folder = folder.path();
  Outcome run = programrun::RunProgram(
      WithEnvironment(route, {OCTAVE_CLI, "--norc", "--no-history", "--quiet", "--no-window-system", "run.m"}),
      options);
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  std::ifstream file(folder.Path("out.hex"));
  std::string line;
  std::vector<double> all;
  while (std::getline(file, line)) all.push_back(FromHex(line));
  EXPECT_EQ(all.size(), (size_t)(5 * kCurves));
  // Short output would send the iterators below past the end, and the expectation above does not
  // stop the function. The empty planes then fail in ExpectSame.
  if (all.size() != (size_t)(5 * kCurves)) return out;
  for (int q = 0; q < 5; ++q) out.planes[q].assign(all.begin() + q * kCurves, all.begin() + (q + 1) * kCurves);
  return out;
}

// The table as a MINC image of kCurves voxels along x, time the slowest
// dimension or the fastest; its frames in the header, the input and the
// weights beside it.
void WriteImage(const Folder &folder, const Table &t, bool timeFirst, const std::string &name) {
  // The assertions in here end only this function, not the test that called it. A failed write
  // therefore shows up again as a failing program run in the caller.
  MincDimension dimensions[4] = {};
  MincDimension time = {};
  snprintf(time.name, sizeof time.name, "time");
  time.size = t.frames;
  time.step = 1;
  const char *names[3] = {"xspace", "yspace", "zspace"};
  int32_t d = 0;
  // The dimension at index 0 is the fastest, as the indexing of image below shows. Time goes
  // either before or after the three spatial ones.
  if (timeFirst) dimensions[d++] = time;
  for (int i = 0; i < 3; i++) {
    MincDimension &s = dimensions[d++];
    snprintf(s.name, sizeof s.name, "%s", names[i]);
    s.size = i == 0 ? kCurves : 1;
    s.step = 1;
  }
  if (!timeFirst) dimensions[d++] = time;
  // Rearranges the curves into the image's order. For curve 2, frame 5 and 28 frames, the value
  // goes to 5 + 28 * 2 = 61 with time the fastest and to 2 + 6 * 5 = 32 with time the slowest.
  std::vector<double> image((size_t)(kCurves * t.frames));
  for (int32_t k = 0; k < kCurves; ++k)
    for (int32_t f = 0; f < t.frames; ++f)
      image[(size_t)(timeFirst ? f + t.frames * k : k + kCurves * f)] = t.values[(size_t)(f + k * t.frames)];
  MincWriteLayout layout = {};
  layout.format = MincFormat2;
  layout.clobber = true;
  layout.dimensionCount = 4;
  layout.dimensions = dimensions;
  layout.frameStarts = t.starts.data();
  layout.frameLengths = t.lengths.data();
  MincWriter *writer = nullptr;
  MincMessage m = {};
  // The block starts at the origin and spans every dimension, so one write covers the whole image.
  int64_t first[4] = {0, 0, 0, 0}, count[4];
  for (int i = 0; i < 4; i++) count[i] = dimensions[i].size;
  ASSERT_EQ(MincCreateWriter(folder.Path(name).c_str(), &layout, &writer, &m), MincOk) << m.text;
  ASSERT_EQ(MincWriteBlock(writer, first, count, image.data(), &m), MincOk) << m.text;
  ASSERT_EQ(MincFinishWriter(writer, &m), MincOk) << m.text;
  FILE *input = fopen(folder.Path("input.txt").c_str(), "w");
  // 17 significant digits bring a double back from text unchanged. With fewer, the program would
  // fit a slightly different input curve and the bit comparison would fail.
  for (int32_t i = 0; i < kSamples; i++) fprintf(input, "%.17g %.17g\n", t.times[(size_t)i], t.input[(size_t)i]);
  fclose(input);
  FILE *weights = fopen(folder.Path("weights.txt").c_str(), "w");
  for (double w : t.weights) fprintf(weights, "%.17g\n", w);
  fclose(weights);
}

// Runs the program on an image written by WriteImage in the same folder and reads its five maps
// back. --clobber lets one test run it repeatedly on the prefix fit.
Results Voxelfit(const Folder &folder, const std::string &image, bool weighted,
                 const std::vector<std::string> &launch, int32_t threads, const Route &route = Route()) {
  // launch comes before the program, as with mpirun, and is empty for a plain run. Any variables
  // go in front of it, giving env NAME=value, then the launcher, then the program.
  std::vector<std::string> words = WithEnvironment(route, launch);
  for (const std::string &w :
       {std::string(VOXELFIT_PROGRAM), std::string("--quiet"), std::string("--clobber"), std::string("--start"),
        std::string("0.005,0.002,0.05"), std::string("--threads"), std::to_string(threads)})
    words.push_back(w);
  if (weighted) {
    words.push_back("--weights");
    words.push_back("weights.txt");
  }
  words.push_back("--convolution");
  words.push_back(route.convolution);
  for (const char *w : {image.c_str(), "input.txt", "fit"}) words.push_back(w);
  programrun::Options options;
  options.folder = folder.path();
  Outcome run = programrun::RunProgram(words, options);
  EXPECT_EQ(run.status, 0) << run.err;
  Results out;
  // The file named cost holds what the library calls fval, so it belongs in plane 3.
  const char *quantities[5] = {"p0", "p1", "p2", "cost", "exitflag"};
  for (int q = 0; q < 5; ++q) out.planes[q] = minctest::ReadFile(folder.Path(std::string("fit_") + quantities[q] + ".mnc"));
  return out;
}

// On a machine with one or three usable cores a count comes twice, which only repeats a
// comparison.
std::vector<int32_t> ThreadCounts() { return {1, 3, UsableCores()}; }

// The parameter says whether the fits are weighted. Each test gets its own folder and a freshly
// built table.
struct EngineTable : ::testing::TestWithParam<bool> {
  Folder folder;
  Table table = MakeTable();
};

// The library's exitflags show that the table holds what it says.
TEST_P(EngineTable, TheTableHoldsEachCase) {
  // Guards the comparisons in the other tests: if the rows stopped reaching these outcomes, the
  // routes could still agree while no longer covering failed and capped fits.
  Results ref = Library(table, GetParam(), false, 1);
  // Only the NaN on the frame of weight 0 depends on the parameter: 1 when weighted, -1 when not.
  // The capped curve gives 0.
  const double flags[kCurves] = {1, 1, -1, GetParam() ? 1.0 : -1.0, -1, 0};
  for (int32_t k = 0; k < kCurves; ++k) EXPECT_EQ(ref.planes[4][(size_t)k], flags[k]) << kRows[k];
  // The two curves that fail with or without weights must report NaN for both p0 and the cost.
  for (int32_t k : {2, 4}) EXPECT_TRUE(isnan(ref.planes[0][(size_t)k]) && isnan(ref.planes[3][(size_t)k])) << kRows[k];
}

TEST_P(EngineTable, LibraryAndConvfitGiveTheSameBits) {
  const bool weighted = GetParam();
  for (bool perCurve : {false, true}) {
    SCOPED_TRACE(perCurve ? "a start per curve" : "one start");
    // One reference serves the whole round, so agreement between two routes or two thread counts
    // follows from each agreeing with it.
    Results ref = Library(table, weighted, perCurve, 1);
    ExpectSame(ref, EmbeddedOneByOne(table, weighted, perCurve), "convfit, one curve at a time");
    for (int32_t threads : ThreadCounts()) {
      std::string at = " at " + std::to_string(threads) + " threads";
      ExpectSame(ref, Library(table, weighted, perCurve, threads), "library" + at);
      ExpectSame(ref, Embedded(table, weighted, perCurve, threads), "convfit (embedded host)" + at);
    }
    // An empty OCTAVE_CLI means the build has no octave-cli; the comparisons above have already
    // run by then.
    if (std::string(OCTAVE_CLI).empty()) continue;
    for (int32_t threads : ThreadCounts())
      ExpectSame(ref, Octave(folder, table, weighted, perCurve, threads),
                 "convfit in octave-cli at " + std::to_string(threads) + " threads");
  }
}

TEST_P(EngineTable, VoxelfitGivesTheLibrarysBits) {
  const bool weighted = GetParam();
  // A start per curve is not tried here, because the program is given a single --start for all
  // voxels.
  Results ref = Library(table, weighted, false, 1);
  for (bool timeFirst : {false, true}) {
    std::string image = timeFirst ? "timefirst.mnc" : "timelast.mnc";
    WriteImage(folder, table, timeFirst, image);
    for (int32_t threads : ThreadCounts())
      ExpectSame(ref, Voxelfit(folder, image, weighted, {}, threads),
                 "voxelfit on " + image + " at " + std::to_string(threads) + " threads");
  }
}

// The table with its frames in a fixed shuffled order, each frame with its
// start, length, values and weight.
Table Shuffled(const Table &t) {
  Table s = t;
  for (int32_t f = 0; f < t.frames; ++f) {
    int32_t from = (f * 7 + 3) % t.frames;
    s.starts[(size_t)f] = t.starts[(size_t)from];
    s.lengths[(size_t)f] = t.lengths[(size_t)from];
    s.weights[(size_t)f] = t.weights[(size_t)from];
    for (int32_t k = 0; k < kCurves; ++k)
      s.values[(size_t)(f + k * t.frames)] = t.values[(size_t)(from + k * t.frames)];
  }
  return s;
}

// Every lane path this machine has, at one lane and at the most, as the
// variables that choose it.
std::vector<std::vector<std::string>> LanePathVariables() {
  // The scalar path is not listed, since it is what these runs are compared with. Each entry holds
  // exactly two variables, which the caller relies on when it prints variables[0] and
  // variables[1].
  std::vector<std::vector<std::string>> runs;
  for (LanePath path : {LanePlain, LaneSse2, LaneAvx2, LaneAvx512}) {
    // Naming a path the machine lacks is an error in both front-ends, as
    // ConvfitAndVoxelfitRefuseABadValue checks, so such a path must be left out here.
    if (!LanePathAvailable(path)) continue;
    for (int32_t lanes : {1, FitPathMaxLanes(path)})
      runs.push_back({std::string("CURVETOOLS_SIMD=") + LanePathName(path), "CURVETOOLS_LANES=" + std::to_string(lanes)});
  }
  return runs;
}

// The table as one batch on each lane path gives, bit for bit, each curve
// fitted alone on the scalar path (octave-cli), and voxelfit gives its
// scalar run's bits: both convolutions, frames in order and (convfit) out
// of it.
TEST_P(EngineTable, EveryLanePathGivesTheScalarBits) {
  const bool weighted = GetParam();
  struct Variant {
    const char *name;
    bool shuffled, perCurve;
    const char *convolution;
  };
  // voxelfit takes frames in order only.
  const Variant variants[] = {{"direct", false, false, "direct"},
                              {"recursive", false, false, "recursive"},
                              {"direct, frames out of order, a start per curve", true, true, "direct"},
                              {"recursive, frames out of order", true, false, "recursive"}};
  const bool octave = !std::string(OCTAVE_CLI).empty();
  for (const Variant &v : variants) {
    SCOPED_TRACE(v.name);
    const Table t = v.shuffled ? Shuffled(table) : table;
    const bool voxelfit = !v.shuffled;
    // A shuffled variant can go only through convfit, so without octave-cli there is nothing to
    // run for it.
    if (!voxelfit && !octave) continue;
    if (voxelfit) WriteImage(folder, t, false, "paths.mnc");
    Route scalar;
    scalar.convolution = v.convolution;
    scalar.environment = {"CURVETOOLS_SIMD=scalar"};
    Route alone = scalar;
    alone.oneByOne = true;
    // Either result may stay empty when its route is not run. The comparisons below test the same
    // flags first, since an empty Results would fail against a full one.
    Results octaveAlone = octave ? Octave(folder, t, weighted, v.perCurve, 1, alone) : Results();
    Results voxelScalar = voxelfit ? Voxelfit(folder, "paths.mnc", weighted, {}, 1, scalar) : Results();
    // Ties the program's scalar batch to the curves fitted alone, so the lane runs of voxelfit
    // below are linked to them as well. Without octave-cli, voxelfit is compared only with its own
    // scalar run.
    if (octave && voxelfit) ExpectSame(octaveAlone, voxelScalar, "voxelfit against convfit, scalar");
    for (const std::vector<std::string> &variables : LanePathVariables()) {
      // Copied for its convolution; the next line replaces the whole environment, so
      // CURVETOOLS_SIMD=scalar does not linger beside the path under test.
      Route lanes = scalar;
      lanes.environment = variables;
      const std::string what = variables[0] + " " + variables[1];
      // The lane runs use 2 threads and the reference 1, so this also covers a batch split between
      // threads.
      if (octave) ExpectSame(octaveAlone, Octave(folder, t, weighted, v.perCurve, 2, lanes), "convfit, " + what);
      if (voxelfit) ExpectSame(voxelScalar, Voxelfit(folder, "paths.mnc", weighted, {}, 2, lanes), "voxelfit, " + what);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Weights, EngineTable, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names.
                           return std::string(info.param ? "Weighted" : "Unweighted");
                         });

// The reference is computed in this process without MPI, so the result must not depend on how the
// voxels are shared among the three processes.
TEST(MpiEngineTable, ThreeProcessesGiveTheLibrarysBits) {
  if (std::string(VOXELFIT_MPIRUN).empty()) GTEST_SKIP() << "built without MPI";
  Folder folder;
  Table table = MakeTable();
  for (bool weighted : {false, true}) {
    Results ref = Library(table, weighted, false, 1);
    WriteImage(folder, table, false, "timelast.mnc");
    // --oversubscribe lets three processes start on a machine with fewer slots, and
    // --allow-run-as-root is needed where the tests run as root, since Open MPI's mpirun refuses
    // that by default.
    const std::vector<std::string> launch = {VOXELFIT_MPIRUN, "-np", "3", "--oversubscribe", "--allow-run-as-root"};
    for (int32_t threads : {1, 3})
      ExpectSame(ref, Voxelfit(folder, "timelast.mnc", weighted, launch, threads),
                 std::string("mpirun -np 3, ") + (weighted ? "weighted" : "unweighted") + ", " +
                     std::to_string(threads) + " threads");
  }
}

// One table of option values, one verdict and one wording from both
// front-ends: convfit's "Option 'TolX' must be <text>." and voxelfit's
// "voxelfit: --tolx: must be <text>, not "<value>"", <text> the engine's.
TEST(OptionRules, ConvfitAndVoxelfitSayTheSame) {
  struct Case {
    const char *field, *flag;
    double value;         // convfit's (NaN: the text below)
    const char *text;     // voxelfit's, and convfit's text option
    FitRule rule;         // FitRuleGood: taken by both
  };
  const double nan = NAN, inf = INFINITY;
  // The rows show where the rules part: NaN and infinity are accepted for TolX, only infinity for
  // MaxFunEvals, and neither for Threads.
  const Case table[] = {
      {"TolX", "--tolx", -1, "-1", FitRuleBadTolerance},
      {"TolX", "--tolx", nan, "nan", FitRuleGood},
      {"TolX", "--tolx", inf, "inf", FitRuleGood},
      {"MaxFunEvals", "--max-evals", 0, "0", FitRuleBadCount},
      {"MaxFunEvals", "--max-evals", 1.5, "1.5", FitRuleBadCount},
      {"MaxFunEvals", "--max-evals", nan, "nan", FitRuleBadCount},
      {"MaxFunEvals", "--max-evals", inf, "inf", FitRuleGood},
      {"Threads", "--threads", 0, "0", FitRuleBadThreads},
      {"Threads", "--threads", 1, "1", FitRuleGood},
      {"Threads", "--threads", 5000, "5000", FitRuleBadThreads},
      {"Threads", "--threads", nan, "nan", FitRuleBadThreads},
      {"Threads", "--threads", inf, "inf", FitRuleBadThreads},
      {"Convolution", "--convolution", 0, "fft", FitRuleBadConvolution},
  };
  Folder folder;
  Table t = MakeTable();
  WriteImage(folder, t, false, "table.mnc");
  for (const Case &c : table) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    // Convolution is the one option given to convfit as text; its numeric value in the table is
    // not used.
    const bool text = strcmp(c.field, "Convolution") == 0;
    ehost::Array value = text ? ehost::Text(c.text) : ehost::Scalar(c.value);
    // A fit that stops at once: only the option's verdict counts.
    ehost::Array options = strcmp(c.field, "MaxFunEvals") == 0
                               ? ehost::Struct({{c.field, std::move(value)}})
                               : ehost::Struct({{c.field, std::move(value)}, {"MaxFunEvals", ehost::Scalar(1)}});
    ehost::CallResult call = moduletest::CallBuilt(
        "convfit",
        moduletest::Args(ehost::Row({kStart[0], kStart[1], kStart[2]}), ehost::Row(t.input), ehost::Row(t.times),
                         ehost::Matrix((size_t)t.frames, kCurves, t.values), ehost::Row(t.starts),
                         ehost::Row(t.lengths), std::move(options)));
    std::vector<std::string> words = {VOXELFIT_PROGRAM, "--quiet", "--clobber", c.flag, c.text};
    // Added only when the row is not itself about --max-evals, so that the flag is not given
    // twice. The convfit options above make the same distinction.
    if (strcmp(c.flag, "--max-evals") != 0) {
      words.push_back("--max-evals");
      words.push_back("1");
    }
    for (const char *w : {"table.mnc", "input.txt", "fit"}) words.push_back(w);
    programrun::Options in;
    in.folder = folder.path();
    Outcome run = programrun::RunProgram(words, in);
    if (c.rule == FitRuleGood) {
      EXPECT_TRUE(call.ok) << call.error;
      EXPECT_EQ(run.status, 0) << run.err;
      // For an accepted value success on both sides is enough; there is no wording to compare.
      continue;
    }
    // The engine's text for the rule is the shared part. Each front-end wraps it in its own way,
    // so rewording it in the engine does not break this test.
    const std::string wording = std::string("must be ") + FitRuleText(c.rule);
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.errorId, "curvetools:convfit:badOption");
    EXPECT_EQ(call.error, "Option '" + std::string(c.field) + "' " + wording + ".");
    // A refused option value exits with 2, unlike the 1 that a missing input file gives in the
    // commit tests.
    EXPECT_EQ(run.status, 2);
    // Only the first line is compared, so the program may print more after it. Without a newline,
    // substr takes the whole text.
    std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first, "voxelfit: " + std::string(c.flag) + ": " + wording + ", not \"" + c.text + "\"");
  }
}

// A value of CURVETOOLS_SIMD or CURVETOOLS_LANES that cannot be is refused
// by convfit and voxelfit alike, in the engine's words.
// --timing names the path that ran and its lanes.
TEST(PathVariables, TimingNamesThePathThatRan) {
  Folder folder;
  Table t = MakeTable();
  WriteImage(folder, t, false, "table.mnc");
  // One row with a single lane and one with several, because the wording changes from lane to
  // lanes.
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"CURVETOOLS_SIMD=scalar"}, "fit path scalar, 1 lane per thread"},
      {{"CURVETOOLS_SIMD=plain", "CURVETOOLS_LANES=3"}, "fit path plain, 3 lanes per thread"},
  };
  for (const auto &c : table) {
    SCOPED_TRACE(c.second);
    Route route;
    route.environment = c.first;
    programrun::Options in;
    in.folder = folder.path();
    Outcome run = programrun::RunProgram(
        WithEnvironment(route, {VOXELFIT_PROGRAM, "--quiet", "--timing", "--clobber", "table.mnc",
                                "input.txt", "fit"}),
        in);
    EXPECT_EQ(run.status, 0) << run.err;
    // Searches for the line because --timing may print others around it. The newline in the
    // pattern makes sure the line ends after the lane count.
    EXPECT_NE(run.err.find("voxelfit: " + c.second + "\n"), std::string::npos) << run.err;
  }
}

TEST(PathVariables, ConvfitAndVoxelfitRefuseABadValue) {
  struct Case {
    const char *variable, *value;
    FitRule rule;
  };
  // AVX2 in capitals is expected to be refused even on a machine that has that path, so the
  // spelling counts.
  std::vector<Case> table = {{"CURVETOOLS_SIMD", "fast", FitRuleBadSimd},
                             {"CURVETOOLS_SIMD", "AVX2", FitRuleBadSimd},
                             {"CURVETOOLS_LANES", "0", FitRuleBadLanes},
                             {"CURVETOOLS_LANES", "many", FitRuleBadLanes}};
  // A known path that this machine lacks gets the same rule as an unknown name, so the table grows
  // with whatever is missing here.
  for (LanePath path : {LaneSse2, LaneAvx2, LaneAvx512})
    if (!LanePathAvailable(path)) table.push_back({"CURVETOOLS_SIMD", LanePathName(path), FitRuleBadSimd});
  Folder folder;
  Table t = MakeTable();
  WriteImage(folder, t, false, "table.mnc");
  const std::string wording = "must be ";
  for (const Case &c : table) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    // convfit runs inside this process and so sees the variable only if it is set here. It is
    // unset right after the call, before any check, so that later fits in this process and the
    // programs it starts do not inherit the bad value.
    setenv(c.variable, c.value, 1);
    ehost::CallResult call = moduletest::CallBuilt(
        "convfit", moduletest::Args(ehost::Row({kStart[0], kStart[1], kStart[2]}), ehost::Row(t.input),
                                    ehost::Row(t.times), ehost::Matrix((size_t)t.frames, kCurves, t.values),
                                    ehost::Row(t.starts), ehost::Row(t.lengths)));
    unsetenv(c.variable);
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.errorId, "curvetools:convfit:badPathVariable");
    EXPECT_EQ(call.error, std::string(c.variable) + " " + wording + FitRuleText(c.rule) + ".");
    programrun::Options in;
    in.folder = folder.path();
    // The program gets the value through env, as this process has already dropped it.
    Outcome run = programrun::RunProgram({"env", std::string(c.variable) + "=" + c.value, VOXELFIT_PROGRAM,
                                          "--quiet", "--clobber", "table.mnc", "input.txt", "fit"},
                                         in);
    EXPECT_EQ(run.status, 2);
    // The whole error output is compared, so the refusal must be this one line and nothing else.
    // Unlike convfit's message, it also quotes the rejected value.
    EXPECT_EQ(run.err, "voxelfit: " + std::string(c.variable) + ": " + wording + FitRuleText(c.rule) +
                           ", not \"" + c.value + "\"\n");
  }
}

}  // namespace
