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
#include <new>
#include <string>
#include <vector>

#include "kernel/convolution/conv_fit.h"
#include "parallel/batch/fit_batch.h"
#include "tools/voxelfit/fit_inputs.h"
#include "tools/voxelfit/map_outputs.h"
#include "mincio/minc_header.h"
#include "mincio/minc_history.h"
#include "mincio/minc_library.h"
#include "mincio/minc_volume_read.h"
#include "mincio/pending_files.h"
#include "tools/voxelfit/process_group.h"
#include "tools/voxelfit/provenance.h"
#include "parallel/thread_count.h"
#include "tools/voxelfit/voxel_fit.h"
#include "tools/voxelfit/voxel_share.h"
#include "tools/voxelfit/voxelfit_options.h"
#include "tools/voxelfit/voxelfit_status.h"

using namespace curvetools;

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
  fit->options.convolution = p.convolution;
  fit->options.weights = p.weights.empty() ? nullptr : p.weights.data();
  memcpy(fit->start, p.start, sizeof fit->start);
  fit->settings = p.settings;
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
  // The engine's one check of what every process will fit.
  FitProblem fit = {};
  SetModel(*p, &fit);
  FitRequest request;
  VoxelRequest(&fit, nullptr, nullptr, 0, &request);
  FitRule rule = FitCheckRequest(&request);
  if (rule != FitRuleGood) {
    snprintf(text, sizeof text, "the fit needs %s", FitRuleText(rule));
    return Complain(text);
  }
  std::vector<double> mask;
  status = ReadMask(o, image->spatial, image->voxels, &mask);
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

// The problem from rank 0 to every process, in one array of doubles.
void ShareProblem(const ProcessGroup *group, Problem *p) {
  std::vector<double> all;
  int32_t counts[4] = {(int32_t)p->sampleTimes.size(), (int32_t)p->frameStarts.size(),
                       (int32_t)p->weights.size(), (int32_t)p->convolution};
  ShareInts(group, counts, 4);
  p->convolution = (ConvConvolution)counts[3];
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
  if (o.threads > 0) return FitResolveThreads(o.threads);
  int32_t fromEnvironment = 0;
  if (ThreadCountFromEnvironment(&fromEnvironment) == ParallelDone) return fromEnvironment;
  // The processes on one machine share its cores.
  int32_t threads = UsableCores() / group->localSize;
  return threads < 1 ? 1 : threads;
}

struct ItemResults {
  std::vector<double> values;  // five arrays of count, one after the other (voxel_fit.h)
  void Resize(int64_t count) { values.assign((size_t)(5 * count), 0.0); }
};

// The fits of the voxels that rank 0 holds, its own share among them; the
// results land in all (one slot per voxel to fit).
// Every voxel to fit, on this process or shared out among all of them;
// seconds[r] is the time process r spent fitting.
int FitAll(const ProcessGroup *group, const FitProblem &fit, Image *image, int32_t threads, bool show,
           ItemResults *all, std::vector<double> *seconds) {
  all->Resize((int64_t)image->offsets.size());
  // The image as it lies: voxel k's frame f at offsets[k] + f * inner.
  CurveSource source = {image->values.data(), image->inner, 0, image->offsets.data(),
                        (int32_t)image->offsets.size()};
  bool fitted = true;
  if (group->size == 1) {
    double begun = Seconds();
    VoxelProgress progress;
    StartVoxelProgress(&progress);
    FitObserver observer = {show ? DrawVoxelProgress : nullptr, &progress};
    fitted = FitVoxels(&fit, &source, threads, nullptr, observer, 0, all->values.data());
    seconds->assign(1, Seconds() - begun);
  } else {
    fitted = FitWithProcesses(group, &fit, &source, threads, show, all->values.data(), seconds);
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
  MincMessage note = {}, message = {};
  MincStatus written = WriteFitOutputs(outputs, planes, &note, &message);
  if (note.text[0] != '\0') Complain(note.text);
  if (written != MincOk) return Complain(message.text);
  return ExitDone;
}

// A commit of the outputs that a kill cut short is finished or undone
// before anything else, and said in one line.
int RecoverOutputs(const VoxelfitOptions &o) {
  MincMessage note = {}, message = {};
  MincStatus recovered = RecoverFitOutputs(o.prefix, &note, &message);
  if (note.text[0] != '\0') Complain(note.text);
  return recovered == MincOk ? ExitDone : Complain(message.text);
}

int Run(int argc, char *argv[], const ProcessGroup *group) {
  VoxelfitOptions o;
  char message[600];
  if (!ParseVoxelfitOptions(argc, argv, &o, message, sizeof message)) {
    if (group->rank == 0) {
      fprintf(stderr, "%s: %s\n", VoxelfitName, message);
      PrintVoxelfitUsage(stderr);
    }
    return ExitUsage;
  }
  if (!o.help && !o.version && !CheckVoxelfitVariables(message, sizeof message)) {
    if (group->rank == 0) fprintf(stderr, "%s: %s\n", VoxelfitName, message);
    return ExitUsage;
  }
  if (o.help || o.version) {
    if (group->rank == 0 && o.help) PrintVoxelfitUsage(stdout);
    if (group->rank == 0 && o.version) printf("%s %s\n", VoxelfitName, CURVETOOLS_VERSION);
    return ExitDone;
  }
  double begun = Seconds();
  Problem p;
  p.convolution = o.convolution;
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
  if (group->rank == 0) status[0] = RecoverOutputs(o);
  if (group->rank == 0 && status[0] == ExitDone) {
    // Caught here, so that every process learns of it and ends.
    try {
      status[0] = Prepare(argc, argv, o, &p, &image);
    } catch (const std::bad_alloc &) {
      status[0] = Complain("out of memory while reading the inputs");
    }
  }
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
            VoxelfitName, (long long)image.offsets.size(), (long long)image.voxels, read - begun,
            fitted - read, written - fitted, written - begun, (int)group->size,
            group->size == 1 ? "" : "es", (int)threads, threads == 1 ? "" : "s");
    FitRequest request;
    VoxelRequest(&fit, nullptr, nullptr, threads, &request);
    // The path depends on how many curves there were (one fits alone).
    request.curves.count = (int32_t)image.offsets.size();
    const int32_t lanes = FitBatchLanes(&request);
    fprintf(stderr, "%s: fit path %s, %d lane%s per thread\n", VoxelfitName, FitBatchPathName(&request),
            (int)lanes, lanes == 1 ? "" : "s");
    if (group->size > 1) {
      fprintf(stderr, "%s: fitting time of each process:", VoxelfitName);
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
  // Only rank 0 ever holds temporary files, but every rank may be told to stop.
  PendingFilesCatchSignals();
  MincProgramStart();
  int status = ExitFailed;
  try {
    status = Run(argc, argv, &group);
  } catch (const std::bad_alloc &) {
    if (group.size > 1) throw;  // mpirun then ends every process
    status = Complain("out of memory");
  }
  EndProcessGroup(&group);
  return status;
}
