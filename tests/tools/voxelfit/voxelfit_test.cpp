// voxelfit end to end: phantoms of known parameters in, five images out;
// every voxel equal to the one-curve fit on its curve, close to the truth,
// the same at any thread or process count; bad inputs refused without a
// file written.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kernel/convolution/conv_fit.h"
#include "host/embedded/embedded_host.h"
#include "tests/support/bits.h"
#include "host/host.h"
#include "mincio/minc_info.h"
#include "mincio/minc_volume_read.h"
#include "tests/support/minc_test_files.h"
#include "mincio/minc_volume_write.h"
#include "tests/support/module_test.h"
#include "tests/tools/voxelfit/phantom_made.h"
#include "tests/support/program_run.h"
#include "tools/voxelfit/voxel_share.h"

using namespace curvetools;

namespace {

namespace fs = std::filesystem;

// The order is relied on by number in the tests below: output 3 is the cost and 4 the exit flag,
// and 0 to 2 line up with the fitted parameters p[0] to p[2].
const char *const Quantities[5] = {"p0", "p1", "p2", "cost", "exitflag"};

// The options the README recommends for times in seconds and Bq/mL.
const std::vector<std::string> Recommended = {"--start", "0.005,0.002,0.05", "--tolx", "1e-7",
                                              "--tolfun", "1e-2", "--max-evals", "2000"};

// These numbers repeat the text in Recommended, and RecommendedStart repeats its --start. Change
// them together: the tests compare voxelfit's outputs with this fit bit for bit. Settings not
// named here stay at ConvFitDefaultSettings's values.
SimplexSettings RecommendedSettings() {
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  settings.coordinateTolerance = 1e-7;
  settings.valueTolerance = 1e-2;
  settings.evaluationCap = 2000;
  return settings;
}
const double RecommendedStart[3] = {0.005, 0.002, 0.05};

using minctest::Folder;
using programrun::Outcome;
using testbits::SameBits;

// A command run in folder, so that file names are the plain ones the case
// passed.
Outcome RunIn(const Folder &folder, const std::vector<std::string> &words) {
  programrun::Options options;
  options.folder = folder.path();
  return programrun::RunProgram(words, options);
}

// The list is taken by value, so the program's path can be put in front without touching the
// caller's words.
Outcome Voxelfit(const Folder &folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VOXELFIT_PROGRAM);
  return RunIn(folder, arguments);
}

// a is a copy, so Recommended itself stays as it is. b's words follow a's, which keeps the
// operands last when the calls are nested.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The destructor hands the header to MincFreeHeader, so a copied Image would have its header freed
// twice; pass it by pointer or reference.
struct Image {
  MincHeader header = {};
  std::vector<double> values;
  ~Image() { MincFreeHeader(&header); }
};

// ASSERT_EQ needs a function that returns void, hence the result through a pointer. On failure it
// ends this helper alone, and the calling test goes on with the failure recorded.
void ReadImage(const std::string &path, Image *image) {
  image->values = minctest::ReadFile(path);
  MincMessage message = {};
  ASSERT_EQ(MincReadHeader(path.c_str(), &image->header, &message), MincOk) << message.text;
}

// The five outputs of prefix, values only.
std::vector<std::vector<double>> Outputs(const Folder &folder, const std::string &prefix) {
  // Indexed as planes[q][v], with q in the order of Quantities and v the flat voxel number in the
  // file.
  std::vector<std::vector<double>> planes;
  for (const char *q : Quantities) {
    // A new Image for each file, so that each header is freed before the next one is read.
    Image image;
    ReadImage(folder.Path(prefix + "_" + q + ".mnc"), &image);
    planes.push_back(image.values);
  }
  return planes;
}

// Bits are compared rather than values, because == would call two equal NaNs different and the
// phantoms can hold a failed voxel. The sizes are checked first since b is indexed by a's lengths.
void ExpectSameBits(const std::vector<std::vector<double>> &a, const std::vector<std::vector<double>> &b,
                    const std::string &what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t q = 0; q < a.size(); q++) {
    ASSERT_EQ(a[q].size(), b[q].size()) << what;
    for (size_t v = 0; v < a[q].size(); v++) {
      ASSERT_TRUE(SameBits(a[q][v], b[q][v])) << what << ": " << Quantities[q] << " of voxel " << v << ": "
                                              << a[q][v] << " vs " << b[q][v];
    }
  }
}

// Each voxel's curve as the image holds it (time the slowest dimension).
std::vector<double> CurveOf(const Image &image, int64_t voxel, int32_t frames) {
  // The default phantom has 28 frames of 6 x 5 x 4 = 120 voxels, 3360 values. Frame f of voxel v
  // is at v + 120 f, so frame 2 of voxel 17 is value 257. The caller must pass the image's true
  // frame count, or the stride is wrong.
  int64_t voxels = (int64_t)image.values.size() / frames;
  std::vector<double> curve((size_t)frames);
  for (int32_t f = 0; f < frames; f++) curve[(size_t)f] = image.values[(size_t)(voxel + voxels * f)];
  return curve;
}

