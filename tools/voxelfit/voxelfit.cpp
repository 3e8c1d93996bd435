// voxelfit: fits the convolution model to every voxel's curve of a dynamic
// MINC image and writes the parameters, the cost and the exit flag as five
// images.  Rank 0 reads everything and checks it before any fit starts,
// shares the voxels out among the processes on demand, gathers and
// writes; a single process does all of it.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "conv_fit.h"
#include "curve_text.h"
#include "curvetools_version.h"
#include "fit_outputs.h"
#include "minc_header.h"
#include "minc_history.h"
#include "minc_volume_read.h"
#include "process_group.h"
#include "thread_count.h"
#include "voxel_fit.h"
#include "voxel_share.h"
#include "voxelfit_options.h"

namespace {

const char ProgramName[] = "voxelfit";

enum ExitStatus { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int Complain(const char *text) {
  fprintf(stderr, "%s: %s\n", ProgramName, text);
  return ExitFailed;
}

// What every process needs to fit: the model's arrays and the settings.
struct Problem {
  std::vector<double> sampleTimes, inputSamples, frameStarts, frameLengths;
  std::vector<double> weights;  // empty: unweighted
  int32_t convolution;          // a ConvConvolution
  double start[3];
  SimplexSettings settings;
};

// What rank 0 alone holds: the image, the voxels to fit, the outputs.
struct Image {
  MincReader *reader = nullptr;
  std::vector<MincDimension> spatial;  // the output geometry
  int64_t voxels = 0;
  int64_t inner = 1;                   // voxels before the time dimension
  int32_t frames = 0;
  std::vector<double> values;          // the whole image, column-major
  std::vector<int64_t> offsets;        // of each voxel to fit: its frame 0
  std::vector<int64_t> voxelOf;        // and its index among the voxels
  FitOutputs outputs;
  bool outputsOpen = false;
  ~Image() {
    if (outputsOpen) CloseFitOutputs(&outputs);
    MincCloseReader(reader);
  }
};

bool HasVariable(const MincHeader *header, const char *name) {
  for (int32_t v = 0; v < header->variableCount; v++) {
    if (strcmp(header->variables[v].name, name) == 0) return true;
  }
  return false;
}

// The input curve on equally spaced sample times, in the fit's unit.
int ReadInputCurve(const VoxelfitOptions &o, Problem *p) {
  std::vector<double> columns[2];
  char message[600];
  if (!ReadColumns(o.inputCurve, 2, columns, message, sizeof message)) return Complain(message);
  std::vector<double> &times = columns[0];
  char text[700];
  if (times.size() < 2) {
    snprintf(text, sizeof text, "%s: needs at least two samples", o.inputCurve);
    return Complain(text);
  }
  if (times.size() > (size_t)INT32_MAX) {
    snprintf(text, sizeof text, "%s: too many samples", o.inputCurve);
    return Complain(text);
  }
  for (size_t i = 1; i < times.size(); i++) {
    if (!(times[i] > times[i - 1])) {
      snprintf(text, sizeof text, "%s: line %zu: times must increase", o.inputCurve, i + 1);
      return Complain(text);
    }
  }
  double step = o.step;
  if (o.minutes) {
    for (double &t : times) t /= 60;
    step /= 60;
  }
  bool even = EquallySpaced(times.data(), (int32_t)times.size());
  double h = times[1] - times[0];
  if (even && (step == 0 || fabs(step - h) <= 1e-9 * h)) {
    p->sampleTimes = times;
    p->inputSamples = columns[1];
    return ExitDone;
  }
  if (step == 0) {
    snprintf(text, sizeof text, "%s: times are not equally spaced; give --step to resample", o.inputCurve);
    return Complain(text);
  }
  ResampleCurve(times, columns[1], step, &p->sampleTimes, &p->inputSamples);
  if (p->sampleTimes.size() < 2) {
    snprintf(text, sizeof text, "%s: --step %g leaves fewer than two samples", o.inputCurve, o.step);
    return Complain(text);
  }
  fprintf(stderr, "%s: %s is %s: resampled by linear interpolation every %g s, %zu samples\n",
          ProgramName, o.inputCurve, even ? "spaced otherwise" : "not equally spaced", o.step,
          p->sampleTimes.size());
  return ExitDone;
}

// Frame starts and lengths: from --frames, else from the image.
int ReadFrames(const VoxelfitOptions &o, const MincHeader *header, int32_t frames, Problem *p) {
  char text[800];
  if (o.frames != nullptr) {
    std::vector<double> columns[2];
    char message[600];
    if (!ReadColumns(o.frames, 2, columns, message, sizeof message)) return Complain(message);
    if (columns[0].size() != (size_t)frames) {
      snprintf(text, sizeof text, "%s: %zu frames, but %s has %d", o.frames, columns[0].size(), o.image,
               (int)frames);
      return Complain(text);
    }
    p->frameStarts = columns[0];
    p->frameLengths = columns[1];
  } else {
    if (!HasVariable(header, "time")) {
      snprintf(text, sizeof text, "%s: the image has no frame times; give them with --frames", o.image);
      return Complain(text);
    }
    p->frameStarts.assign(header->frameStarts, header->frameStarts + frames);
    p->frameLengths.assign(header->frameLengths, header->frameLengths + frames);
  }
  const char *from = o.frames != nullptr ? o.frames : o.image;
  for (int32_t f = 0; f < frames; f++) {
    if (!isfinite(p->frameStarts[f]) || !isfinite(p->frameLengths[f]) || p->frameLengths[f] < 0) {
      snprintf(text, sizeof text, "%s: frame %d has no valid start and length", from, (int)f + 1);
      return Complain(text);
    }
    if (f > 0 && p->frameStarts[f] < p->frameStarts[f - 1]) {
      snprintf(text, sizeof text, "%s: frame %d starts before frame %d (frames must be in order)", from,
               (int)f + 1, (int)f);
      return Complain(text);
    }
  }
  if (o.minutes) {
    for (double &t : p->frameStarts) t /= 60;
    for (double &t : p->frameLengths) t /= 60;
  }
  return ExitDone;
}

// One weight per frame: from a file (one a line), or the frame lengths.
int ReadWeights(const VoxelfitOptions &o, Problem *p) {
  if (o.weights == nullptr) return ExitDone;
  char text[800];
  if (strcmp(o.weights, "lengths") == 0) {
    p->weights = p->frameLengths;
  } else {
    std::vector<double> column[1];
    char message[600];
    if (!ReadColumns(o.weights, 1, column, message, sizeof message)) return Complain(message);
    if (column[0].size() != p->frameStarts.size()) {
      snprintf(text, sizeof text, "%s: %zu weights for %zu frames", o.weights, column[0].size(),
               p->frameStarts.size());
      return Complain(text);
    }
    p->weights = column[0];
  }
  if (!ConvCheckWeights((int32_t)p->weights.size(), p->weights.data())) {
    snprintf(text, sizeof text, "%s: a weight is negative", o.weights);
    return Complain(text);
  }
  return ExitDone;
}

bool SameGeometry(const MincDimension &a, const MincDimension &b) {
  if (strcmp(a.name, b.name) != 0 || a.size != b.size) return false;
  double scale = fabs(a.step) > 0 ? fabs(a.step) : 1;
  if (fabs(a.start - b.start) > 1e-4 * scale || fabs(a.step - b.step) > 1e-4 * scale) return false;
  for (int i = 0; i < 3; i++) {
    if (fabs(a.cosines[i] - b.cosines[i]) > 1e-6) return false;
  }
  return true;
}

// The mask's values on the output geometry; an empty vector for no mask.
int ReadMask(const VoxelfitOptions &o, const Image &image, std::vector<double> *mask) {
  if (o.mask == nullptr) return ExitDone;
  MincReader *reader = nullptr;
  MincMessage message = {};
  if (MincOpenReader(o.mask, &reader, &message) != MincOk) return Complain(message.text);
  const MincHeader *header = MincReaderHeader(reader);
  bool same = header->dimensionCount == (int32_t)image.spatial.size();
  for (int32_t d = 0; same && d < header->dimensionCount; d++) {
    same = SameGeometry(header->dimensions[d], image.spatial[(size_t)d]);
  }
  if (!same) {
    MincCloseReader(reader);
    char text[1200];
    snprintf(text, sizeof text, "%s: the mask's geometry differs from %s's (dimensions, sizes, starts, steps)",
             o.mask, o.image);
    return Complain(text);
  }
  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  for (int32_t d = 0; d < header->dimensionCount; d++) count[d] = header->dimensions[d].size;
  MincStatus status = MincOk;
  try {
    mask->resize((size_t)image.voxels);
    status = MincReadBlock(reader, start, count, mask->data(), &message);
  } catch (...) {
    status = MincFail(&message, MincFailed, "%s: out of memory", o.mask);
  }
  MincCloseReader(reader);
  if (status != MincOk) return Complain(message.text);
  return ExitDone;
}

std::string CommandLine(int argc, char *argv[]) {
  std::string line;
  for (int i = 0; i < argc; i++) {
    if (i > 0) line += ' ';
    std::string arg = argv[i];
    if (arg.empty() || arg.find_first_of(" \t'\"\\$") != std::string::npos) {
      std::string quoted = "'";
      for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      line += quoted + "'";
    } else {
      line += arg;
    }
  }
  return line;
}

// The fit's settings as attributes of the group variable "voxelfit"; the
// deques keep every value where its attribute points.
struct Provenance {
  std::deque<std::string> texts;
  std::deque<std::vector<double>> numbers;
  std::vector<MincAttribute> attributes;
  MincAttributeSet set = {};

