// propstamp: writes one attribute, a list of doubles or a text, into an
// existing MINC file (MINC 1 or MINC 2), on a named variable or on the file
// as a whole.  Everything about the call is checked before the file is
// touched; the MINC library's edit transaction (file_edit.h) then locks
// the file, copies it beside itself, lets the attribute be written on the
// copy and read back, and syncs and renames the copy over the original, so
// that a crash, a kill or a second writer can never leave half a change.
#include "tools/propstamp/propstamp_main.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <minc.h>

#include "tools/propstamp/attribute_write.h"
#include "tools/propstamp/double_list.h"
#include "tools/propstamp/escaped_text.h"
#include "mincio/file_edit.h"
#include "mincio/minc_library.h"
#include "mincio/pending_files.h"
#include "tools/propstamp/propstamp_status.h"
#include "tools/propstamp/propstamp_usage.h"
#include "mincio/structure_names.h"

using namespace curvetools;

namespace {

const char ProgramName[] = "propstamp";
const int32_t DefaultWaitSeconds = 10;
const int32_t MaxWaitSeconds = 24 * 3600;

struct Options {
  bool inPlace;
  int32_t waitSeconds;
};

// "propstamp: <file>: " with the file name escaped; the caller ends the line.
void StartLine(const char *fileName) {
  fprintf(stderr, "%s: ", ProgramName);
  PrintEscapedText(stderr, fileName);
  fputs(": ", stderr);
}

void PrintQuoted(const char *text) {
  fputc('"', stderr);
  PrintEscapedText(stderr, text);
  fputc('"', stderr);
}

// The item as typed, quoted and escaped, so that the message stays on one line.
void PrintItem(const BadItem &bad) {
  fputc('"', stderr);
  PrintEscaped(stderr, bad.start, bad.length);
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

// The exit status of each way the transaction ends; every other status
// (the file could not be opened, is not MINC, or cannot be replaced) is
// ExitCannotOpen.  The line that goes with it is the MINC library's.
struct StatusExit {
  MincStatus status;
  int exit;
};
const StatusExit StatusExits[] = {
    {MincOk, ExitDone},
    {MincBusy, ExitBusy},
    {MincUnstable, ExitBusy},
    {MincRefused, ExitRejected},
    // After the change began: the file is unchanged, except in place.
    {MincChangeFailed, ExitFailed},
    {MincCannotKeepOwner, ExitFailed},
    {MincCannotSync, ExitFailed},
    {MincCannotRename, ExitFailed},
    {MincFolderNotSynced, ExitFailed},
    {MincNotSynced, ExitFailed},
};

int ExitFor(MincStatus status) {
  for (const StatusExit &entry : StatusExits) {
    if (entry.status == status) return entry.exit;
  }
  return ExitCannotOpen;
}

// What a failed write of the attribute says, and its exit status: lead, the
// name (quoted), tail, and then what the failure risks, where it risks
// anything: nothing on a copy, the file itself with --in-place.
enum NameShown { NoName, VarName, AttName };
enum RiskShown { NoRisk, RiskAlways, RiskInPlace };
struct WriteLine {
  WriteResult result;
  int exit;
  const char *lead;
  const char *minc2Lead;  // instead of lead on a MINC 2 file, when not null
  NameShown name;
  const char *tail;
  RiskShown risk;
};
const WriteLine WriteLines[] = {
    {WriteCannotOpen, ExitCannotOpen, "the MINC library cannot open it: damaged, or not a MINC file; not written",
     nullptr, NoName, "", NoRisk},
    // A plain netCDF or HDF5 file (netCDF-4 included) opens, but has no
    // MINC image: writing would make it look like one.
    {WriteNotMinc, ExitCannotOpen, "a netCDF file, but not MINC (no image variable); not written",
     "an HDF5 file, but not MINC 2 (no MINC image); not written", NoName, "", NoRisk},
    {WriteWouldMakeDimension, ExitRejected, "variable ", nullptr, VarName,
     " is not in this MINC 2 file, and a variable of that name would be a new dimension; not written", NoRisk},
    {WriteNoDefineMode, ExitFailed, "cannot enter define mode", nullptr, NoName, "", RiskAlways},
    {WriteNoVariable, ExitFailed, "cannot find or create variable ", nullptr, VarName, "", RiskInPlace},
    {WriteNoAttribute, ExitFailed, "cannot write attribute ", nullptr, AttName, "", RiskInPlace},
    {WriteCannotClose, ExitFailed, "cannot close the file", nullptr, NoName, "", RiskAlways},
    {WriteNotReadBack, ExitFailed, "attribute ", nullptr, AttName, " does not read back as written", RiskAlways},
};

int ReportWrite(const char *fileName, WriteResult result, const AttributeRequest &request, bool inPlace) {
  for (const WriteLine &line : WriteLines) {
    if (line.result != result) continue;
    StartLine(fileName);
    fputs(request.minc2 && line.minc2Lead != nullptr ? line.minc2Lead : line.lead, stderr);
    if (line.name != NoName) PrintQuoted(line.name == VarName ? request.var : request.att);
    fputs(line.tail, stderr);
    if (line.risk == RiskAlways || (line.risk == RiskInPlace && inPlace)) {
      fputs(inPlace ? "; written in place, the file may be left changed or damaged" : "; not written", stderr);
    }
    fputc('\n', stderr);
    return line.exit;
  }
  return ExitDone;
}

// The request and the mode, for the transaction's two calls back.
struct Change {
  AttributeRequest *request;
  bool inPlace;
};

// Before anything is written: MINC 2 keeps some names for its structure.
int Vet(FileKind kind, void *context) {
  AttributeRequest *request = ((Change *)context)->request;
  request->minc2 = kind == KindHdf5;
  return request->minc2 && IsMinc2StructureAttribute(request->var, request->att) ? 1 : 0;
}

int WriteChange(const char *path, FileKind, void *context) {
  return (int)WriteAttribute(path, ((Change *)context)->request);
}

// One line for a transaction that did not end with the change made.
int ReportEdit(const char *fileName, MincStatus status, int result, const MincMessage &message,
               const Change &change) {
  if (status == MincOk) return ExitDone;
  if (status == MincChangeFailed) {
    return ReportWrite(fileName, (WriteResult)result, *change.request, change.inPlace);
  }
  StartLine(fileName);
  if (status == MincRefused) {
    fputs("attribute ", stderr);
    PrintQuoted(change.request->att);
    fputs(" of ", stderr);
    PrintQuoted(change.request->var);
    fputs(" is part of the MINC 2 file's structure, not a plain attribute; not written\n", stderr);
  } else {
    fprintf(stderr, "%s\n", message.text);
  }
  return ExitFor(status);
}

int Run(const char *fileName, const char *varName, const char *attName, const char *attType,
        const char *data, const Options &options) {
  bool isDouble = strcmp(attType, "double") == 0;
  if (!isDouble && strcmp(attType, "string") != 0) {
    fprintf(stderr, "%s: the attribute type must be double or string, not ", ProgramName);
    PrintQuoted(attType);
    fputc('\n', stderr);
    return ExitRejected;
  }
  double *values = NULL;
  int32_t count = 0;
  if (isDouble) {
    int status = ReadNumbers(data, &values, &count);
    if (status != ExitDone) return status;
  }
  AttributeRequest request = {varName, attName, isDouble, values, count, data, false};
  Change change = {&request, options.inPlace};
  MincEditOptions edit = {options.inPlace, options.waitSeconds * 1000, Vet, "--in-place"};
  int result = 0;
  MincMessage message = {};
  MincStatus status = MincEditFile(fileName, &edit, WriteChange, &change, &result, &message);
  free(values);
  return ReportEdit(fileName, status, result, message, change);
}

// Reads "--wait=SECONDS"; false when the count is not a whole number in range.
bool ReadWait(const char *text, int32_t *seconds) {
  char *end = NULL;
  errno = 0;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 0 || value > MaxWaitSeconds) return false;
  *seconds = (int32_t)value;
  return true;
}

int WrongCall(const char *why, const char *argument) {
  if (why != NULL) {
    fprintf(stderr, "%s: %s", ProgramName, why);
    if (argument != NULL) PrintQuoted(argument);
    fputc('\n', stderr);
  }
  PrintPropstampUsage(stderr);
  return ExitRejected;
}

}  // namespace

int PropstampMain(int argc, char *argv[]) {
  MincProgramStart();
  MincQuietLibraries();
  Options options = {false, DefaultWaitSeconds};
  int first = 1;
  for (; first < argc && strncmp(argv[first], "--", 2) == 0; first++) {
    const char *option = argv[first];
    if (strcmp(option, "--") == 0) {
      first++;
      break;
    }
    if (strcmp(option, "--help") == 0) {
      PrintPropstampUsage(stdout);
      return ExitDone;
    }
    if (strcmp(option, "--version") == 0) {
      printf("%s %s\n", ProgramName, CURVETOOLS_VERSION);
      return ExitDone;
    }
    if (strcmp(option, "--in-place") == 0) {
      options.inPlace = true;
    } else if (strncmp(option, "--wait=", 7) == 0) {
      if (!ReadWait(option + 7, &options.waitSeconds)) {
        return WrongCall("--wait takes whole seconds from 0 to 86400, not ", option + 7);
      }
    } else {
      return WrongCall("unknown option ", option);
    }
  }
  if (argc - first != 5) return WrongCall(NULL, NULL);
  PendingFilesCatchSignals();
  return Run(argv[first], argv[first + 1], argv[first + 2], argv[first + 3], argv[first + 4], options);
}
