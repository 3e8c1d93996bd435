// One attribute written into a MINC file through libminc, then read back
// from the closed file: the MINC 2 layer drops some names without an
// error, so only what reads back counts as written.
//
// WriteAttribute opens path (which the caller has checked, locked, and
// usually copied: see file_check.h, file_lock.h, file_replace.h), refuses
// a file without an image variable (not MINC) and, on MINC 2, a variable
// that is not there and would be made a new dimension; otherwise it finds
// or makes the variable and writes the attribute.  The libraries' own
// messages are kept off standard error while they run (the caller says
// what failed, in one line); nothing is printed here.  The request's
// arrays belong to the caller.  One call at a time (libminc keeps state).
#ifndef CURVETOOLS_TOOLS_PROPSTAMP_ATTRIBUTE_WRITE_H
#define CURVETOOLS_TOOLS_PROPSTAMP_ATTRIBUTE_WRITE_H

#include <stdint.h>

struct AttributeRequest {
  const char *var;       // variable name, "-" for the file as a whole
  const char *att;       // attribute name
  bool isDouble;         // values[0 .. count-1] when true, else text
  const double *values;
  int32_t count;
  const char *text;
  bool minc2;            // the file is HDF5 (MINC 2)
};

enum WriteResult {
  WriteDone = 0,
  WriteCannotOpen,            // libminc could not open it for writing
  WriteNotMinc,               // opened, but there is no image variable
  WriteWouldMakeDimension,    // MINC 2, an absent variable named like a dimension
  WriteNoDefineMode,
  WriteNoVariable,            // the variable could neither be found nor made
  WriteNoAttribute,           // the attribute write failed
  WriteCannotClose,
  WriteNotReadBack,           // closed, but the attribute does not read back as written
};

WriteResult WriteAttribute(const char *path, const AttributeRequest *request);

#endif