  void Text(const char *name, const std::string &value) {
    texts.push_back(value);
    MincAttribute a = {};
    snprintf(a.name, sizeof a.name, "%s", name);
    a.type = 2;  // NC_CHAR
    a.length = (int32_t)value.size();
    a.text = (char *)texts.back().c_str();
    attributes.push_back(a);
  }
  void Numbers(const char *name, const std::vector<double> &values) {
    numbers.push_back(values);
    MincAttribute a = {};
    snprintf(a.name, sizeof a.name, "%s", name);
    a.type = 6;  // NC_DOUBLE
    a.length = (int32_t)values.size();
    a.numbers = numbers.back().data();
    attributes.push_back(a);
  }
  void Finish() {
    snprintf(set.name, sizeof set.name, "voxelfit");
    set.count = (int32_t)attributes.size();
    set.attributes = attributes.data();
  }
};

void DescribeFit(const VoxelfitOptions &o, const Problem &p, Provenance *prov) {
  prov->Text("version", CURVETOOLS_VERSION);
  prov->Text("input_image", o.image);
  prov->Text("input_curve", o.inputCurve);
  prov->Text("frames", o.frames != nullptr ? o.frames : "image");
  prov->Text("mask", o.mask != nullptr ? o.mask : "none");
  prov->Text("time_unit", o.minutes ? "min" : "s");
  prov->Numbers("sample_times", {p.sampleTimes.front(), p.sampleTimes[1] - p.sampleTimes[0],
                                 (double)p.sampleTimes.size()});
  prov->Numbers("start", {p.start[0], p.start[1], p.start[2]});
  prov->Numbers("tolx", {o.tolx});
  prov->Numbers("tolfun", {o.tolfun});
  prov->Numbers("max_evals", {(double)o.maxEvals});
  prov->Text("convolution", o.convolution == ConvolutionRecursive ? "recursive" : "direct");
  prov->Text("weights", o.weights != nullptr ? o.weights : "none");
  if (!p.weights.empty()) prov->Numbers("weight_values", p.weights);
  prov->Text("exitflag_values", "1 converged, 0 evaluation cap, -1 data or cost not finite, -2 outside the mask");
  prov->Finish();
}

// Everything rank 0 does before the fits: every input read and checked,
// the five outputs opened.
int Prepare(int argc, char *argv[], const VoxelfitOptions &o, Problem *p, Image *image) {
  int status = ReadInputCurve(o, p);
  if (status != ExitDone) return status;
  MincMessage message = {};
  if (MincOpenReader(o.image, &image->reader, &message) != MincOk) {
    image->reader = nullptr;
    return Complain(message.text);
  }
  const MincHeader *header = MincReaderHeader(image->reader);
  char text[1200];
  if (header->timeIndex < 0) {
    snprintf(text, sizeof text, "%s: the image has no time dimension, so no frames", o.image);
    return Complain(text);
  }
  if (header->dimensionCount < 2) {
    snprintf(text, sizeof text, "%s: the image has no spatial dimension", o.image);
    return Complain(text);
  }
  image->voxels = 1;
  for (int32_t d = 0; d < header->dimensionCount; d++) {
    if (d == header->timeIndex) continue;
    image->spatial.push_back(header->dimensions[d]);
    image->voxels *= header->dimensions[d].size;
    if (d < header->timeIndex) image->inner *= header->dimensions[d].size;
  }
  int64_t frames = header->dimensions[header->timeIndex].size;
  if (image->voxels > INT32_MAX || frames > INT32_MAX) {
    snprintf(text, sizeof text, "%s: too large (%lld voxels, %lld frames)", o.image,
             (long long)image->voxels, (long long)frames);
    return Complain(text);
  }
  image->frames = (int32_t)frames;
  status = ReadFrames(o, header, image->frames, p);
  if (status == ExitDone) status = ReadWeights(o, p);
  if (status != ExitDone) return status;
  if (p->convolution == ConvConvolutionRecursive &&
      !ConvTimesEquallySpaced((int32_t)p->sampleTimes.size(), p->sampleTimes.data())) {
    snprintf(text, sizeof text, "%s: --convolution recursive needs equally spaced times; give --step",
             o.inputCurve);
    return Complain(text);
  }
  std::vector<double> mask;
  status = ReadMask(o, *image, &mask);
  if (status != ExitDone) return status;

  std::string line = CommandLine(argc, argv);
  char historyLine[8192];
  MincHistoryLine(line.c_str(), historyLine, sizeof historyLine);
  char *history = MincAppendHistory(header->history, historyLine);
  if (history == nullptr) return Complain("out of memory");
  Provenance provenance;
  DescribeFit(o, *p, &provenance);
  std::vector<MincAttributeSet> copied;
  for (int32_t v = 0; v < header->variableCount; v++) {
    const char *name = header->variables[v].name;
    if (strcmp(name, "patient") == 0 || strcmp(name, "study") == 0 || strcmp(name, "acquisition") == 0) {
      copied.push_back(header->variables[v]);
    }
  }
  MincStatus opened = OpenFitOutputs(o.prefix, o.minc1 ? MincFormat1 : MincFormat2, o.clobber,
                                     (int32_t)image->spatial.size(), image->spatial.data(), history,
                                     &provenance.set, (int32_t)copied.size(), copied.data(),
                                     &image->outputs, &message);
  free(history);
  if (opened != MincOk) return Complain(message.text);
  image->outputsOpen = true;

  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  for (int32_t d = 0; d < header->dimensionCount; d++) count[d] = header->dimensions[d].size;
  try {
    image->values.resize((size_t)(image->voxels * frames));
    for (int64_t v = 0; v < image->voxels; v++) {
      if (!mask.empty() && (mask[(size_t)v] == 0 || isnan(mask[(size_t)v]))) continue;
      int64_t i = v % image->inner, outer = v / image->inner;
      image->offsets.push_back(i + image->inner * frames * outer);
      image->voxelOf.push_back(v);
    }
  } catch (...) {
    snprintf(text, sizeof text, "%s: out of memory for the image", o.image);
    return Complain(text);
  }
  if (MincReadBlock(image->reader, start, count, image->values.data(), &message) != MincOk) {
    return Complain(message.text);
  }
  return ExitDone;
}

void SetModel(const Problem &p, FitProblem *fit) {
  fit->model.sampleTimes = p.sampleTimes.data();
  fit->model.inputSamples = p.inputSamples.data();
  fit->model.sampleCount = (int32_t)p.sampleTimes.size();
  fit->model.frameCount = (int32_t)p.frameStarts.size();
  fit->model.measuredCount = (int32_t)p.frameStarts.size();
  fit->model.frameStarts = p.frameStarts.data();
  fit->model.frameLengths = p.frameLengths.data();
  fit->model.measuredValues = nullptr;
  ConvCostDefaultOptions(&fit->options);
  fit->options.convolution = (ConvConvolution)p.convolution;
  fit->options.weights = p.weights.empty() ? nullptr : p.weights.data();
  memcpy(fit->start, p.start, sizeof fit->start);
  fit->settings = p.settings;
}

// The problem from rank 0 to every process, in one array of doubles.
void ShareProblem(const ProcessGroup *group, Problem *p) {
  std::vector<double> all;
  int32_t counts[4] = {(int32_t)p->sampleTimes.size(), (int32_t)p->frameStarts.size(),
                       (int32_t)p->weights.size(), p->convolution};
  ShareInts(group, counts, 4);
  p->convolution = counts[3];
  if (group->rank == 0) {
    all.insert(all.end(), p->start, p->start + 3);
    all.push_back(p->settings.coordinateTolerance);
    all.push_back(p->settings.valueTolerance);
    all.push_back(p->settings.evaluationCap);
    for (const std::vector<double> *v : {&p->sampleTimes, &p->inputSamples, &p->frameStarts,
                                         &p->frameLengths, &p->weights}) {
      all.insert(all.end(), v->begin(), v->end());
    }
  }
  ShareDoubles(group, &all);
  if (group->rank == 0) return;
  const double *at = all.data();
  memcpy(p->start, at, sizeof p->start);
  at += 3;
  ConvFitDefaultSettings(&p->settings);
  p->settings.coordinateTolerance = *at++;
  p->settings.valueTolerance = *at++;
  p->settings.evaluationCap = (int32_t)*at++;
  int32_t sizes[5] = {counts[0], counts[0], counts[1], counts[1], counts[2]};
  std::vector<double> *targets[5] = {&p->sampleTimes, &p->inputSamples, &p->frameStarts,
                                     &p->frameLengths, &p->weights};
  for (int i = 0; i < 5; i++) {
    targets[i]->assign(at, at + sizes[i]);
    at += sizes[i];
  }
}

int32_t ThreadsPerProcess(const VoxelfitOptions &o, const ProcessGroup *group) {
  if (o.threads > 0) return ResolveThreadCount(o.threads);
  int32_t fromEnvironment = 0;
  if (ThreadCountFromEnvironment(&fromEnvironment) == ThreadCountValid) return fromEnvironment;
  // The processes on one machine share its cores.
  int32_t threads = UsableCores() / group->localSize;
  return threads < 1 ? 1 : threads;
}

struct ItemResults {
  std::vector<double> values;  // five arrays of count, one after the other
  FitResults view;
  void Resize(int64_t count) {
    values.assign((size_t)(5 * count), 0.0);
    double *base = values.data();
    view = {base, base + count, base + 2 * count, base + 3 * count, base + 4 * count};
  }
};

// The fits of the voxels that rank 0 holds, its own share among them; the
// results land in all (one slot per voxel to fit).
// Every voxel to fit, on this process or shared out among all of them;
// seconds[r] is the time process r spent fitting.
int FitAll(const ProcessGroup *group, const FitProblem &fit, Image *image, int32_t threads, bool show,
           ItemResults *all, std::vector<double> *seconds) {
  all->Resize((int64_t)image->offsets.size());
  CurveSource source = {image->values.data(), image->inner, image->offsets.data(),
                        (int32_t)image->offsets.size()};
  bool fitted = true;
  if (group->size == 1) {
    double begun = Seconds();
    fitted = FitCurves(&fit, &source, threads, show, &all->view);
    seconds->assign(1, Seconds() - begun);
  } else {
    fitted = FitWithProcesses(group, &fit, &source, threads, show, &all->view, seconds);
  }
  if (!fitted) return Complain("out of memory for the fits");
  return ExitDone;
}

// The five images: fitted voxels from the results, the rest not fitted.
int WriteImages(const Image &image, const ItemResults &all, FitOutputs *outputs) {
  const size_t voxels = (size_t)image.voxels, total = image.voxelOf.size();
  std::vector<double> images;
  try {
    images.assign(5 * voxels, 0.0);
  } catch (...) {
    return Complain("out of memory for the outputs");
  }
  for (size_t v = 0; v < voxels; v++) images[4 * voxels + v] = VoxelNotFitted;
  for (int q = 0; q < 5; q++) {
    for (size_t k = 0; k < total; k++) {
      images[(size_t)q * voxels + (size_t)image.voxelOf[k]] = all.values[(size_t)q * total + k];
    }
  }
  const double *planes[FitOutputCount];
  for (int q = 0; q < 5; q++) planes[q] = images.data() + (size_t)q * voxels;
  MincMessage message = {};
  if (WriteFitOutputs(outputs, planes, &message) != MincOk) return Complain(message.text);
  return ExitDone;
}

int Run(int argc, char *argv[], const ProcessGroup *group) {
  VoxelfitOptions o;
  char message[600];
  if (!ParseVoxelfitOptions(argc, argv, &o, message, sizeof message)) {
    if (group->rank == 0) {
      fprintf(stderr, "%s: %s\n", ProgramName, message);
      PrintVoxelfitUsage(stderr);
    }
    return ExitUsage;
  }
  if (o.help || o.version) {
    if (group->rank == 0 && o.help) PrintVoxelfitUsage(stdout);
    if (group->rank == 0 && o.version) printf("%s %s\n", ProgramName, CURVETOOLS_VERSION);
    return ExitDone;
  }
  double begun = Seconds();
  Problem p;
  p.convolution = o.convolution == ConvolutionRecursive ? ConvConvolutionRecursive : ConvConvolutionDirect;
  memcpy(p.start, o.start, sizeof p.start);
  if (!o.startGiven && o.minutes) {
    p.start[0] *= 60;
    p.start[1] *= 60;
  }
  ConvFitDefaultSettings(&p.settings);
  p.settings.coordinateTolerance = o.tolx;
  p.settings.valueTolerance = o.tolfun;
  p.settings.evaluationCap = o.maxEvals;
  Image image;
  int32_t status[1] = {ExitDone};
  if (group->rank == 0) status[0] = Prepare(argc, argv, o, &p, &image);
  ShareInts(group, status, 1);
  if (status[0] != ExitDone) return status[0];
  double read = Seconds();
  ShareProblem(group, &p);
  FitProblem fit = {};
  SetModel(p, &fit);
  int32_t threads = ThreadsPerProcess(o, group);
  if (group->rank != 0) {
    FitForProcessZero(group, &fit, threads);
    ShareInts(group, status, 1);
    return status[0];
  }
  ItemResults all;
  std::vector<double> shares;
  status[0] = FitAll(group, fit, &image, threads, !o.quiet, &all, &shares);
  double fitted = Seconds();
  if (status[0] == ExitDone) {
    status[0] = WriteImages(image, all, &image.outputs);
    image.outputsOpen = false;
  }
  double written = Seconds();
  if (status[0] == ExitDone && o.timing) {
    fprintf(stderr, "%s: %lld voxels fitted of %lld; read %.3f s, fit %.3f s, write %.3f s, total %.3f s; "
            "%d process%s of %d thread%s\n",
            ProgramName, (long long)image.offsets.size(), (long long)image.voxels, read - begun,
            fitted - read, written - fitted, written - begun, (int)group->size,
            group->size == 1 ? "" : "es", (int)threads, threads == 1 ? "" : "s");
    if (group->size > 1) {
      fprintf(stderr, "%s: fitting time of each process:", ProgramName);
      for (double s : shares) fprintf(stderr, " %.3f s", s);
      fputc('\n', stderr);
    }
  }
  ShareInts(group, status, 1);
  return status[0];
}

}  // namespace

int main(int argc, char *argv[]) {
  ProcessGroup group;
  StartProcessGroup(&argc, &argv, &group);
  int status = Run(argc, argv, &group);
  EndProcessGroup(&group);
  return status;
}