struct OneFit {
  double p[3];
  SimplexResult result;
};

// The reference for the bit comparisons: one curve fitted in this process, with no voxelfit run
// involved. The model holds pointers into truth and curve, so both must stay alive and unchanged
// until the fit returns. The two frame counts come from curve's length, which must therefore match
// the phantom's frame starts and lengths.
OneFit FitCurve(const PhantomTruth &truth, const std::vector<double> &curve, const double start[3],
                const SimplexSettings &settings, const ConvCostOptions *options = nullptr) {
  ConvModel model = {truth.sampleTimes.data(), truth.inputSamples.data(), (int32_t)truth.sampleTimes.size(),
                     (int32_t)curve.size(), (int32_t)curve.size(), truth.frameStarts.data(),
                     truth.frameLengths.data(), curve.data()};
  // Sized for three parameters and allocated afresh for each fit, so nothing carries over from one
  // voxel to the next.
  std::vector<double> workspace((size_t)ConvFitWorkspaceDoubles(3, model.sampleCount, model.frameCount));
  OneFit fit;
  ConvFitOneWith(&model, options, nullptr, nullptr, start, 3, &settings, workspace.data(), fit.p,
                 &fit.result);
  return fit;
}

// Every test on this fixture gets its own folder and its own newly made phantom, so files left by
// one test cannot disturb another. A failed ASSERT in SetUp keeps the test body from running on a
// phantom that was not made.
struct Noisy : ::testing::Test {
  Folder folder;
  PhantomTruth truth;
  void SetUp() override {
    PhantomRecipe recipe;
    recipe.noise = 0.005;
    // One voxel whose fit must fail. Tests that compare it with == or EXPECT_NEAR have to step
    // over it, as a NaN equals nothing.
    recipe.nanVoxel = 17;
    ASSERT_TRUE(PhantomMade(folder.path(), recipe, &truth));
  }
};

// Each row: options beyond the recommended ones, and the cost options the
// one-curve fit must then be given.  Frame 6 holds voxel 17's NaN.
struct OwnFitCase {
  const char *name;
  std::vector<std::string> options;
  ConvConvolution convolution;
  // One weight per frame, or empty for a fit without weights.
  std::vector<double> weights;
};

TEST_F(Noisy, EveryVoxelIsItsOwnFit) {
  std::vector<double> weights(28, 1.0);
  // Index 5 is frame 6, the one with the NaN. In the last case this weight must keep the NaN out
  // of the cost, so that voxel 17 is fitted like any other.
  weights[5] = 0;
  {
    // The enclosing block closes the stream, so the weights are on disk before voxelfit reads
    // them.
    std::ofstream out(folder.Path("weights.txt"));
    for (double w : weights) out << w << "\n";
  }
  const std::vector<OwnFitCase> cases = {
      {"direct, unweighted", {"--threads", "3"}, ConvConvolutionDirect, {}},
      {"recursive", {"--convolution", "recursive"}, ConvConvolutionRecursive, {}},
      {"frame lengths as weights", {"--weights", "lengths"}, ConvConvolutionDirect, truth.frameLengths},
      {"a frame of weight 0 holds the NaN", {"--weights", "weights.txt"}, ConvConvolutionDirect, weights},
  };
  Image image;
  ReadImage(folder.Path("dynamic.mnc"), &image);
  for (const OwnFitCase &c : cases) {
    // All cases write to the prefix fit, and existing outputs are refused without --clobber.
    Outcome run = Voxelfit(folder, With(With(Recommended, c.options), {"--clobber", "dynamic.mnc", "input.txt", "fit"}));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    std::vector<std::vector<double>> out = Outputs(folder, "fit");
    ConvCostOptions options;
    ConvCostDefaultOptions(&options);
    options.convolution = c.convolution;
    // The pointer reaches into the case's own vector, which outlives all the fits made with it.
    options.weights = c.weights.empty() ? nullptr : c.weights.data();
    for (size_t v = 0; v < truth.p0.size(); v++) {
      // The test for empty comes first so that an empty vector is not indexed. With frame lengths
      // as weights, frame 6 still counts and voxel 17 fails; with weights[5] = 0 the voxel falls
      // through to the ordinary comparison.
      if (v == 17 && (c.weights.empty() || c.weights[5] != 0)) {
        for (int q = 0; q < 4; q++) EXPECT_TRUE(isnan(out[(size_t)q][v])) << c.name << " " << Quantities[q];
        // -1 marks a failed fit. The other values seen in these tests are 1 for converged, 0 for a
        // fit that ended otherwise and -2 for a voxel outside the mask.
        EXPECT_EQ(out[4][v], -1) << c.name;
        continue;
      }
      // The curve is read from the image file, not taken from the phantom's recipe, so both fits
      // see the same stored numbers.
      OneFit fit = FitCurve(truth, CurveOf(image, (int64_t)v, 28), RecommendedStart, RecommendedSettings(), &options);
      for (int q = 0; q < 3; q++) {
        ASSERT_TRUE(SameBits(out[(size_t)q][v], fit.p[q])) << c.name << ": voxel " << v << " " << Quantities[q];
      }
      ASSERT_TRUE(SameBits(out[3][v], fit.result.bestValue)) << c.name << ": voxel " << v;
      EXPECT_EQ(out[4][v], fit.result.exit == SimplexExitConverged ? 1 : 0) << c.name << ": voxel " << v;
    }
  }
}

