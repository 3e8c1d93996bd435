// Column files and the input curve's grid.
#include "tools/voxelfit/curve_text.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "kernel/lookup.h"

using namespace curvetools;

namespace {

bool Fail(char message[], size_t size, const char *path, long line, const char *what) {
  if (line > 0) {
    snprintf(message, size, "%s: line %ld: %s", path, line, what);
  } else {
    snprintf(message, size, "%s: %s", path, what);
  }
  return false;
}

// bytes < 0: the file grew past the limit while it was read.
bool TooLarge(char message[], size_t size, const char *path, long long bytes) {
  if (bytes < 0) {
    snprintf(message, size, "%s: more than the %lld bytes a text input may have", path,
             (long long)TextInputMaxBytes);
  } else {
    snprintf(message, size, "%s: %lld bytes, more than the %lld a text input may have", path, bytes,
             (long long)TextInputMaxBytes);
  }
  return false;
}

// The file open for reading when it is a regular one of a sane size.  The
// open does not wait (a FIFO without a writer would block it), and nothing
// but a regular file is ever read: a FIFO or a device has no end.
FILE *OpenText(const char *path, char message[], size_t size) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    snprintf(message, size, "%s: cannot open: %s", path, strerror(errno));
    return nullptr;
  }
  struct stat about;
  // Asks the open descriptor, not the path, so the file checked is the one read even if the path
  // is replaced meanwhile.
  if (fstat(fd, &about) != 0) {
    snprintf(message, size, "%s: cannot open: %s", path, strerror(errno));
  } else if (!S_ISREG(about.st_mode)) {
    const char *kind = S_ISDIR(about.st_mode)    ? "a folder"
                       : S_ISFIFO(about.st_mode) ? "a FIFO"
                       : S_ISCHR(about.st_mode) || S_ISBLK(about.st_mode) ? "a device"
                                                                          : "not a file";
    snprintf(message, size, "%s: is %s, not a regular text file", path, kind);
  } else if (about.st_size > TextInputMaxBytes) {
    TooLarge(message, size, path, (long long)about.st_size);
  } else {
    FILE *file = fdopen(fd, "r");
    // From here the FILE owns fd and the caller's fclose releases both; every failure after the
    // open falls through to close(fd).
    if (file != nullptr) return file;
    snprintf(message, size, "%s: cannot open: %s", path, strerror(errno));
  }
  close(fd);
  return nullptr;
}

