// Every error mincwrite raises: identifier and message.  File errors carry
// the MINC library's one line (which names the file) under the identifier
// that WriteFileIdentifier gives; the library's out-of-memory lines ("<file>:
// out of memory ...") get the module's outOfMemory, as every allocation
// failure of the module does.
#ifndef CURVETOOLS_WRITE_ERRORS_H
#define CURVETOOLS_WRITE_ERRORS_H

#include <string.h>

#include "failure.h"
#include "minc_status.h"

const ModuleError kWriteInputCount = {"curvetools:mincwrite:wrongArgumentCount",
                                      "Incorrect number of arguments."};
const ModuleError kWriteFileName = {"curvetools:mincwrite:fileName",
                                    "FILE must be a file name (one row of characters)."};
const ModuleError kWriteVolume = {"curvetools:mincwrite:volumeClass",
                                  "VOL must be a real double or single array."};
const ModuleError kWriteOptionPairs = {"curvetools:mincwrite:optionPairs",
                                       "Options must come in name, value pairs."};
const ModuleError kWriteUnknownOption = {
    "curvetools:mincwrite:unknownOption",
    "Unknown option: the options are 'Like', 'Format', 'DataType' and 'Clobber'."};
const ModuleError kWriteNoTemplate = {
    "curvetools:mincwrite:noTemplate",
    "The geometry must come from an info struct or from 'Like', template (and only one of them)."};
const ModuleError kWriteBadTemplate = {"curvetools:mincwrite:badTemplate",
                                       "'Like' must be a file name or an info struct."};
const ModuleError kWriteBadInfo = {
    "curvetools:mincwrite:badInfo",
    "INFO must hold DimensionNames (a cell of names), Starts and Steps (one number for each), "
    "and if given ImageSize, DirectionCosines (3 rows), FrameStarts, FrameLengths (one for each "
    "frame) and History (text)."};
const ModuleError kWriteBadFormat = {"curvetools:mincwrite:badFormat",
                                     "'Format' must be 'MINC1' or 'MINC2'."};
const ModuleError kWriteBadDataType = {"curvetools:mincwrite:badDataType",
                                       "'DataType' must be 'double', 'float' or 'short'."};
const ModuleError kWriteBadClobber = {"curvetools:mincwrite:badClobber",
                                      "'Clobber' must be true or false."};
const ModuleError kWriteSizeMismatch = {
    "curvetools:mincwrite:sizeMismatch",
    "VOL's size does not match the template's image size (with or without its time dimension)."};
const ModuleError kWriteOutOfMemory = {"curvetools:mincwrite:outOfMemory", "Out of memory!"};

inline const char *WriteFileIdentifier(MincStatus status, const char *text) {
  if (status == MincFailed && strstr(text, ": out of memory") != nullptr) return kWriteOutOfMemory.identifier;
  switch (status) {
    case MincMissing:
      return "curvetools:mincwrite:missingFile";
    case MincNotMinc:
      return "curvetools:mincwrite:notMinc";
    case MincBadRequest:
      return "curvetools:mincwrite:badRequest";
    case MincExists:
      return "curvetools:mincwrite:fileExists";
    default:
      return "curvetools:mincwrite:writeFailed";
  }
}

#endif