// How close the recommended options come to the truth: without noise, the
// truth itself; at 0.5 % noise per frame, each map's mean over the image
// within 1 % of the truth's (no bias), p0 and p1 within 1 % in the median
// voxel and 1.5 % in every one.  p2, the input's small share, is the most
// sensitive to noise: within 1.2 % in the median voxel, 10 % in every one.
// That scatter is the data's, not the fit's: fits restarted from their own
// results, or started at the truth, come out no closer.
struct TruthCase {
  double noise;
  // Upper bounds on relative errors: worstRates for p0 and p1 in the worst voxel, worstShare for
  // p2 there, median for the middle voxel, mean for the map's total.
  double worstRates, worstShare, median, mean;
};

// Sorts its own copy, so the caller's order stays. For an even count it takes the upper of the two
// middle values: of 120, index 60, the 61st smallest. values must not be empty or hold a NaN,
// which std::sort cannot order.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST(Truth, RecommendedOptionsComeCloseToTheTruth) {
  const TruthCase cases[] = {{0.0, 1e-4, 1e-4, 1e-4, 1e-4}, {0.005, 0.015, 0.10, 0.012, 0.01}};
  for (const TruthCase &c : cases) {
    Folder folder;
    PhantomRecipe recipe;
    recipe.noise = c.noise;
    PhantomTruth truth;
    ASSERT_TRUE(PhantomMade(folder.path(), recipe, &truth));
    Outcome run = Voxelfit(folder, With(Recommended, {"dynamic.mnc", "input.txt", "fit"}));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<double>> out = Outputs(folder, "fit");
    // Lets the loop pick the true map by the same q as the output.
    const std::vector<double> *truths[3] = {&truth.p0, &truth.p1, &truth.p2};
    for (int q = 0; q < 3; q++) {
      std::vector<double> errors;
      double fitted = 0, expected = 0;
      for (size_t v = 0; v < truth.p0.size(); v++) {
        // Relative to the truth, so one bound serves maps of different size; it needs a true value
        // above 0.
        errors.push_back(fabs(out[(size_t)q][v] - (*truths[q])[v]) / (*truths[q])[v]);
        fitted += out[(size_t)q][v];
        expected += (*truths[q])[v];
      }
      double worst = *std::max_element(errors.begin(), errors.end());
      EXPECT_LT(worst, q < 2 ? c.worstRates : c.worstShare) << Quantities[q] << " at noise " << c.noise;
      EXPECT_LT(Median(errors), c.median) << Quantities[q] << " at noise " << c.noise;
      // Compares totals, so errors of opposite sign cancel: two equal true values fitted 1 % high
      // and 1 % low give 0 here, though each counts as 1 % above. What remains is a shift of the
      // whole map.
      EXPECT_LT(fabs(fitted / expected - 1), c.mean) << Quantities[q] << " at noise " << c.noise;
    }
  }
}

TEST_F(Noisy, ThreadsAndImageLayoutDoNotChangeABit) {
  // The single-threaded run is the reference for every comparison below, the other layout
  // included.
  ASSERT_EQ(Voxelfit(folder, With(Recommended, {"--threads", "1", "dynamic.mnc", "input.txt", "one"})).status, 0);
  std::vector<std::vector<double>> one = Outputs(folder, "one");
  for (const char *threads : {"2", "7"}) {
    Outcome run = Voxelfit(folder, With(Recommended, {"--threads", threads, "dynamic.mnc", "input.txt", "many"}));
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSameBits(one, Outputs(folder, "many"), std::string(threads) + " threads");
    // The next thread count writes the same names without --clobber, and would be refused if these
    // were still there.
    for (const char *q : Quantities) fs::remove(folder.Path(std::string("many_") + q + ".mnc"));
  }
  // The same voxels with time as the fastest dimension of the file.
  Folder other;
  // Noise and NaN voxel must repeat the fixture's, so that the layout is the one difference
  // between the two phantoms.
  PhantomRecipe recipe;
  recipe.noise = 0.005;
  recipe.nanVoxel = 17;
  recipe.timeFirst = true;
  // This overwrites the fixture's truth; nothing after it in this test uses the old one.
  ASSERT_TRUE(PhantomMade(other.path(), recipe, &truth));
  ASSERT_EQ(Voxelfit(other, With(Recommended, {"dynamic.mnc", "input.txt", "fit"})).status, 0);
  ExpectSameBits(one, Outputs(other, "fit"), "time first");
}

