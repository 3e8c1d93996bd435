// Where a batch fit's time goes, path by path, on one thread: each path's
// voxel-fits per second through FitBatch, the evaluations the fits took,
// the cost alone timed for as many evaluations (LaneCosts with the path's
// lanes per call, or the single-curve cost), so the rest is the simplex
// steps and the engine; and the terms per second of the whole fit and of
// the cost alone against this processor's limit measured in the same run
// (the term limit for the direct form, the recursion's chain for the
// recursive one).  Prints Markdown rows for voxelfit_bench.sh, progress on
// standard error.
//
// usage: bench_lane_fit [--tiny] [--path NAME]... [--label TEXT]
//   --path   scalar, plain, sse2, avx2 or avx512 (default: scalar and every
//            lane path this build and processor run); scalar always runs,
//            since the lanes' results are checked against its bits
//   --label  put before each row's name (a build's ceiling, say)
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/lane_fit_data.h"
#include "bench/machine_limits.h"
#include "kernel/lanes/lane_cost.h"
#include "parallel/batch/fit_batch.h"

using namespace curvetools;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Scale {
  int32_t curves;
  int32_t minRuns;
  double minSeconds;    // of the fits' runs together
  double limitSeconds;  // of one measurement of a limit
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// Where results go so that nothing measured is optimised away.
volatile double gSink;

// Units per second of a limit: rounds calibrated to about limitSeconds,
// the median of three measurements.  measure(rounds) returns its units.
template <class Measure>
double LimitRate(const Scale &scale, Measure measure) {
  int64_t rounds = 1 << 14;
  for (;;) {
    const double begun = Now();
    measure(rounds);
    if (Now() - begun > scale.limitSeconds / 8 || rounds > (int64_t{1} << 40)) break;
    rounds *= 2;
  }
  rounds *= 8;
  double rates[3];
  for (double &rate : rates) {
    const double begun = Now();
    const double units = measure(rounds);
    rate = units / (Now() - begun);
  }
  std::sort(rates, rates + 3);
  return rates[1];
}

struct Problem {
  LaneFitCurves data;
  ConvModel model;
  ConvCostOptions options;
  double start[3] = {0.005, 0.002, 0.05};
};

struct Fits {
  std::vector<double> x, fval;
  std::vector<int32_t> exitFlag, evaluations, iterations;
  int64_t total = 0;  // evaluations of every fit
};

bool SameBits(const Fits &a, const Fits &b) {
  return memcmp(a.x.data(), b.x.data(), a.x.size() * sizeof(double)) == 0 &&
         memcmp(a.fval.data(), b.fval.data(), a.fval.size() * sizeof(double)) == 0 &&
         a.exitFlag == b.exitFlag && a.evaluations == b.evaluations &&
         a.iterations == b.iterations;
}

// The README's options for seconds and Bq/mL, on one thread, on path.
bool MakeRequest(const Problem &p, const FitPath &path, Fits *fits, FitRequest *request) {
  const int32_t curves = p.data.curves, frames = p.model.frameCount;
  fits->x.assign((size_t)curves * 3, 0);
  fits->fval.assign((size_t)curves, 0);
  fits->exitFlag.assign((size_t)curves, 0);
  fits->evaluations.assign((size_t)curves, 0);
  fits->iterations.assign((size_t)curves, 0);
  FitRequestDefaults(request);
  request->model = p.model;
  request->n = 3;
  request->start = {p.start, 0, 1};
  request->settings.coordinateTolerance = 1e-7;
  request->settings.valueTolerance = 1e-2;
  request->settings.evaluationCap = 2000;
  request->cost = p.options;
  request->curves = {p.data.values.data(), curves, 1, frames, nullptr};
  request->results.x = fits->x.data();
  request->results.curveStride = 3;
  request->results.coordinateStride = 1;
  request->results.fval = fits->fval.data();
  request->results.exitFlag = fits->exitFlag.data();
  request->results.evaluations = fits->evaluations.data();
  request->results.iterations = fits->iterations.data();
  request->threads = 1;
  request->path = path;
  const FitRule rule = FitCheckRequest(request);
  if (rule != FitRuleGood) {
    fprintf(stderr, "bench_lane_fit: the request must be %s\n", FitRuleText(rule));
    return false;
  }
  return true;
}

// The batch fit of a checked request, run again and again into fits.
class FitLoop {
 public:
  bool Prepare(const Problem &p, const FitPath &path, Fits *fits) {
    fits_ = fits;
    if (!MakeRequest(p, path, fits, &request_)) return false;
    workspace_.resize((size_t)FitBatchWorkspaceTotal(&request_));
    return true;
  }
  bool Run() {
    ParallelOutcome outcome;
    if (!FitBatch(&request_, workspace_.data(), &outcome)) {
      fprintf(stderr, "bench_lane_fit: the batch fit on %s did not finish\n",
              FitPathName(&request_.path));
      return false;
    }
    fits_->total = 0;
    for (int32_t e : fits_->evaluations) fits_->total += e;
    return true;
  }

 private:
  FitRequest request_;
  std::vector<double> workspace_;
  Fits *fits_ = nullptr;
};

// Points near the fits' own: four per curve, each coordinate moved by a
// few parts in a thousand, so that successive evaluations differ.
std::vector<double> NearbyPoints(const Fits &fits, int32_t curves) {
  std::vector<double> pool((size_t)curves * 4 * 3);
  for (int32_t q = 0; q < 4; ++q)
    for (int32_t k = 0; k < curves; ++k) {
      const double d = 0.002 * (q - 1.5);
      double *point = pool.data() + ((size_t)q * curves + k) * 3;
      point[0] = fits.x[(size_t)k * 3] * (1 + d);
      point[1] = fits.x[(size_t)k * 3 + 1] * (1 - d);
      point[2] = fits.x[(size_t)k * 3 + 2] * (1 + 2 * d);
    }
  return pool;
}

// The cost alone for as many evaluations as the fits took, on their path:
// evaluation i is the i-th pool point (mod its size) on curve i mod
// curves, as the fits would have it; the lanes K points per call.
class CostLoop {
 public:
  CostLoop(const Problem &p, const FitPath &path, const Fits &fits)
      : p_(p), path_(path), evaluations_(fits.total), pool_(NearbyPoints(fits, p.data.curves)),
        model_(p.model), cost_{&model_, nullptr, &p.options} {
    const int32_t K = path.lanes;
    if (path.kind == FitPathScalar) {
      scratch_.resize((size_t)ConvCostScratchDoubles(p.model.sampleCount, p.model.frameCount));
      cost_.scratch = scratch_.data();
    } else {
      storage_.resize((size_t)LanePlanDoubles(&p.model));
      LanePlanBuild(&p.model, &p.options, storage_.data(), &plan_);
      scratch_.resize((size_t)LaneCostScratchDoubles(&p.model, K));
      at_.resize((size_t)K);
      measured_.resize((size_t)K);
      costs_.resize((size_t)K);
    }
  }
  void Run() {
    const int32_t curves = p_.data.curves, frames = p_.model.frameCount, K = path_.lanes;
    const int64_t points = (int64_t)pool_.size() / 3;
    const double *values = p_.data.values.data();
    double sink = 0;
    if (path_.kind == FitPathScalar) {
      for (int64_t i = 0; i < evaluations_; ++i) {
        model_.measuredValues = values + (i % curves) * frames;
        sink += ConvModelCostWithOptions(pool_.data() + (i % points) * 3, (void *)&cost_);
      }
    } else {
      for (int64_t i = 0; i < evaluations_; i += K) {
        const int32_t lanes = evaluations_ - i < K ? (int32_t)(evaluations_ - i) : K;
        for (int32_t l = 0; l < lanes; ++l) {
          at_[(size_t)l] = pool_.data() + ((i + l) % points) * 3;
          measured_[(size_t)l] = values + ((i + l) % curves) * frames;
        }
        LaneCosts(path_.lanePath, &plan_, lanes, at_.data(), measured_.data(), scratch_.data(),
                  costs_.data());
        for (int32_t l = 0; l < lanes; ++l) sink += costs_[(size_t)l];
      }
    }
    gSink = sink;
  }

 private:
  const Problem &p_;
  FitPath path_;
  int64_t evaluations_;
  std::vector<double> pool_;
  ConvModel model_;
  ConvOptionsCost cost_;
  std::vector<double> storage_, scratch_, costs_;
  LanePlan plan_ = {};
  std::vector<double *> at_;
  std::vector<const double *> measured_;
};

// The fits once for their results, then fits and the cost alone in turn
// (so that a change of the machine's load falls on both) until each has
// run minRuns times and the fits minSeconds; the median seconds of each.
bool TimeInTurn(const Problem &p, const FitPath &path, const Scale &scale, Fits *fits,
                double *fitSeconds, double *costSeconds, int32_t *runs) {
  FitLoop fit;
  if (!fit.Prepare(p, path, fits) || !fit.Run()) return false;
  CostLoop cost(p, path, *fits);
  std::vector<double> fitTimes, costTimes;
  double total = 0;
  while ((int32_t)fitTimes.size() < scale.minRuns || total < scale.minSeconds) {
    double begun = Now();
    if (!fit.Run()) return false;
    fitTimes.push_back(Now() - begun);
    total += fitTimes.back();
    begun = Now();
    cost.Run();
    costTimes.push_back(Now() - begun);
  }
  *fitSeconds = Median(fitTimes);
  *costSeconds = Median(costTimes);
  *runs = (int32_t)fitTimes.size();
  return true;
}

struct Named {
  const char *name;
  FitPath path;
};

// scalar, then every lane path this build and processor run, at its most lanes.
std::vector<Named> AvailablePaths() {
  std::vector<Named> paths = {{"scalar", {FitPathScalar, LanePlain, 1}}};
  for (LanePath lane : {LanePlain, LaneSse2, LaneAvx2, LaneAvx512})
    if (LanePathAvailable(lane))
      paths.push_back({LanePathName(lane), {FitPathLanes, lane, FitPathMaxLanes(lane)}});
  return paths;
}

// One form's rows on every chosen path.
bool RunForm(const char *formName, ConvConvolution form, const std::vector<Named> &paths,
             const Scale &scale, const std::string &label) {
  Problem p;
  LaneFitData(scale.curves, 200, 0.005, &p.data);
  p.model = {p.data.times.data(), p.data.input.data(), (int32_t)p.data.times.size(),
             (int32_t)p.data.frameStarts.size(), (int32_t)p.data.frameStarts.size(),
             p.data.frameStarts.data(), p.data.frameLengths.data(), nullptr};
  p.options = {form, nullptr};
  const int64_t n = p.model.sampleCount;
  const bool direct = form == ConvConvolutionDirect;
  // The lanes work a curve out only as far as the frames read it: the
  // samples up to the plan's reach.
  std::vector<double> planStorage((size_t)LanePlanDoubles(&p.model));
  LanePlan plan;
  LanePlanBuild(&p.model, &p.options, planStorage.data(), &plan);
  const int64_t reach = plan.reach;
  const int32_t bits = LimitVectorBits();
  Fits scalar;
  for (const Named &named : paths) {
    fprintf(stderr, "== lanes: %s, %s\n", formName, named.name);
    const FitPath &path = named.path;
    Fits fits;
    double fitSeconds = 0, costSeconds = 0;
    int32_t runs = 0;
    if (!TimeInTurn(p, path, scale, &fits, &fitSeconds, &costSeconds, &runs)) return false;
    if (path.kind == FitPathScalar) scalar = fits;
    const double limit =
        direct ? LimitRate(scale, [](int64_t rounds) {
                   gSink = TermThroughput(rounds);
                   return (double)(rounds * TermsPerRound());
                 })
               : LimitRate(scale, [&](int64_t rounds) {
                   gSink = RecurrenceThroughput(rounds, path.lanes);
                   return (double)(rounds * path.lanes);
                 });

    // Terms per evaluation, those the path forms: the direct sum's
    // products, or one step of the recursion per sample.
    const int64_t formed = path.kind == FitPathLanes ? reach : n;
    const int64_t terms = direct ? formed * (formed + 1) / 2 : formed;
    const double E = (double)fits.total;
    const double fitNs = fitSeconds / E * 1e9, costNs = costSeconds / E * 1e9;
    const double share = costSeconds / fitSeconds;
    const char *bitsSame = SameBits(fits, scalar) ? "yes" : "no";
    const bool lanes = path.kind == FitPathLanes;
    char size[160], against[160];
    if (lanes) {
      snprintf(size, sizeof size,
               "%d curves, N = %lld, %d frames, 1 thread, %d lanes (LaneCountMax)",
               p.data.curves, (long long)n, p.model.frameCount, path.lanes);
      snprintf(against, sizeof against, "LaneCosts on %s, %d points per call", named.name,
               path.lanes);
    } else {
      snprintf(size, sizeof size,
               "%d curves, N = %lld, %d frames, 1 thread, one fit at a time (inside the cost: %s)",
               p.data.curves, (long long)n, p.model.frameCount,
               InstructionSetName(WidestInstructionSet()));
      snprintf(against, sizeof against, "ConvModelCostWithOptions, one point per call");
    }
    printf("| %slockstep, where the time goes, %s, %s | %s | %.0f voxel-fits/s, %lld evaluations, "
           "%.1f ns per evaluation per lane (median of %d) | the cost alone for the same "
           "evaluations: %s, in turn with the fits | %.1f ns per evaluation per lane | the cost "
           "%.2f of the fit time, the rest (simplex steps, engine) %.2f = %.1f ns; the same bits "
           "as scalar: %s |\n",
           label.c_str(), formName, named.name, size, p.data.curves / fitSeconds,
           (long long)fits.total, fitNs, runs, against, costNs, share, 1 - share,
           fitNs - costNs, bitsSame);

    const double whole = E * terms / fitSeconds, alone = E * terms / costSeconds;
    const int32_t vectors = (path.lanes * 64 + bits - 1) / bits;
    char limitText[240];
    if (direct)
      snprintf(limitText, sizeof limitText,
               "TermThroughput: s = s + (x*y)*h in registers, %d-bit vectors, this run", bits);
    else
      snprintf(limitText, sizeof limitText,
               "the recursion's own limit: s = r*s + f*b in %d lane%s at once (%d %d-bit "
               "vector%s), each step waiting for the one before (latency-bound), this run",
               path.lanes, path.lanes == 1 ? "" : "s", vectors, bits, vectors == 1 ? "" : "s");
    char formedText[120];
    if (path.kind == FitPathLanes)
      snprintf(formedText, sizeof formedText,
               "%s = %lld terms per evaluation (the frames read R = %lld of the N = %lld samples)",
               direct ? "R(R+1)/2" : "R", (long long)terms, (long long)reach, (long long)n);
    else
      snprintf(formedText, sizeof formedText, "%s = %lld terms per evaluation",
               direct ? "N(N+1)/2" : "N", (long long)terms);
    printf("| %slockstep throughput against the term limit, %s, %s | %s, %d lane%s | %.2f "
           "Gterms/s over the whole fit, %.2f over the cost alone | "
           "%s | %.2f Gterms/s | whole fit %.3f, cost alone %.3f of the limit |\n",
           label.c_str(), formName, named.name, formedText,
           path.lanes, path.lanes == 1 ? "" : "s", whole / 1e9, alone / 1e9, limitText,
           limit / 1e9, whole / limit, alone / limit);
    fflush(stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  Scale scale = {1000, 3, 1.0, 0.05};
  std::string label;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--tiny") == 0) {
      scale = {64, 1, 0.0, 0.002};
    } else if (strcmp(argv[i], "--path") == 0 && i + 1 < argc) {
      names.push_back(argv[++i]);
    } else if (strcmp(argv[i], "--label") == 0 && i + 1 < argc) {
      label = argv[++i];
    } else {
      fprintf(stderr, "bench_lane_fit: unknown argument %s\n"
                      "usage: bench_lane_fit [--tiny] [--path NAME]... [--label TEXT]\n", argv[i]);
      return 2;
    }
  }
  const std::vector<Named> available = AvailablePaths();
  std::vector<Named> paths = {available[0]};
  for (const Named &named : available)
    if (named.path.kind == FitPathLanes &&
        (names.empty() || std::find(names.begin(), names.end(), named.name) != names.end()))
      paths.push_back(named);
  for (const std::string &name : names) {
    bool found = false;
    for (const Named &named : available) found = found || name == named.name;
    if (!found) {
      fprintf(stderr, "bench_lane_fit: --path %s: not a path this build and processor run\n",
              name.c_str());
      return 2;
    }
  }
  for (const Named &named : paths)
    if (named.path.lanes > RecurrenceLanesMax()) {
      fprintf(stderr, "bench_lane_fit: %s's %d lanes pass the recursion limit's %d\n",
              named.name, named.path.lanes, RecurrenceLanesMax());
      return 1;
    }
  return RunForm("direct", ConvConvolutionDirect, paths, scale, label) &&
                 RunForm("recursive", ConvConvolutionRecursive, paths, scale, label)
             ? 0
             : 1;
}
