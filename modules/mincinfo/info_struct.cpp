/*
 * Builds the host struct for a MINC header, copying what it takes into host arrays so that the
 * header can be freed once InfoStruct returns. InfoStruct creates the struct from a fixed field
 * list and then fills it by name. Attribute sets become nested structs through AttributeStruct,
 * and VariablesStruct nests one of these for each variable after the first. Both get their field
 * names from AddFieldName, which must be called with count rising from 0, because it compares a
 * new name with those already placed.
 */
#include "modules/mincinfo/info_struct.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace curvetools {

namespace {

// Octave's and MATLAB's longest field name.
const size_t MaxFieldName = 63;
// The extra byte is for the terminator.
typedef char FieldName[MaxFieldName + 1];

// For example, "2nd-echo" becomes "x2nd_echo", and an empty name becomes "x". The added "x" counts
// towards the 63 characters, so a 63-character name that starts with a digit loses its last one.
void MakeFieldName(const char *name, FieldName field) {
  size_t length = 0;
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    field[length++] = 'x';
  for (const char *c = name; *c != '\0' && length < MaxFieldName; c++) {
    bool valid = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                 *c == '_';
    field[length++] = valid ? *c : '_';
  }
  field[length] = '\0';
}

// The comparison is case-sensitive, so "Units" and "units" can stand side by side.
bool Taken(const FieldName fields[], int32_t count, const char *name) {
  for (int32_t i = 0; i < count; i++) {
    if (strcmp(fields[i], name) == 0) return true;
  }
  return false;
}

// fields[count] becomes the valid, unused field name for name.
void AddFieldName(FieldName fields[], int32_t count, const char *name) {
  FieldName base;
  MakeFieldName(name, base);
  memcpy(fields[count], base, sizeof base);
  // Each try starts again from base, so suffixes do not pile up: with "a_b" and "a_b_2" taken, a
  // further "a_b" ends as "a_b_3".
  for (int32_t n = 2; Taken(fields, count, fields[count]); n++) {
    char suffix[16];
    int length = snprintf(suffix, sizeof suffix, "_%d", (int)n);
    size_t keep = strlen(base);
    // The base gives way to the suffix, which must survive whole to keep the name unique: a
    // 63-character base keeps 61 characters before "_2" and 60 before "_10".
    if (keep + (size_t)length > MaxFieldName) keep = MaxFieldName - (size_t)length;
    snprintf(fields[count], sizeof(FieldName), "%.*s%s", (int)keep, base, suffix);
  }
}

// With count 0 the result is 1-by-0 and values is not read, so it may be null.
mxArray *Row(const double values[], int64_t count) {
  mxArray *row = mxCreateDoubleMatrix(1, (mwSize)count, mxREAL);
  if (count > 0) memcpy(mxGetPr(row), values, (size_t)count * sizeof(double));
  return row;
}

// With count 0 the result is 0-by-0 and values may be null, which InfoStruct relies on for missing
// frame times.
mxArray *Column(const double values[], int64_t count) {
  mxArray *column = mxCreateDoubleMatrix((mwSize)count, count > 0 ? 1 : 0, mxREAL);
  if (count > 0) memcpy(mxGetPr(column), values, (size_t)count * sizeof(double));
  return column;
}

// Works in two passes, because all the names must be settled before the struct can be created with
// them. The allocations hold at least one element, even for an empty set.
mxArray *AttributeStruct(const MincAttributeSet *set) {
  FieldName *fields =
      (FieldName *)mxCalloc(set->count > 0 ? (size_t)set->count : 1, sizeof(FieldName));
  const char **names =
      (const char **)mxCalloc(set->count > 0 ? (size_t)set->count : 1, sizeof(char *));
  for (int32_t a = 0; a < set->count; a++) {
    AddFieldName(fields, a, set->attributes[a].name);
    names[a] = fields[a];
  }
  mxArray *result = mxCreateStructMatrix(1, 1, set->count, names);
  for (int32_t a = 0; a < set->count; a++) {
    const MincAttribute &attribute = set->attributes[a];
    mxArray *value = attribute.text != nullptr ? mxCreateString(attribute.text)
                                               : Row(attribute.numbers, attribute.length);
    // The struct takes over value itself, not a copy, so value must not be destroyed here.
    mxSetField(result, 0, names[a], value);
  }
  // The pointers in names lead into fields, so both have to last until the final mxSetField.
  mxFree(names);
  mxFree(fields);
  return result;
}

// variables[1 ..] by variable, each an attribute struct.
mxArray *VariablesStruct(const MincHeader *header) {
  // Variable 0 is left out, as InfoStruct gives it as GlobalAttributes. With 3 variables count is
  // 2, and fields 0 and 1 come from variables 1 and 2.
  int32_t count = header->variableCount > 1 ? header->variableCount - 1 : 0;
  FieldName *fields = (FieldName *)mxCalloc(count > 0 ? (size_t)count : 1, sizeof(FieldName));
  const char **names = (const char **)mxCalloc(count > 0 ? (size_t)count : 1, sizeof(char *));
  for (int32_t v = 0; v < count; v++) {
    AddFieldName(fields, v, header->variables[v + 1].name);
    names[v] = fields[v];
  }
  mxArray *result = mxCreateStructMatrix(1, 1, count, names);
  for (int32_t v = 0; v < count; v++)
    mxSetField(result, 0, names[v], AttributeStruct(&header->variables[v + 1]));
  mxFree(names);
  mxFree(fields);
  return result;
}

// The host class name of the stored type (netCDF type and sign).
const char *DataTypeName(int32_t type, bool isSigned) {
  // The sign matters for the integer types only; a type not listed gives "unknown" instead of an
  // error.
  switch (type) {
    case 1:
      return isSigned ? "int8" : "uint8";  // NC_BYTE
    case 3:
      return isSigned ? "int16" : "uint16";  // NC_SHORT
    case 4:
      return isSigned ? "int32" : "uint32";  // NC_INT
    case 5:
      return "single";  // NC_FLOAT
    case 6:
      return "double";  // NC_DOUBLE
    default:
      return "unknown";
  }
}

// This order is the field order of the returned struct. A name added here also needs its
// mxSetField in InfoStruct, or the field stays empty.
const char *const TopFields[] = {
    "Filename",   "Format",           "DimensionNames", "ImageSize",        "Starts",
    "Steps",      "DirectionCosines", "FrameStarts",    "FrameLengths",     "DataType",
    "ValidRange", "SliceScaled",      "History",        "GlobalAttributes", "Attributes"};

}  // namespace

