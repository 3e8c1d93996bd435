// The command line of voxelfit: options in any order before or between the
// three operands, as "--name value" or "--name=value".
#include "tools/voxelfit/voxelfit_options.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/convolution/conv_fit.h"
#include "parallel/batch/fit_path.h"
#include "parallel/batch/fit_rules.h"
#include "kernel/simplex.h"

using namespace curvetools;

const double VoxelfitDefaultStart[3] = {0.005, 0.002, 0.05};

namespace {

// Declared apart from its definition because GCC takes the attribute only on a declaration; it
// lets the compiler check each call's arguments against the format.
bool Fail(char message[], size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Returns false whatever happens, so a caller can report and fail in one return statement. Text
// longer than size is cut, not overrun.
bool Fail(char message[], size_t size, const char *format, ...) {
  va_list list;
  va_start(list, format);
  vsnprintf(message, size, format, list);
  va_end(list);
  return false;
}

// A finite number, the whole text.
bool ReadNumber(const char *text, double *value) {
  // strtod consumes nothing of an empty text and leaves end on the terminator, so without this
  // test "" would be read as 0.
  if (text[0] == '\0') return false;
  char *end = nullptr;
  errno = 0;
  double v = strtod(text, &end);
  // ERANGE refuses both overflow (1e999) and underflow (1e-400); the test of *end refuses trailing
  // text such as "5s".
  if (*end != '\0' || errno == ERANGE || !isfinite(v)) return false;
  *value = v;
  return true;
}

// Any number strtod reads, the whole text: "inf" and "nan" too, so that
// the engine's rule (fit_rules.h), not the reading, judges the value.
// False for text that is no number at all, which the caller refuses in
// the rule's wording too.
bool ReadAnyNumber(const char *text, double *value) {
  if (text[0] == '\0') return false;
  char *end = nullptr;
  // errno is not looked at: 1e999 comes back as infinity and goes on to the rule like a typed
  // "inf".
  double v = strtod(text, &end);
  if (*end != '\0') return false;
  *value = v;
  return true;
}

// The rule's refusal, in its one wording.
bool Refuse(char message[], size_t size, const char *name, FitRule rule, const char *value) {
  return Fail(message, size, "%s: must be %s, not \"%s\"", name, FitRuleText(rule), value);
}

// Three finite numbers separated by commas: 0, or -1 for text of another
// form, or 1 + the index of the first number that is not finite.
int ReadTriple(const char *text, double values[3]) {
  const char *at = text;
  // A number that is not finite is only remembered while the scan goes on, so bad form wins:
  // "inf,2,x" gives -1, while "1,inf,nan" gives 2, the first such number.
  int notFinite = 0;
  for (int i = 0; i < 3; i++) {
    char *end = nullptr;
    errno = 0;
    double v = strtod(at, &end);
    // No number where one should begin, as in "1,,3" or an empty text.
    if (end == at) return -1;
    if (errno == ERANGE && isfinite(v)) return -1;  // underflow
    if ((errno == ERANGE || !isfinite(v)) && notFinite == 0) notFinite = i + 1;
    // Stored even when the text is refused later; ParseVoxelfitOptions passes its own local copy,
    // which a failure discards.
    values[i] = v;
    if (i < 2) {
      if (*end != ',') return -1;
      at = end + 1;
    } else if (*end != '\0') {
      return -1;
    }
  }
  return notFinite;
}

// Keep in step with SetValue: a name listed here without a branch there would be accepted and
// ignored, and a branch without an entry here would never be reached.
const char *const ValueOptions[] = {"--frames", "--mask",    "--weights",   "--start",
                                    "--tolx",   "--tolfun",  "--max-evals", "--convolution",
                                    "--time-unit", "--step", "--threads"};

bool TakesValue(const char *name) {
  for (const char *option : ValueOptions) {
    if (strcmp(name, option) == 0) return true;
  }
  return false;
}

bool SetValue(const char *name, const char *value, VoxelfitOptions *o, char message[], size_t size) {
  if (strcmp(name, "--frames") == 0) {
    o->frames = value;
  } else if (strcmp(name, "--mask") == 0) {
    o->mask = value;
  } else if (strcmp(name, "--weights") == 0) {
    o->weights = value;
  } else if (strcmp(name, "--start") == 0) {
    int read = ReadTriple(value, o->start);
    if (read < 0) {
      return Fail(message, size, "--start: expected three numbers p0,p1,p2, not \"%s\"", value);
    }
    if (read > 0) {
      // read is 1 + the index, so "1,2,inf" gives 3 and the message names p2.
      return Fail(message, size, "--start: p%d is not a finite number in \"%s\"", read - 1, value);
    }
    // Tells Run to take the numbers as already in the fit's time unit and not to scale them.
    o->startGiven = true;
  } else if (strcmp(name, "--tolx") == 0 || strcmp(name, "--tolfun") == 0) {
    double v = 0;
    // Text that is no number gets the same rule as a bad value, so both are refused in one
    // wording. A result that is neither FitRuleBadTolerance nor FitRuleGood changes nothing: the
    // tolerance set so far stays.
    FitRule rule = ReadAnyNumber(value, &v) ? FitCheckTolerance(v) : FitRuleBadTolerance;
    if (rule == FitRuleBadTolerance) return Refuse(message, size, name, rule, value);
    // The conditional picks the field itself, not its value, so the assignment lands in tolx or
    // tolfun.
    if (rule == FitRuleGood) (strcmp(name, "--tolx") == 0 ? o->tolx : o->tolfun) = v;
  } else if (strcmp(name, "--max-evals") == 0) {
    double v = 0;
    FitRule rule = ReadAnyNumber(value, &v) ? FitCheckCount(v) : FitRuleBadCount;
    if (rule != FitRuleGood) return Refuse(message, size, name, rule, value);
    // The usage allows inf here, which a plain cast to an integer could not represent; the
    // conversion is left to FitCountValue, after the check.
    o->maxEvals = FitCountValue(v);
  } else if (strcmp(name, "--convolution") == 0) {
    FitRule rule = FitCheckConvolution(value, &o->convolution);
    if (rule != FitRuleGood) return Refuse(message, size, name, rule, value);
  } else if (strcmp(name, "--time-unit") == 0) {
    if (strcmp(value, "s") == 0) {
      o->minutes = false;
    } else if (strcmp(value, "min") == 0) {
      // Only noted here; Run does the scaling once parsing is over, so the order of --time-unit
      // and --start does not matter.
      o->minutes = true;
    } else {
      return Fail(message, size, "--time-unit: expected s or min, not \"%s\"", value);
    }
  } else if (strcmp(name, "--step") == 0) {
    // ReadNumber has already refused nan, which would pass the comparison with 0.
    if (!ReadNumber(value, &o->step) || o->step <= 0) {
      return Fail(message, size, "--step: expected a positive number of seconds, not \"%s\"", value);
    }
  } else if (strcmp(name, "--threads") == 0) {
    double v = 0;
    FitRule rule = ReadAnyNumber(value, &v) ? FitCheckThreads(v) : FitRuleBadThreads;
    if (rule != FitRuleGood) return Refuse(message, size, name, rule, value);
    // Cast only after the rule has accepted v. Without this option the field stays 0, and
    // ThreadsPerProcess then turns to the environment or the cores.
    o->threads = (int32_t)v;
  }
  return true;
}

bool SetFlag(const char *name, VoxelfitOptions *o) {
  if (strcmp(name, "--minc1") == 0) {
    o->minc1 = true;
  } else if (strcmp(name, "--minc2") == 0) {
    // Undoes an earlier --minc1, so the last of the two on the command line wins.
    o->minc1 = false;
  } else if (strcmp(name, "--clobber") == 0) {
    o->clobber = true;
  } else if (strcmp(name, "--quiet") == 0) {
    o->quiet = true;
  } else if (strcmp(name, "--timing") == 0) {
    o->timing = true;
  } else if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0) {
    o->help = true;
  } else if (strcmp(name, "--version") == 0) {
    o->version = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Works on a local copy that starts from the defaults and reaches *options only at the end, so a
// failed parse leaves the caller's options untouched.
bool ParseVoxelfitOptions(int argc, char *argv[], VoxelfitOptions *options, char message[],
                          size_t size) {
  VoxelfitOptions o = {};
  memcpy(o.start, VoxelfitDefaultStart, sizeof o.start);
  SimplexSettings defaults;
  ConvFitDefaultSettings(&defaults);
  o.tolx = defaults.coordinateTolerance;
  o.tolfun = defaults.valueTolerance;
  o.maxEvals = defaults.evaluationCap;
  o.convolution = ConvConvolutionDirect;
  const char *operands[3] = {nullptr, nullptr, nullptr};
  int32_t operandCount = 0;
  bool onlyOperands = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // A lone "-" counts as an operand; any other operand that begins with a dash has to come after
    // "--".
    if (onlyOperands || arg[0] != '-' || arg[1] == '\0') {
      if (operandCount == 3) return Fail(message, size, "too many arguments: \"%s\"", arg);
      operands[operandCount++] = arg;
      continue;
    }
    if (strcmp(arg, "--") == 0) {
      onlyOperands = true;
      continue;
    }
    char name[64];
    const char *value = nullptr;
    const char *equals = strchr(arg, '=');
    // The bound leaves room for the terminator. A longer name takes the other branch, is cut to 63
    // characters, matches no option and is refused with the whole argument quoted.
    if (equals != nullptr && (size_t)(equals - arg) < sizeof name) {
      memcpy(name, arg, (size_t)(equals - arg));
      name[equals - arg] = '\0';
      value = equals + 1;
    } else {
      snprintf(name, sizeof name, "%s", arg);
    }
    if (TakesValue(name)) {
      if (value == nullptr) {
        if (i + 1 >= argc) return Fail(message, size, "%s needs a value", name);
        // Takes the next argument whatever it looks like, so "--start -1,2,3" works, and steps
        // past it so that it is not read again as an operand.
        value = argv[++i];
      }
      if (!SetValue(name, value, &o, message, size)) return false;
    } else if (value == nullptr && SetFlag(name, &o)) {
      continue;
    } else {
      return Fail(message, size, "unknown option \"%s\"", arg);
    }
  }
  // With --help or --version the operands may be missing and stay null; Run returns before it uses
  // them.
  if (!o.help && !o.version && operandCount != 3) {
    return Fail(message, size, "expected a dynamic image, an input curve file and an output prefix");
  }
  o.image = operands[0];
  o.inputCurve = operands[1];
  o.prefix = operands[2];
  *options = o;
  return true;
}

void PrintVoxelfitUsage(FILE *stream) {
  fputs("Usage: voxelfit [options] dynamic.mnc input.txt output_prefix\n"
        "Fits p0, p1, p2 of the convolution model to every voxel's curve and writes\n"
        "output_prefix_p0.mnc, _p1, _p2, _cost and _exitflag.\n"
        "  --frames FILE          frame starts and lengths (s), when the image has none\n"
        "  --mask MASK.mnc        fit only where the mask is not 0\n"
        "  --start P0,P1,P2       start point (default 0.005,0.002,0.05 per second)\n"
        "  --tolx X --tolfun F    tolerances, >= 0 (default 1 and 1, absolute)\n"
        "  --max-evals N          evaluation cap, a whole number >= 1 or inf (default 600)\n"
        "  --weights FILE|lengths one weight per frame\n"
        "  --convolution direct|recursive\n"
        "  --time-unit s|min      unit of the fit's times (input in seconds)\n"
        "  --step S               resample the input curve every S seconds\n"
        "  --threads N            threads per process, 1 to 1024 (default: all cores)\n"
        "  --minc1 --clobber --quiet --timing --help --version\n",
        stream);
}

// Run calls this on every process before any input is read, so a bad variable ends them all with
// the same status. The path found is dropped; only the rule counts here.
bool CheckVoxelfitVariables(char message[], size_t size) {
  FitPath path;
  FitRule rule = FitPathFromVariables(&path);
  if (rule == FitRuleGood) return true;
  const char *variable = FitPathVariable(rule);
  return Refuse(message, size, variable, rule, getenv(variable));
}