// Reads the open file's numbers; may throw std::bad_alloc.
bool ReadOpenColumns(FILE *file, const char *path, int32_t columns, std::vector<double> values[],
                     char message[], size_t size) {
  for (int32_t c = 0; c < columns; c++) values[c].clear();
  std::string line;
  long number = 0;
  long long bytes = 0;
  bool ok = true;
  char what[160];
  int ch = 0;
  while (ok && ch != EOF) {
    line.clear();
    while ((ch = fgetc(file)) != EOF) {
      // It may have grown since it was opened.
      if (++bytes > TextInputMaxBytes) return TooLarge(message, size, path, -1);
      if (ch == '\n') break;
      line.push_back((char)ch);
    }
    // The end after a final newline is not a line of its own. A last line without a newline still
    // gets parsed, and the outer loop then stops because ch stays EOF.
    if (ch == EOF && line.empty()) break;
    number++;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    // c_str() would seem to end at a NUL and hide the rest of the line. The comment is cut off
    // first, so a NUL after '#' does not matter.
    if (line.find('\0') != std::string::npos) {
      ok = Fail(message, size, path, number, "not a text file");
      break;
    }
    const char *at = line.c_str();
    int32_t found = 0;
    while (true) {
      while (*at == ' ' || *at == '\t' || *at == '\r') at++;
      if (*at == '\0') break;
      // One comma is skipped, and only after a number: "1, 2" gives two numbers. In "1,,2" the
      // second comma is left for strtod, which converts nothing, so the line is refused; "1,2,"
      // fails the same way at the end of the line.
      if (found > 0 && *at == ',') {
        at++;
        while (*at == ' ' || *at == '\t') at++;
      }
      char *end = nullptr;
      // strtod sets errno on a range error but does not clear it on success.
      errno = 0;
      double v = strtod(at, &end);
      bool whole = *end == '\0' || *end == ' ' || *end == '\t' || *end == ',' || *end == '\r';
      // Both tests are needed: "nan" converts without ERANGE, while an underflow such as 1e-999
      // gives a finite result. The size of v then picks the message.
      if (end != at && whole && (!isfinite(v) || errno == ERANGE)) {
        bool tiny = isfinite(v) && fabs(v) < 1;  // ERANGE on underflow
        snprintf(what, sizeof what, "\"%.*s\" is %s", (int)(end - at < 40 ? end - at : 40), at,
                 tiny ? "too small for a double" : "not a finite number");
        ok = Fail(message, size, path, number, what);
        break;
      }
      if (end == at || !whole) {
        snprintf(what, sizeof what, "expected %d number%s per line", (int)columns, columns > 1 ? "s" : "");
        ok = Fail(message, size, path, number, what);
        break;
      }
      // Numbers beyond the last column are counted but not stored, which keeps the index inside
      // values[] and lets the message tell how many were found.
      if (found < columns) values[found].push_back(v);
      found++;
      at = end;
    }
    if (!ok) break;
    // No numbers at all means a blank or comment line, which is skipped. Any other line adds one
    // value to each column or ends the read, so on success the columns have equal lengths.
    if (found != 0 && found != columns) {
      snprintf(what, sizeof what, "expected %d number%s per line, found %d", (int)columns,
               columns > 1 ? "s" : "", (int)found);
      ok = Fail(message, size, path, number, what);
    }
  }
  // fgetc returns EOF for a read error as well, so without this test a file cut short by one would
  // pass as complete.
  if (ok && ferror(file)) ok = Fail(message, size, path, 0, "cannot read the file");
  if (ok && values[0].empty()) ok = Fail(message, size, path, 0, "holds no numbers");
  return ok;
}

}  // namespace

bool ReadColumns(const char *path, int32_t columns, std::vector<double> values[], char message[],
                 size_t size) {
  FILE *file = OpenText(path, message, size);
  if (file == nullptr) return false;
  bool ok = false;
  // Caught here so that the file is closed when memory runs out too. After a failure the columns
  // may hold the lines read so far.
  try {
    ok = ReadOpenColumns(file, path, columns, values, message, size);
  } catch (const std::bad_alloc &) {
    ok = Fail(message, size, path, 0, "out of memory");
  }
  fclose(file);
  return ok;
}

bool EquallySpaced(const double times[], int32_t count) {
  if (count < 2) return true;
  double h = times[1] - times[0];
  // Starts at 2 because h is itself the first difference. Times 0, 1, 2.1 fail: the second
  // difference is 1.1, off by 0.1 where 1e-9 is allowed.
  for (int32_t i = 2; i < count; i++) {
    if (fabs((times[i] - times[i - 1]) - h) > 1e-9 * fabs(h)) return false;
  }
  return true;
}

double ResampledCount(double first, double last, double step) {
  // The 1e-9 keeps an end point that rounding would lose: 0.3 / 0.1 comes out just under 3, and
  // floor alone would give 3 samples for 0 .. 0.3 instead of 4.
  return floor((last - first) / step + 1e-9) + 1;
}

void ResampleCurve(const std::vector<double> &times, const std::vector<double> &values,
                   double step, std::vector<double> *gridTimes, std::vector<double> *gridValues) {
  double first = times.front();
  double span = times.back() - first;
  // The same formula as ResampledCount without the final 1, so this is the index of the last grid
  // point. The cast relies on the caller having bounded that count.
  int64_t last = (int64_t)floor(span / step + 1e-9);
  gridTimes->resize((size_t)last + 1);
  // Multiplying from first each time keeps rounding errors from adding up along the grid.
  for (int64_t k = 0; k <= last; k++) (*gridTimes)[(size_t)k] = first + (double)k * step;
  gridValues->resize(gridTimes->size());
  LinearLookup(times.data(), values.data(), gridTimes->data(), gridValues->data(),
               (int32_t)times.size(), (int32_t)gridTimes->size(), NAN);
  // A last grid point a rounding past the last time takes the last value.
  if (gridTimes->back() > times.back()) gridValues->back() = values.back();
}
