// Column files and the input curve's grid.
#include "curve_text.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lookup.h"

namespace {

bool Fail(char message[], size_t size, const char *path, long line, const char *what) {
  if (line > 0) {
    snprintf(message, size, "%s: line %ld: %s", path, line, what);
  } else {
    snprintf(message, size, "%s: %s", path, what);
  }
  return false;
}

}  // namespace

bool ReadColumns(const char *path, int32_t columns, std::vector<double> values[], char message[],
                 size_t size) {
  FILE *file = fopen(path, "r");
  if (file == nullptr) {
    snprintf(message, size, "%s: cannot open: %s", path, strerror(errno));
    return false;
  }
  for (int32_t c = 0; c < columns; c++) values[c].clear();
  std::string line;
  long number = 0;
  bool ok = true;
  char what[160];
  int ch = 0;
  while (ok && ch != EOF) {
    line.clear();
    while ((ch = fgetc(file)) != EOF && ch != '\n') line.push_back((char)ch);
    if (ch == EOF && line.empty()) break;
    number++;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (line.find('\0') != std::string::npos) {
      ok = Fail(message, size, path, number, "not a text file");
      break;
    }
    const char *at = line.c_str();
    int32_t found = 0;
    while (true) {
      while (*at == ' ' || *at == '\t' || *at == '\r') at++;
      if (*at == '\0') break;
      if (found > 0 && *at == ',') {
        at++;
        while (*at == ' ' || *at == '\t') at++;
      }
      char *end = nullptr;
      errno = 0;
      double v = strtod(at, &end);
      if (end == at || !isfinite(v) || errno == ERANGE ||
          (*end != '\0' && *end != ' ' && *end != '\t' && *end != ',' && *end != '\r')) {
        snprintf(what, sizeof what, "expected %d number%s per line", (int)columns, columns > 1 ? "s" : "");
        ok = Fail(message, size, path, number, what);
        break;
      }
      if (found < columns) values[found].push_back(v);
      found++;
      at = end;
    }
    if (!ok) break;
    if (found != 0 && found != columns) {
      snprintf(what, sizeof what, "expected %d number%s per line, found %d", (int)columns,
               columns > 1 ? "s" : "", (int)found);
      ok = Fail(message, size, path, number, what);
    }
  }
  if (ok && ferror(file)) ok = Fail(message, size, path, 0, "cannot read the file");
  fclose(file);
  if (ok && values[0].empty()) ok = Fail(message, size, path, 0, "holds no numbers");
  return ok;
}

bool EquallySpaced(const double times[], int32_t count) {
  if (count < 2) return true;
  double h = times[1] - times[0];
  for (int32_t i = 2; i < count; i++) {
    if (fabs((times[i] - times[i - 1]) - h) > 1e-9 * fabs(h)) return false;
  }
  return true;
}

void ResampleCurve(const std::vector<double> &times, const std::vector<double> &values,
                   double step, std::vector<double> *gridTimes, std::vector<double> *gridValues) {
  double first = times.front();
  double span = times.back() - first;
  int64_t last = (int64_t)floor(span / step + 1e-9);
  gridTimes->resize((size_t)last + 1);
  for (int64_t k = 0; k <= last; k++) (*gridTimes)[(size_t)k] = first + (double)k * step;
  gridValues->resize(gridTimes->size());
  LinearLookup(times.data(), values.data(), gridTimes->data(), gridValues->data(),
               (int32_t)times.size(), (int32_t)gridTimes->size(), NAN);
  // A last grid point a rounding past the last time takes the last value.
  if (gridTimes->back() > times.back()) gridValues->back() = values.back();
}
