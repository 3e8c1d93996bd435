// What every output of voxelfit says about how it was made: the command
// line for the history, and the fit's settings as the attributes of a
// group variable "voxelfit".
//
// CommandLine joins argv with blanks, quoting what a shell would split.
// Provenance keeps every value where its attribute points (deques do not
// move their elements); set is valid after Finish, as long as the record
// lives.  DescribeFit adds the settings of one run and finishes the set.
#ifndef CURVETOOLS_TOOLS_VOXELFIT_PROVENANCE_H
#define CURVETOOLS_TOOLS_VOXELFIT_PROVENANCE_H

#include <deque>
#include <string>
#include <vector>

#include "tools/voxelfit/fit_inputs.h"
#include "mincio/minc_header.h"
#include "tools/voxelfit/voxelfit_options.h"

using namespace curvetools;

std::string CommandLine(int argc, char *argv[]);

struct Provenance {
  std::deque<std::string> texts;
  std::deque<std::vector<double>> numbers;
  std::vector<MincAttribute> attributes;
  MincAttributeSet set = {};

  void Text(const char *name, const std::string &value);
  void Numbers(const char *name, const std::vector<double> &values);
  void Finish();
};

void DescribeFit(const VoxelfitOptions &o, const Problem &p, Provenance *prov);

#endif
