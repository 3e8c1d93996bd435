// propstamp: writes one attribute, a list of doubles or a text, into an
// existing MINC file (MINC 1 or MINC 2), on a named variable or on the file
// as a whole.  Everything about the call is checked before the file is
// touched; the file is then locked, copied beside itself, the copy written
// and read back, synced and renamed over the original, so that a crash, a
// kill or a second writer can never leave half a change.
#include "propstamp_main.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minc.h>

#include "attribute_write.h"
#include "curvetools_version.h"
#include "double_list.h"
#include "escaped_text.h"
#include "file_check.h"
#include "file_lock.h"
#include "file_replace.h"
#include "propstamp_status.h"
#include "propstamp_usage.h"
#include "structure_names.h"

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

int Fail(int status, const char *fileName, const char *what) {
  StartLine(fileName);
  fprintf(stderr, "%s\n", what);
  return status;
}

int FailWithError(int status, const char *fileName, const char *what, int error) {
  StartLine(fileName);
  fprintf(stderr, "%s (%s)\n", what, strerror(error));
  return status;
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

// The copy being written, for the signal handler: removed when the run is
// interrupted, so that an interrupted run leaves only the original.  Set
// and cleared with the signals blocked.
char PendingCopy[PATH_MAX];
const int CleanedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};

void RemoveCopyAndDie(int signalNumber) {
  if (PendingCopy[0] != '\0') unlink(PendingCopy);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void BlockSignals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : CleanedSignals) sigaddset(&set, s);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, NULL);
}

void CatchSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RemoveCopyAndDie;
  sigfillset(&action.sa_mask);
  for (int s : CleanedSignals) sigaction(s, &action, NULL);
}

// Refuses, before anything is opened for writing, a name that is not the
// file itself; one line on standard error says why.
int CheckName(const char *fileName) {
  struct stat named;
  if (lstat(fileName, &named) != 0) {
    if (errno == ENOENT) return Fail(ExitCannotOpen, fileName, "no such file");
    return FailWithError(ExitCannotOpen, fileName, "cannot look at the file", errno);
  }
  if (S_ISLNK(named.st_mode)) return Fail(ExitCannotOpen, fileName, "is a symbolic link; name the file itself");
  if (S_ISDIR(named.st_mode)) return Fail(ExitCannotOpen, fileName, "is a folder, not a MINC file");
  if (!S_ISREG(named.st_mode)) return Fail(ExitCannotOpen, fileName, "is not a regular file");
  return ExitDone;
}

// What the locked file is, or one line on why it is not written.
int CheckLockedFile(const char *fileName, int fd, FileKind *kind) {
  CutFile cut;
  switch (CheckOpenFile(fd, &cut, kind)) {
    case FileFit:
      return ExitDone;
    case FileUnopenable:
      return FailWithError(ExitCannotOpen, fileName, "cannot read the file", errno);
    case FileIsLink:
      return Fail(ExitCannotOpen, fileName, "is a symbolic link; name the file itself");
    case FileNotRegular:
      return Fail(ExitCannotOpen, fileName, "is not a regular file");
    case FileNotMinc:
      return Fail(ExitCannotOpen, fileName, "not a MINC file (neither netCDF nor HDF5)");
    case FileCompressed:
      return Fail(ExitCannotOpen, fileName, "is compressed; uncompress it first");
    case FileNetcdf64Data:
      return Fail(ExitCannotOpen, fileName,
                  "is a 64-bit data netCDF file (CDF5), which the MINC library cannot write");
    case FileHeaderBroken:
      return Fail(ExitCannotOpen, fileName, "the netCDF header is damaged or cut short; not written");
    case FileCut:
      StartLine(fileName);
      fprintf(stderr, "the file is shorter than its header says (%llu of %llu bytes); not written\n",
              (unsigned long long)cut.length, (unsigned long long)cut.needed);
      return ExitCannotOpen;
  }
  return ExitCannotOpen;
}

int ReportLock(const char *fileName, LockStatus status, int error, int32_t waitSeconds) {
  switch (status) {
    case LockHeld:
      return ExitDone;
    case LockCannotOpen:
      if (error == ENOENT) return Fail(ExitCannotOpen, fileName, "no such file");
      return FailWithError(ExitCannotOpen, fileName, "cannot open the file for writing", error);
    case LockBusy:
      StartLine(fileName);
      fprintf(stderr, "in use by another program (locked) for %d s; not written\n", (int)waitSeconds);
      return ExitBusy;
    case LockUnstable:
      return Fail(ExitBusy, fileName, "replaced by other programs again and again; not written");
  }
  return ExitFailed;
}

int ReportCopy(const char *fileName, ReplaceStatus status, const ReplaceCopy &copy, int error) {
  switch (status) {
    case ReplaceDone:
      return ExitDone;
    case ReplaceNoSpace:
      StartLine(fileName);
      fprintf(stderr, "no room for the copy it is written on (%llu bytes needed, %llu free); "
                      "not written (--in-place needs none)\n",
              (unsigned long long)copy.needed, (unsigned long long)copy.available);
      return ExitCannotOpen;
    case ReplaceCannotCreate:
      return FailWithError(ExitCannotOpen, fileName,
                           "cannot make the copy it is written on in its folder; not written", error);
    case ReplaceCannotCopy:
      return FailWithError(ExitCannotOpen, fileName, "cannot copy the file; not written", error);
    default:
      break;
  }
  return FailWithError(ExitFailed, fileName, "cannot copy the file; not written", error);
}

