// The command line of voxelfit: what it asks for, read into one record.
//
// ParseVoxelfitOptions reads argv[1 .. argc-1]; on success *options holds
// every setting (defaults for what was not given) and the three operands.
// On a bad command line it returns false with one line in message[]
// (size bytes) that names the option and what is wrong.  Strings in the
// record point into argv.  Nothing is opened or printed here.
//
// The fit's options (--tolx, --tolfun, --max-evals, --convolution,
// --threads) follow the batch fit's rules (parallel/batch/fit_rules.h), the
// ones convfit applies to the same options, and are refused in their
// wording: --tolx: must be <the rule's text>, not "<value>".
#ifndef CURVETOOLS_TOOLS_VOXELFIT_VOXELFIT_OPTIONS_H
#define CURVETOOLS_TOOLS_VOXELFIT_VOXELFIT_OPTIONS_H

#include <stddef.h>
#include <stdio.h>
#include <stdint.h>

#include "kernel/convolution/conv_fit.h"

using namespace curvetools;

struct VoxelfitOptions {
  const char *image;       // the dynamic MINC image
  const char *inputCurve;  // two columns: time (s), value
  const char *prefix;      // outputs are <prefix>_p0.mnc and so on
  const char *frames;      // --frames file (start, length per line), or null
  const char *mask;        // --mask image, or null
  const char *weights;     // --weights file (one per frame) or "lengths", or null
  double start[3];         // --start p0,p1,p2
  bool startGiven;
  double tolx;             // --tolx
  double tolfun;           // --tolfun
  int32_t maxEvals;        // --max-evals (Inf: INT32_MAX)
  enum ConvConvolution convolution;  // --convolution
  bool minutes;            // --time-unit min
  double step;             // --step in seconds; 0 when not given
  int32_t threads;         // --threads; 0 means all usable cores
  bool minc1;              // --minc1: write MINC 1 (netCDF) files
  bool clobber;            // --clobber: replace existing outputs
  bool quiet;              // --quiet: no progress
  bool timing;             // --timing: where the time went, on standard error
  bool help;               // --help: print the usage and stop
  bool version;            // --version
};

// The start point when --start is not given: a typical tissue, with p0
// and p1 per second (the caller scales them for --time-unit min).
extern const double VoxelfitDefaultStart[3];

bool ParseVoxelfitOptions(int argc, char *argv[], VoxelfitOptions *options, char message[],
                          size_t size);

// CURVETOOLS_SIMD and CURVETOOLS_LANES, the fit's path (fit_path.h): false
// with "<variable>: must be <text>, not "<value>"" in message when one is
// refused.
bool CheckVoxelfitVariables(char message[], size_t size);

// The usage text, for --help and after a bad command line.
void PrintVoxelfitUsage(FILE *stream);

#endif