mxArray *InfoStruct(const char *path, const MincHeader *header) {
  int32_t n = header->dimensionCount;
  mxArray *info = mxCreateStructMatrix(1, 1, (int)(sizeof TopFields / sizeof TopFields[0]),
                                       (const char **)TopFields);
  mxSetField(info, 0, "Filename", mxCreateString(path));
  mxSetField(info, 0, "Format", mxCreateString(header->format == MincFormat1 ? "MINC1" : "MINC2"));
  mxArray *names = mxCreateCellMatrix(1, (mwSize)n);
  mxArray *sizes = mxCreateDoubleMatrix(1, (mwSize)n, mxREAL);
  mxArray *starts = mxCreateDoubleMatrix(1, (mwSize)n, mxREAL);
  mxArray *steps = mxCreateDoubleMatrix(1, (mwSize)n, mxREAL);
  mxArray *cosines = mxCreateDoubleMatrix(3, (mwSize)n, mxREAL);
  for (int32_t d = 0; d < n; d++) {
    const MincDimension &dimension = header->dimensions[d];
    mxSetCell(names, (mwIndex)d, mxCreateString(dimension.name));
    mxGetPr(sizes)[d] = (double)dimension.size;
    mxGetPr(starts)[d] = dimension.start;
    mxGetPr(steps)[d] = dimension.step;
    // Host matrices are stored by column, so dimension d fills column d: for d = 2, elements 6, 7
    // and 8. NaN marks cosines that the header does not have.
    for (int k = 0; k < 3; k++)
      mxGetPr(cosines)[3 * d + k] = dimension.hasCosines ? dimension.cosines[k] : NAN;
  }
  mxSetField(info, 0, "DimensionNames", names);
  mxSetField(info, 0, "ImageSize", sizes);
  mxSetField(info, 0, "Starts", starts);
  mxSetField(info, 0, "Steps", steps);
  mxSetField(info, 0, "DirectionCosines", cosines);
  // A negative timeIndex means there is no time dimension, which leaves both frame columns empty.
  int64_t frames = header->timeIndex >= 0 ? header->dimensions[header->timeIndex].size : 0;
  // Empty where the file does not give them: nothing made up.
  mxSetField(info, 0, "FrameStarts",
             Column(header->frameStarts, header->frameStarts != nullptr ? frames : 0));
  mxSetField(info, 0, "FrameLengths",
             Column(header->frameLengths, header->frameLengths != nullptr ? frames : 0));
  mxSetField(info, 0, "DataType",
             mxCreateString(DataTypeName(header->storedType, header->storedSigned)));
  mxSetField(info, 0, "ValidRange", Row(header->validRange, 2));
  mxSetField(info, 0, "SliceScaled", mxCreateLogicalScalar(header->sliceScaled));
  mxSetField(info, 0, "History", mxCreateString(header->history != nullptr ? header->history : ""));
  // Its count is 0, so a header without variables still gets a GlobalAttributes struct, one with
  // no fields.
  MincAttributeSet none = {};
  mxSetField(info, 0, "GlobalAttributes",
             AttributeStruct(header->variableCount > 0 ? &header->variables[0] : &none));
  mxSetField(info, 0, "Attributes", VariablesStruct(header));
  return info;
}

}  // namespace curvetools