int ReportCommit(const char *fileName, ReplaceStatus status, int error) {
  switch (status) {
    case ReplaceDone:
      return ExitDone;
    case ReplaceCannotKeepOwner:
      return FailWithError(ExitFailed, fileName,
                           "the new file cannot be given the old one's owner or permissions; not written "
                           "(--in-place keeps them)",
                           error);
    case ReplaceCannotSync:
      return FailWithError(ExitFailed, fileName, "cannot sync the new file to disk; not written", error);
    case ReplaceCannotRename:
      return FailWithError(ExitFailed, fileName, "cannot put the new file in place; not written", error);
    case ReplaceFolderNotSynced:
      return FailWithError(ExitFailed, fileName,
                           "written, but the folder could not be synced: a crash may undo the change", error);
    default:
      break;
  }
  return FailWithError(ExitFailed, fileName, "cannot put the new file in place; not written", error);
}

int ReportWrite(const char *fileName, WriteResult result, const AttributeRequest &request, bool inPlace) {
  // With --in-place a failure after the open may leave a new variable behind.
  if (result == WriteDone) return ExitDone;
  const char *after = inPlace ? "" : "; not written";
  StartLine(fileName);
  switch (result) {
    case WriteDone:
      break;
    case WriteCannotOpen:
      fputs("the MINC library cannot open it: damaged, or not a MINC file; not written\n", stderr);
      return ExitCannotOpen;
    case WriteNotMinc:
      // A plain netCDF or HDF5 file (netCDF-4 included) opens, but has no
      // MINC image: writing would make it look like one.
      fputs(request.minc2 ? "an HDF5 file, but not MINC 2 (no MINC image); not written\n"
                          : "a netCDF file, but not MINC (no image variable); not written\n",
            stderr);
      return ExitCannotOpen;
    case WriteWouldMakeDimension:
      fputs("variable ", stderr);
      PrintQuoted(request.var);
      fputs(" is not in this MINC 2 file, and a variable of that name would be a new dimension; not written\n",
            stderr);
      return ExitRejected;
    case WriteNoDefineMode:
      fprintf(stderr, "cannot enter define mode%s\n", after);
      break;
    case WriteNoVariable:
      fputs("cannot find or create variable ", stderr);
      PrintQuoted(request.var);
      fputc('\n', stderr);
      break;
    case WriteNoAttribute:
      fputs("cannot write attribute ", stderr);
      PrintQuoted(request.att);
      fputc('\n', stderr);
      break;
    case WriteCannotClose:
      fprintf(stderr, "cannot close the file%s\n", after);
      break;
    case WriteNotReadBack:
      fputs("attribute ", stderr);
      PrintQuoted(request.att);
      fprintf(stderr, " does not read back as written%s\n",
              inPlace ? " (the file was changed)" : "; not written");
      break;
  }
  return ExitFailed;
}

// The change itself, on the locked file open as lockFd.
int WriteLockedFile(const char *fileName, int lockFd, AttributeRequest *request, const Options &options) {
  FileKind kind = KindUnknown;
  int status = CheckLockedFile(fileName, lockFd, &kind);
  if (status != ExitDone) return status;
  request->minc2 = kind == KindHdf5;
  if (request->minc2 && IsMinc2StructureAttribute(request->var, request->att)) {
    StartLine(fileName);
    fputs("attribute ", stderr);
    PrintQuoted(request->att);
    fputs(" of ", stderr);
    PrintQuoted(request->var);
    fputs(" is part of the MINC 2 file's structure, not a plain attribute; not written\n", stderr);
    return ExitRejected;
  }

  if (options.inPlace) {
    // The lock taken here stands in for HDF5's, which would refuse the
    // file this process already holds.
    setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
    status = ReportWrite(fileName, WriteAttribute(fileName, request), *request, true);
    if (status == ExitDone && fsync(lockFd) != 0) {
      status = FailWithError(ExitFailed, fileName, "written, but cannot sync it to disk", errno);
    }
    return status;
  }

  struct stat opened;
  if (fstat(lockFd, &opened) == 0 && opened.st_nlink > 1) {
    StartLine(fileName);
    fprintf(stderr, "has %llu hard links, which a new file would split; not written (--in-place keeps them)\n",
            (unsigned long long)opened.st_nlink);
    return ExitCannotOpen;
  }
  ReplaceCopy copy;
  int error = 0;
  BlockSignals(true);
  ReplaceStatus made = MakeCopyBeside(fileName, lockFd, &copy, &error);
  if (made == ReplaceDone) strcpy(PendingCopy, copy.path);
  BlockSignals(false);
  status = ReportCopy(fileName, made, copy, error);
  if (status != ExitDone) return status;

  status = ReportWrite(fileName, WriteAttribute(copy.path, request), *request, false);
  BlockSignals(true);
  if (status == ExitDone) {
    ReplaceStatus put = PutCopyInPlace(&copy, fileName, lockFd, &error);
    status = ReportCommit(fileName, put, error);
  }
  DropCopy(&copy);
  PendingCopy[0] = '\0';
  BlockSignals(false);
  return status;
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

  int status = CheckName(fileName);
  int lockFd = -1;
  if (status == ExitDone) {
    int error = 0;
    LockStatus locked = LockFileForWriting(fileName, options.waitSeconds * 1000, &lockFd, &error);
    status = ReportLock(fileName, locked, error, options.waitSeconds);
  }
  if (status == ExitDone) status = WriteLockedFile(fileName, lockFd, &request, options);
  // The lock is let go only now: the new file is in place and synced.
  UnlockFile(lockFd);
  free(values);
  return status;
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
  // netCDF errors must come back as results, neither printed nor fatal.
  ncopts = 0;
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
  CatchSignals();
  return Run(argv[first], argv[first + 1], argv[first + 2], argv[first + 3], argv[first + 4], options);
}