// MINC 1 and MINC 2 inputs, stored as doubles, floats or scaled shorts:
// each voxel is the one-curve fit of its curve as the file gives it.
TEST(Formats, EveryInputFormatFitsItsOwnCurves) {
  struct FormatCase {
    const char *name;
    int32_t format, storedType;
  };
  const FormatCase cases[] = {{"MINC 1, doubles", 1, MincStoreDouble},
                              {"MINC 1, shorts", 1, MincStoreShort},
                              {"MINC 2, floats", 2, MincStoreFloat}};
  for (const FormatCase &c : cases) {
    Folder folder;
    // Of 3 x 5 x 4 = 60 voxels, enough here because the storage format is what varies, not the
    // curves.
    PhantomRecipe recipe = PhantomOfSize(3, 5, 4, 0.005);
    recipe.format = c.format;
    recipe.storedType = c.storedType;
    PhantomTruth truth;
    ASSERT_TRUE(PhantomMade(folder.path(), recipe, &truth));
    Outcome run = Voxelfit(folder, With(Recommended, {"dynamic.mnc", "input.txt", "fit"}));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    std::vector<std::vector<double>> out = Outputs(folder, "fit");
    Image image;
    // Read back after storing: shorts and floats round the phantom's values, and the reference fit
    // must start from the rounded ones to agree bit for bit.
    ReadImage(folder.Path("dynamic.mnc"), &image);
    for (size_t v = 0; v < truth.p0.size(); v++) {
      OneFit fit = FitCurve(truth, CurveOf(image, (int64_t)v, 28), RecommendedStart, RecommendedSettings());
      for (int q = 0; q < 3; q++) {
        ASSERT_TRUE(SameBits(out[(size_t)q][v], fit.p[q])) << c.name << ": voxel " << v;
      }
      // The bit comparison alone would pass if both sides read the same wrong values from the
      // file. The phantom's truth does not come from the file, so this catches a wrong scale.
      EXPECT_NEAR(out[0][v], truth.p0[v], 0.015 * truth.p0[v]) << c.name << ": voxel " << v;
    }
  }
}

