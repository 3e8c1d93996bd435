// WriteAttribute: open, find or make the variable, write, close, read back.
#include "tools/propstamp/attribute_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <minc.h>

#include "mincio/minc_close.h"
#include "mincio/minc_library.h"
#include "mincio/structure_names.h"

using namespace curvetools;

namespace {

// The variable that receives the attribute: the file as a whole for "-",
// else an existing variable, else a new standard group variable, else a new
// scalar NC_LONG.  *created tells whether one was made.
WriteResult FindOrMakeVariable(int file, const AttributeRequest *request, int *variable) {
  if (strcmp(request->var, "-") == 0) {
    *variable = NC_GLOBAL;
    return WriteDone;
  }
  int id = ncvarid(file, request->var);
  if (id >= 0) {
    *variable = id;
    return WriteDone;
  }
  if (request->minc2 && IsMincDimensionName(request->var)) return WriteWouldMakeDimension;
  id = micreate_group_variable(file, request->var);
  if (id < 0) id = ncvardef(file, request->var, NC_LONG, 0, NULL);
  *variable = id;
  return id >= 0 ? WriteDone : WriteNoVariable;
}

WriteResult WriteOpenFile(int file, const AttributeRequest *request) {
  if (ncvarid(file, MIimage) < 0) return WriteNotMinc;
  if (ncredef(file) < 0) return WriteNoDefineMode;
  int variable = NC_GLOBAL;
  WriteResult found = FindOrMakeVariable(file, request, &variable);
  if (found != WriteDone) return found;
  int written = request->isDouble
                    ? ncattput(file, variable, request->att, NC_DOUBLE, request->count, request->values)
                    : miattputstr(file, variable, request->att, request->text);
  return written < 0 ? WriteNoAttribute : WriteDone;
}

// Whether the closed file holds the attribute as requested: the same type,
// the same doubles bit for bit, or the same text (libminc may store it
// with its final NUL).
bool ReadsBack(const char *path, const AttributeRequest *request) {
  int file = miopen(path, NC_NOWRITE);
  if (file < 0) return false;
  bool same = false;
  int variable = strcmp(request->var, "-") == 0 ? NC_GLOBAL : ncvarid(file, request->var);
  nc_type type = 0;
  int length = 0;
  if ((variable == NC_GLOBAL || variable >= 0) &&
      ncattinq(file, variable, request->att, &type, &length) >= 0 && length >= 0) {
    char *stored = (char *)malloc((size_t)length * sizeof(double) + 1);
    if (stored != NULL && ncattget(file, variable, request->att, stored) >= 0) {
      if (request->isDouble) {
        same = type == NC_DOUBLE && length == request->count &&
               memcmp(stored, request->values, (size_t)length * sizeof(double)) == 0;
      } else if (type == NC_CHAR) {
        size_t count = (size_t)length;
        if (count > 0 && stored[count - 1] == '\0') count--;
        same = count == strlen(request->text) && memcmp(stored, request->text, count) == 0;
      }
    }
    free(stored);
  }
  miclose(file);
  return same;
}

}  // namespace

WriteResult WriteAttribute(const char *path, const AttributeRequest *request) {
  MincQuietLibraries();
  // libminc and HDF5 print on standard error as they go (HDF5 error stacks
  // of dozens of lines, "Can't write compressed file" for any failed open).
  MincQuiet quiet;
  MincQuietBegin(&quiet);
  // Write mode matters beyond access: in it libminc never expands a
  // compressed file into a temporary copy, so no shell command is built
  // from the name.
  int file = miopen(path, NC_WRITE);
  WriteResult result = WriteCannotOpen;
  if (file >= 0) {
    result = WriteOpenFile(file, request);
    // A close that fails (a full disk) must not leave HDF5 unsound: the
    // process would crash at exit (minc_close.h).
    if (!MincCloseWritten(file, path) && result == WriteDone) result = WriteCannotClose;
    if (result == WriteDone && !ReadsBack(path, request)) result = WriteNotReadBack;
  }
  MincQuietEnd(&quiet);
  return result;
}
