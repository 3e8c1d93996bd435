// propstamp: writes one attribute, a list of doubles or a text, into an
// existing MINC file (MINC 1 or MINC 2), on a named variable or on the file
// as a whole.  Everything about the call is checked before the file is
// opened, so a rejected call leaves the file as it was.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <minc.h>

#include "double_list.h"
#include "file_check.h"
#include "propstamp_status.h"
#include "propstamp_usage.h"

namespace {

const char ProgramName[] = "propstamp";

// The item as typed, with control characters escaped so that the message
// stays on one line.
void PrintItem(const BadItem &bad) {
  fputc('"', stderr);
  for (int32_t i = 0; i < bad.length; i++) {
    unsigned char c = (unsigned char)bad.start[i];
    if (c < 0x20 || c == 0x7f) {
      fprintf(stderr, "\\%03o", c);
    } else {
      fputc(c, stderr);
    }
  }
  fputc('"', stderr);
}

// Parses the data of a "double" attribute, or says on one line of standard
// error why it cannot; returns ExitDone or the status to exit with.
int ReadNumbers(const char *data, double **values, int32_t *count) {
  BadItem bad = {0, data, 0};
  switch (ParseDoubleList(data, values, count, &bad)) {
    case ParseOk:
      return ExitDone;
    case ParseNotANumber:
      fprintf(stderr, "%s: item %d of the data is not a number: ", ProgramName, (int)bad.number);
      PrintItem(bad);
      fputc('\n', stderr);
      return ExitRejected;
    case ParseOutOfRange:
      fprintf(stderr, "%s: item %d of the data is out of range: ", ProgramName, (int)bad.number);
      PrintItem(bad);
      fputc('\n', stderr);
      return ExitRejected;
    case ParseOutOfMemory:
      break;
  }
  fprintf(stderr, "%s: out of memory reading the data\n", ProgramName);
  return ExitFailed;
}

// The variable that receives the attribute: the file as a whole for "-",
// else an existing variable, else a new standard group variable, else a new
// scalar NC_LONG.  False when none could be had (NC_GLOBAL is -1 too, so
// the id alone cannot tell).
bool FindOrCreateVariable(int file, const char *name, int *variable) {
  if (strcmp(name, "-") == 0) {
    *variable = NC_GLOBAL;
    return true;
  }
  int id = ncvarid(file, name);
  if (id < 0) id = micreate_group_variable(file, name);
  if (id < 0) id = ncvardef(file, name, NC_LONG, 0, NULL);
  *variable = id;
  return id >= 0;
}

// Refuses, before libminc sees it, a file that writing would harm or
// misplace; one line on standard error says why, except for a file that is
// not there or not MINC, which libminc would refuse without a word of ours.
bool FileIsFit(const char *fileName) {
  CutFile cut;
  switch (CheckFileForWriting(fileName, &cut)) {
    case FileFit:
      return true;
    case FileUnopenable:
      return false;
    case FileIsLink:
      fprintf(stderr, "%s: %s: is a symbolic link; name the file itself\n", ProgramName, fileName);
      return false;
    case FileHeaderBroken:
      fprintf(stderr, "%s: %s: the netCDF header is damaged or cut short; not written\n",
              ProgramName, fileName);
      return false;
    case FileCut:
      fprintf(stderr, "%s: %s: the file is shorter than its header says (%llu of %llu bytes); not written\n",
              ProgramName, fileName, (unsigned long long)cut.length, (unsigned long long)cut.needed);
      return false;
  }
  return false;
}

// One line on standard error, the file closed as well as it can be, and the
// failure status.
int FailAfterOpen(int file, const char *fileName, const char *what, const char *name) {
  fprintf(stderr, "%s: %s: %s", ProgramName, fileName, what);
  if (name != NULL) fprintf(stderr, " \"%s\"", name);
  fputc('\n', stderr);
  miclose(file);
  return ExitFailed;
}

int Run(const char *fileName, const char *varName, const char *attName, const char *attType,
        const char *data) {
  bool isDouble = strcmp(attType, "double") == 0;
  if (!isDouble && strcmp(attType, "string") != 0) {
    PrintPropstampUsage();
    return ExitRejected;
  }
  double *values = NULL;
  int32_t count = 0;
  if (isDouble) {
    int status = ReadNumbers(data, &values, &count);
    if (status != ExitDone) return status;
  }

  // Write mode matters beyond access: in it libminc never expands a
  // compressed file into a temporary copy (it refuses the file), so no
  // shell command is built from the name and no copy is written in place of
  // the named file.
  int file = FileIsFit(fileName) ? miopen(fileName, NC_WRITE) : -1;
  if (file < 0) {
    free(values);
    return ExitCannotOpen;
  }
  int status = ExitDone;
  if (ncredef(file) < 0) {
    status = FailAfterOpen(file, fileName, "cannot enter define mode", NULL);
  } else {
    int variable = NC_GLOBAL;
    if (!FindOrCreateVariable(file, varName, &variable)) {
      status = FailAfterOpen(file, fileName, "cannot find or create variable", varName);
    } else {
      int written = isDouble ? ncattput(file, variable, attName, NC_DOUBLE, count, values)
                             : miattputstr(file, variable, attName, data);
      if (written < 0) {
        status = FailAfterOpen(file, fileName, "cannot write attribute", attName);
      } else if (miclose(file) < 0) {
        fprintf(stderr, "%s: %s: cannot close the file\n", ProgramName, fileName);
        status = ExitFailed;
      }
    }
  }
  free(values);
  return status;
}

}  // namespace

int main(int argc, char *argv[]) {
  // netCDF errors must come back as results, neither printed nor fatal.
  ncopts = 0;
  if (argc != 6) {
    PrintPropstampUsage();
    return ExitDone;
  }
  return Run(argv[1], argv[2], argv[3], argv[4], argv[5]);
}