// With convfit's own defaults the outputs are the convfit module's result
// on each voxel's curve.
TEST_F(Noisy, DefaultsGiveTheConvfitModulesResult) {
  // Only the start is given, and it must equal the first row passed to the module below.
  // Tolerances, cap and convolution are left out on both sides, so a default that differs between
  // the two shows up as different bits.
  Outcome run = Voxelfit(folder, {"--start", "0.1,0.1,0.1", "dynamic.mnc", "input.txt", "fit"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::vector<double>> out = Outputs(folder, "fit");
  Image image;
  ReadImage(folder.Path("dynamic.mnc"), &image);
  // A sample that includes the first and last of the 120 voxels and leaves out the failing voxel
  // 17.
  for (int64_t v : {0, 1, 23, 64, 119}) {
    std::vector<double> curve = CurveOf(image, v, 28);
    ehost::CallResult call = moduletest::CallBuilt(
        "convfit", moduletest::Args(ehost::Row({0.1, 0.1, 0.1}), ehost::Row(truth.inputSamples),
                                    ehost::Row(truth.sampleTimes), ehost::Row(curve),
                                    ehost::Row(truth.frameStarts), ehost::Row(truth.frameLengths)));
    ASSERT_TRUE(call.ok) << call.error;
    // p points into the array that call owns, so call must outlive the comparisons.
    const double *p = mxGetPr(call.out.get());
    for (int q = 0; q < 3; q++) EXPECT_TRUE(SameBits(out[(size_t)q][(size_t)v], p[q])) << "voxel " << v;
  }
}

TEST_F(Noisy, MaskedVoxelsAreLeftOutAndTheRestUnchanged) {
  // The unmasked run gives the expected value for each voxel that the mask keeps.
  ASSERT_EQ(Voxelfit(folder, With(Recommended, {"dynamic.mnc", "input.txt", "all"})).status, 0);
  Image image;
  ReadImage(folder.Path("all_p0.mnc"), &image);
  std::vector<double> mask(image.values.size());
  // Every third voxel is masked out. The others get 2.5 rather than 1, which shows that a value
  // other than 0 is enough to keep a voxel. Voxel 17 is kept (17 % 3 = 2), so a failed fit is
  // compared too.
  for (size_t v = 0; v < mask.size(); v++) mask[v] = v % 3 == 0 ? 0.0 : 2.5;
  MincWriteLayout layout = {};
  layout.format = MincFormat1;
  layout.storedType = MincStoreShort;
  // The geometry is borrowed from one of voxelfit's own outputs, because a mask of another
  // geometry is refused. image has to stay alive while the layout points into its header.
  layout.dimensionCount = image.header.dimensionCount;
  layout.dimensions = image.header.dimensions;
  MincWriter *writer = nullptr;
  MincMessage message = {};
  // The whole mask in one block: 6 x 5 x 4 = 120 values, the length of mask.
  int64_t start[3] = {0, 0, 0}, count[3] = {6, 5, 4};
  ASSERT_EQ(MincCreateWriter(folder.Path("mask.mnc").c_str(), &layout, &writer, &message), MincOk);
  ASSERT_EQ(MincWriteBlock(writer, start, count, mask.data(), &message), MincOk);
  ASSERT_EQ(MincFinishWriter(writer, &message), MincOk);

  Outcome run = Voxelfit(folder, With(Recommended, {"--mask", "mask.mnc", "dynamic.mnc", "input.txt", "some"}));
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::vector<double>> all = Outputs(folder, "all"), some = Outputs(folder, "some");
  for (size_t v = 0; v < mask.size(); v++) {
    for (size_t q = 0; q < 5; q++) {
      // Left-out voxels are 0 in p0, p1, p2 and cost, the same as a true 0 would be; the exit flag
      // of -2 is what tells them apart.
      double expected = mask[v] != 0 ? all[q][v] : (q == 4 ? -2.0 : 0.0);
      // The second half accepts any NaN for a NaN, whatever its bits.
      EXPECT_TRUE(SameBits(some[q][v], expected) || (isnan(some[q][v]) && isnan(expected)))
          << Quantities[q] << " of voxel " << v;
    }
  }
}

TEST_F(Noisy, OutputsKeepTheGeometryAndTellHowTheyWereMade) {
  Outcome run = Voxelfit(folder, With(Recommended, {"--minc1", "dynamic.mnc", "input.txt", "fit"}));
  ASSERT_EQ(run.status, 0) << run.err;
  Image input;
  ReadImage(folder.Path("dynamic.mnc"), &input);
  for (const char *q : Quantities) {
    std::string path = folder.Path(std::string("fit_") + q + ".mnc");
    // A MINC 1 file is a classic netCDF file, which starts with the letters CDF; this shows that
    // --minc1 took effect.
    EXPECT_EQ(minctest::Bytes(path).substr(0, 3), "CDF") << q;
    Image out;
    ReadImage(path, &out);
    ASSERT_EQ(out.header.dimensionCount, 3);
    for (int d = 0; d < 3; d++) {
      // The header's first three dimensions are the spatial ones even for the dynamic image, so
      // they pair up with the output's by index.
      const MincDimension &a = out.header.dimensions[d], &b = input.header.dimensions[d];
      EXPECT_STREQ(a.name, b.name);
      EXPECT_EQ(a.size, b.size);
      EXPECT_EQ(a.start, b.start);
      EXPECT_EQ(a.step, b.step);
    }
    std::string history = out.header.history;
    // rfind with position 0 matches only at the start of the text: the input's own history must
    // come first, and voxelfit's command line is looked for after it is known to be kept.
    EXPECT_EQ(history.rfind("Tue Dec 22 09:00:00 2026>>> phantom\n", 0), 0u) << history;
    EXPECT_NE(history.find(">>> " VOXELFIT_PROGRAM " --start 0.005,0.002,0.05 --tolx 1e-7"), std::string::npos)
        << history;
    std::set<std::string> names;
    std::string quantity;
    for (int32_t s = 0; s < out.header.variableCount; s++) {
      const MincAttributeSet &set = out.header.variables[s];
      // The attributes that tell how the output was made sit on a variable named voxelfit; the
      // file's other variables are passed over.
      if (strcmp(set.name, "voxelfit") != 0) continue;
      for (int32_t a = 0; a < set.count; a++) {
        names.insert(set.attributes[a].name);
        if (strcmp(set.attributes[a].name, "quantity") == 0) quantity = set.attributes[a].text;
        if (strcmp(set.attributes[a].name, "tolfun") == 0) {
          // Exact equality holds because the setting is stored as a number. This check runs only
          // if the attribute is there; that it is there is checked from names below.
          EXPECT_EQ(set.attributes[a].numbers[0], 1e-2);
        }
      }
    }
    EXPECT_EQ(quantity, q);
    for (const char *name : {"start", "tolx", "tolfun", "max_evals", "convolution", "weights",
                             "time_unit", "input_curve", "sample_times"}) {
      EXPECT_EQ(names.count(name), 1u) << name;
    }
  }
}

// Rewrites input.txt with every other row after the first ten dropped: no
// longer equally spaced.
void ThinInputCurve(const Folder &folder, const PhantomTruth &truth) {
  // The thinned curve goes to uneven.txt, and input.txt stays as it was.
  std::ofstream out(folder.Path("uneven.txt"));
  // 17 significant digits bring a double back unchanged from text, so the kept samples are exactly
  // the phantom's.
  out.precision(17);
  for (size_t i = 0; i < truth.sampleTimes.size(); i++) {
    // Rows 0 to 9 stay, then 10, 12, 14 and so on. The last row is kept even when its index is
    // odd, so the thinned curve still covers the full time span.
    if (i < 10 || i % 2 == 0 || i + 1 == truth.sampleTimes.size()) {
      out << truth.sampleTimes[i] << "\t" << truth.inputSamples[i] << "\n";
    }
  }
}

TEST_F(Noisy, UnevenInputIsResampledOntoTheStepAndSaysSo) {
  ThinInputCurve(folder, truth);
  Outcome run = Voxelfit(folder, With(Recommended, {"--step", "18.090452261306531", "dynamic.mnc",
                                                   "uneven.txt", "fit"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("uneven.txt is not equally spaced: resampled"), std::string::npos) << run.err;
  std::vector<std::vector<double>> out = Outputs(folder, "fit");
  double worst = 0;
  for (size_t v = 0; v < truth.p0.size(); v++) {
    if (v != 17) worst = fmax(worst, fabs(out[0][v] - truth.p0[v]) / truth.p0[v]);
  }
  // The input between the kept samples is now interpolated, so the fits can be near the truth but
  // not equal to the fits on the full curve; hence a bound of 3 % and no comparison of bits.
  EXPECT_LT(worst, 0.03);
}

// The same fit in minutes: rates 60 times larger, the share unchanged
// (not the same bits: the times are other numbers).
TEST_F(Noisy, MinutesGiveRatesPerMinute) {
  ASSERT_EQ(Voxelfit(folder, With(Recommended, {"dynamic.mnc", "input.txt", "s"})).status, 0);
  // Spelled out without Recommended, whose --start holds rates per second and would be wrong by a
  // factor of 60 here.
  Outcome run = Voxelfit(folder, {"--time-unit", "min", "--tolx", "1e-7", "--tolfun", "1e-2", "--max-evals",
                                  "2000", "dynamic.mnc", "input.txt", "min"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::vector<double>> s = Outputs(folder, "s"), min = Outputs(folder, "min");
  for (size_t v = 0; v < truth.p0.size(); v++) {
    if (v == 17) continue;
    // A rate of 0.005 per second must come out as 0.3 per minute, give or take 0.0003. The share
    // p2 has no time in it and is compared without the factor.
    EXPECT_NEAR(min[0][v], 60 * s[0][v], 1e-3 * 60 * s[0][v]) << v;
    EXPECT_NEAR(min[1][v], 60 * s[1][v], 1e-3 * 60 * s[1][v]) << v;
    EXPECT_NEAR(min[2][v], s[2][v], 1e-3 * s[2][v]) << v;
  }
}

// An image that minc-tools' rawtominc makes from the same values has no
// frame times: refused without --frames, and with them the same fits.
TEST_F(Noisy, FramesFromAFileForAnImageWithoutThem) {
  if (std::string(VOXELFIT_RAWTOMINC).empty()) GTEST_SKIP() << "rawtominc not found";
  Image image;
  ReadImage(folder.Path("dynamic.mnc"), &image);
  {
    // Both streams are closed at the end of the block, before rawtominc and voxelfit read the
    // files. The values go out as plain doubles in the machine's byte order, all voxels of frame 1
    // first.
    std::ofstream raw(folder.Path("values.raw"), std::ios::binary);
    raw.write((const char *)image.values.data(), (std::streamsize)(image.values.size() * sizeof(double)));
    std::ofstream frames(folder.Path("frames.txt"));
    // Full precision again: a frame time that lost a digit in the text would change the fits, and
    // the last check compares bits.
    frames.precision(17);
    for (size_t f = 0; f < truth.frameStarts.size(); f++) {
      frames << truth.frameStarts[f] << " " << truth.frameLengths[f] << "\n";
    }
  }
  // The sizes run from slowest to fastest, time first. 28 x 4 x 5 x 6 gives the same 3360 values
  // as the dynamic image, and the outputs are compared by flat voxel number.
  Outcome made = RunIn(folder, {VOXELFIT_RAWTOMINC, "-double", "-input", "values.raw", "plain.mnc", "28", "4", "5", "6"});
  ASSERT_EQ(made.status, 0) << made.err;
  // Uses the same prefix as the next run, which has no --clobber: outputs left behind by this
  // refusal would make that one fail.
  Outcome refused = Voxelfit(folder, With(Recommended, {"plain.mnc", "input.txt", "plain"}));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("voxelfit: plain.mnc: the image has no frame times; give them with --frames"),
            std::string::npos) << refused.err;
  Outcome run = Voxelfit(folder, With(Recommended, {"--frames", "frames.txt", "plain.mnc", "input.txt", "plain"}));
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(Voxelfit(folder, With(Recommended, {"dynamic.mnc", "input.txt", "fit"})).status, 0);
  ExpectSameBits(Outputs(folder, "fit"), Outputs(folder, "plain"), "frames from a file");
}

// Into a log (standard error not a terminal), progress is plain lines, no
// carriage returns.  The fits run to a large cap so that the run outlasts
// the two seconds before progress shows; a machine fast enough to finish
// sooner skips the check.
// Standard error is a file here, not a terminal: every progress line is a
// plain one, never redrawn with "\r".  The delay before progress shows is cut
// to nothing (the variable is there for tests), so the lines come however
// fast the machine; the fit runs long enough for the loop to poll.
TEST(Progress, ALogGetsPlainLines) {
  Folder folder;
  // 4 x 5 x 4 = 80 voxels, the total that every progress line below must show.
  ASSERT_TRUE(PhantomMade(folder.path(), PhantomOfSize(4, 5, 4)));
  // env sets the variable for this one run and leaves the test's own environment alone. Tolerances
  // of 0 keep the fits going towards the cap of 20000 evaluations, which gives the loop time to
  // report.
  Outcome run = RunIn(folder, {"env", "CURVETOOLS_PROGRESS_DELAY_SECONDS=0", VOXELFIT_PROGRAM, "--threads", "1",
                               "--tolx", "0", "--tolfun", "0", "--max-evals", "20000", "dynamic.mnc", "input.txt",
                               "fit"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  std::vector<std::string> lines = programrun::Lines(run.err);
  // Also guards the back() calls below, which need at least one line.
  ASSERT_GE(lines.size(), 2u) << run.err;
  // Each line on standard error must be a progress line, so a stray warning fails the test as
  // well.
  for (const std::string &line : lines) EXPECT_NE(line.find("/80 voxels"), std::string::npos) << line;
  EXPECT_EQ(run.err.back(), '\n');
  EXPECT_EQ(lines.back().find("  80/80 voxels  "), 0u) << run.err;
}

struct BadCase {
  const char *name;
  std::vector<std::string> arguments;
  const char *message;  // a part of the one line on standard error
  // 1 for an input or output that is refused, 2 for a bad command line.
  int status;
};

TEST_F(Noisy, BadInputsAreRefusedWithoutAFile) {
  // Each of these streams is a temporary, closed at the end of its statement, so the files are
  // complete before the first run.
  std::ofstream(folder.Path("notminc.mnc")) << "this is not a MINC file\n";
  std::ofstream(folder.Path("bad.txt")) << "0 1\n10 2\n20 three\n";
  std::ofstream(folder.Path("short.txt")) << "0 1\n";
  std::ofstream(folder.Path("frames.txt")) << "0 10\n10 10\n";
  // The fourth of the five names for prefix fit. The refusal has to come before p0, p1 and p2 are
  // written, or the folder's names would change.
  std::ofstream(folder.Path("fit_cost.mnc")) << "already here";
  // A static image (no time dimension), and a mask of another size.
  Image image;
  ReadImage(folder.Path("dynamic.mnc"), &image);
  for (const char *name : {"static.mnc", "smallmask.mnc"}) {
    MincDimension dims[3];
    // Copies the entries, so shrinking dims[0] below leaves the header of image as it was. What
    // the entries may point to still belongs to image.
    memcpy(dims, image.header.dimensions, sizeof dims);
    if (strcmp(name, "smallmask.mnc") == 0) dims[0].size = 5;
    MincWriteLayout layout = {};
    layout.format = MincFormat2;
    layout.storedType = MincStoreFloat;
    layout.dimensionCount = 3;
    layout.dimensions = dims;
    // 6 x 5 x 4 = 120 ones for static.mnc, 5 x 5 x 4 = 100 for smallmask.mnc. The length must
    // match count below.
    std::vector<double> ones((size_t)(dims[0].size * 5 * 4), 1.0);
    MincWriter *writer = nullptr;
    MincMessage message = {};
    int64_t start[3] = {0, 0, 0}, count[3] = {dims[0].size, 5, 4};
    ASSERT_EQ(MincCreateWriter(folder.Path(name).c_str(), &layout, &writer, &message), MincOk);
    ASSERT_EQ(MincWriteBlock(writer, start, count, ones.data(), &message), MincOk);
    ASSERT_EQ(MincFinishWriter(writer, &message), MincOk);
  }
  const std::vector<BadCase> cases = {
      {"missing image", {"nothere.mnc", "input.txt", "out"}, "nothere.mnc: no such file", 1},
      {"not a MINC image", {"notminc.mnc", "input.txt", "out"}, "notminc.mnc: not a MINC file", 1},
      {"no frames", {"static.mnc", "input.txt", "out"}, "static.mnc: the image has no time dimension", 1},
      {"input not parsed", {"dynamic.mnc", "bad.txt", "out"}, "bad.txt: line 3: expected 2 numbers per line", 1},
      {"input too short", {"dynamic.mnc", "short.txt", "out"}, "short.txt: needs at least two samples", 1},
      {"input missing", {"dynamic.mnc", "none.txt", "out"}, "none.txt: cannot open", 1},
      {"frames file of another count", {"--frames", "frames.txt", "dynamic.mnc", "input.txt", "out"},
       "frames.txt: 2 frames, but dynamic.mnc has 28", 1},
      {"mask of another geometry", {"--mask", "smallmask.mnc", "dynamic.mnc", "input.txt", "out"},
       "smallmask.mnc: the mask's geometry differs", 1},
      {"output folder missing", {"dynamic.mnc", "input.txt", "nowhere/out"}, "nowhere/out_p0.mnc", 1},
      {"output exists", {"dynamic.mnc", "input.txt", "fit"}, "fit_cost.mnc", 1},
      {"bad start", {"--start", "1,2", "dynamic.mnc", "input.txt", "out"}, "--start: expected three numbers", 2},
      {"bad tolerance", {"--tolx", "-1", "dynamic.mnc", "input.txt", "out"}, "--tolx: must be a number >= 0", 2},
      {"bad cap", {"--max-evals", "0", "dynamic.mnc", "input.txt", "out"}, "--max-evals: must be a whole number >= 1", 2},
      {"bad unit", {"--time-unit", "h", "dynamic.mnc", "input.txt", "out"}, "--time-unit: expected s or min", 2},
      {"unknown option", {"--fast", "dynamic.mnc", "input.txt", "out"}, "unknown option \"--fast\"", 2},
      {"two operands", {"dynamic.mnc", "input.txt"}, "expected a dynamic image, an input curve file", 2},
  };
  // Taken once all the inputs exist, so that a name added later can only come from a run.
  std::set<std::string> before = folder.Names();
  for (const BadCase &c : cases) {
    Outcome run = Voxelfit(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    // Only the first line is examined, since a bad command line may print more after it. Without a
    // newline, find gives npos and the whole text is taken.
    std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first.rfind("voxelfit: ", 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(first.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(folder.Names(), before) << c.name;
  }
  // Comparing names cannot show that an existing file was overwritten, so its content is checked
  // as well.
  EXPECT_EQ(minctest::Bytes(folder.Path("fit_cost.mnc")), "already here");
}

TEST_F(Noisy, ClobberReplacesEveryOutput) {
  std::ofstream(folder.Path("fit_cost.mnc")) << "already here";
  Outcome run = Voxelfit(folder, With(Recommended, {"--clobber", "dynamic.mnc", "input.txt", "fit"}));
  ASSERT_EQ(run.status, 0) << run.err;
  // Outputs reads each file as a MINC image and records a failure otherwise, which the placeholder
  // text in fit_cost.mnc would cause had it not been replaced.
  EXPECT_EQ(Outputs(folder, "fit").size(), 5u);
}

// Blocks of the shared-out run: a quarter of what is left per process,
// whole claims of 64, at least one claim per thread, never more than is
// left or than one message holds.
TEST(ShareBlock, BlocksShrinkInWholeClaims) {
  struct BlockCase {
    const char *name;
    int64_t remaining;
    int32_t processes, threads, frames;
    int64_t expected;
  };
  // Worked through: 18000 / 4 processes / 4 = 1125, rounded up to 18 claims of 64 = 1152. 1000 / 4
  // / 4 = 62.5 would give 64, but 5 threads need 320. With 3 threads the least is 192, cut to the
  // 100 left. In the last row 9586944 voxels x 28 frames x 8 bytes is 2147475456, just under 2^31;
  // another claim of 64 would go over.
  const BlockCase cases[] = {
      {"a quarter per process, rounded up to 64", 18000, 4, 3, 28, 1152},
      {"at least 64 per thread", 1000, 4, 5, 28, 320},
      {"never more than is left", 100, 2, 3, 28, 100},
      {"nothing left", 0, 3, 2, 28, 0},
      {"one message's worth", 4000000000, 2, 1, 28, 9586944},
  };
  for (const BlockCase &c : cases) {
    EXPECT_EQ(ShareBlock(c.remaining, c.processes, c.threads, c.frames), c.expected) << c.name;
  }
}

TEST(MpiRun, ProcessesWriteWhatOneProcessWrites) {
  if (std::string(VOXELFIT_MPIRUN).empty()) GTEST_SKIP() << "built without MPI";
  // Enough voxels for many blocks, with a failed fit among them.
  Folder folder;
  // 20 x 10 x 10 = 2000 voxels; the failing one, 1234, lies well inside, so its NaN results also
  // have to travel between processes.
  PhantomRecipe recipe = PhantomOfSize(20, 10, 10, 0.005);
  recipe.nanVoxel = 1234;
  ASSERT_TRUE(PhantomMade(folder.path(), recipe));
  ASSERT_EQ(Voxelfit(folder, With(Recommended, {"dynamic.mnc", "input.txt", "one"})).status, 0);
  for (const char *processes : {"3", "4"}) {
    // --oversubscribe lets mpirun start more processes than the machine has slots, and
    // --allow-run-as-root lets it start in containers that run as root. --clobber is needed
    // because both process counts write the prefix many.
    std::vector<std::string> words = {VOXELFIT_MPIRUN, "-np", processes, "--oversubscribe",
                                      "--allow-run-as-root", VOXELFIT_PROGRAM, "--threads", "1", "--clobber"};
    Outcome run = RunIn(folder, With(words, With(Recommended, {"dynamic.mnc", "input.txt", "many"})));
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSameBits(Outputs(folder, "one"), Outputs(folder, "many"), std::string(processes) + " processes");
  }
  // A refused input ends every process, with one message from process 0.
  std::vector<std::string> words = {VOXELFIT_MPIRUN, "-np", "3", "--oversubscribe", "--allow-run-as-root",
                                    VOXELFIT_PROGRAM, "nothere.mnc", "input.txt", "none"};
  Outcome run = RunIn(folder, words);
  // Any status but 0 will do, as the number reported here is mpirun's.
  EXPECT_NE(run.status, 0);
  size_t first = run.err.find("voxelfit: nothere.mnc: no such file");
  ASSERT_NE(first, std::string::npos) << run.err;
  // Searching on from just past the first message finds a second one from any process. Only
  // voxelfit's own prefix is looked for, so lines that mpirun adds about the failed run do no
  // harm.
  EXPECT_EQ(run.err.find("voxelfit: ", first + 1), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder.Path("none_p0.mnc")));
}

}  // namespace
