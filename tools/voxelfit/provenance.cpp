// What every output says about how it was made.
#include "tools/voxelfit/provenance.h"

#include <stdio.h>

#include "kernel/convolution/conv_fit.h"

using namespace curvetools;

// Turns a run's command line and settings into text and attributes for the output files.
// CommandLine quotes an argument that is empty or holds a blank, quote, backslash or dollar sign,
// so it's becomes 'it'\''s'. DescribeFit passes each setting to Text or Numbers, which store the
// value and an attribute pointing at it, and then calls Finish to expose the list as one set.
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

void Provenance::Text(const char *name, const std::string &value) {
  texts.push_back(value);
  MincAttribute a = {};
  snprintf(a.name, sizeof a.name, "%s", name);
  a.type = 2;  // NC_CHAR
  a.length = (int32_t)value.size();
  // Points into the stored copy, not at value, which may be a temporary of the caller.
  a.text = (char *)texts.back().c_str();
  attributes.push_back(a);
}

void Provenance::Numbers(const char *name, const std::vector<double> &values) {
  numbers.push_back(values);
  MincAttribute a = {};
  snprintf(a.name, sizeof a.name, "%s", name);
  a.type = 6;  // NC_DOUBLE
  a.length = (int32_t)values.size();
  a.numbers = numbers.back().data();
  attributes.push_back(a);
}

// Must come after the last Text or Numbers call: a further push_back may move the attributes and
// would leave the count out of date.
void Provenance::Finish() {
  snprintf(set.name, sizeof set.name, "voxelfit");
  set.count = (int32_t)attributes.size();
  set.attributes = attributes.data();
}

void DescribeFit(const VoxelfitOptions &o, const Problem &p, Provenance *prov) {
  prov->Text("version", CURVETOOLS_VERSION);
  prov->Text("input_image", o.image);
  prov->Text("input_curve", o.inputCurve);
  prov->Text("frames", o.frames != nullptr ? o.frames : "image");
  prov->Text("mask", o.mask != nullptr ? o.mask : "none");
  prov->Text("time_unit", o.minutes ? "min" : "s");
  // Stored as first time, step and count, which is enough because the times are equally spaced. At
  // least two samples are required.
  prov->Numbers("sample_times", {p.sampleTimes.front(), p.sampleTimes[1] - p.sampleTimes[0],
                                 (double)p.sampleTimes.size()});
  prov->Numbers("start", {p.start[0], p.start[1], p.start[2]});
  prov->Numbers("tolx", {o.tolx});
  prov->Numbers("tolfun", {o.tolfun});
  prov->Numbers("max_evals", {(double)o.maxEvals});
  prov->Text("convolution", o.convolution == ConvConvolutionRecursive ? "recursive" : "direct");
  prov->Text("weights", o.weights != nullptr ? o.weights : "none");
  if (!p.weights.empty()) prov->Numbers("weight_values", p.weights);
  prov->Text("exitflag_values", "1 converged, 0 evaluation cap, -1 data or cost not finite, -2 outside the mask");
  prov->Finish();
}

