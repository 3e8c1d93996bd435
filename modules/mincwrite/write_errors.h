// Every error mincwrite raises: identifier and message.  File errors carry
// the MINC library's one line (which names the file) under the identifier
// that WriteFileIdentifier gives; the library's out-of-memory lines ("<file>:
// out of memory ...") get the module's outOfMemory, as every allocation
// failure of the module does.
#ifndef CURVETOOLS_MODULES_MINCWRITE_WRITE_ERRORS_H
#define CURVETOOLS_MODULES_MINCWRITE_WRITE_ERRORS_H

#include <string.h>

#include "host/failure.h"
#include "host/minc_file_errors.h"
#include "mincio/minc_status.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "mincwrite"

const ModuleError kWriteInputCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                      "Incorrect number of arguments."};
// Raised for an empty name too, not only for an argument that cannot be copied as text.
const ModuleError kWriteFileName = {CURVETOOLS_ID("fileName"),
                                    "FILE must be a file name (one row of characters)."};
// Complex and sparse arrays are refused under this error as well as other classes.
const ModuleError kWriteVolume = {CURVETOOLS_ID("volumeClass"),
                                  "VOL must be a real double or single array."};
const ModuleError kWriteOptionPairs = {CURVETOOLS_ID("optionPairs"),
                                       "Options must come in name, value pairs."};
const ModuleError kWriteUnknownOption = {
    CURVETOOLS_ID("unknownOption"),
    "Unknown option: the options are 'Like', 'Format', 'DataType' and 'Clobber'."};
const ModuleError kWriteNoTemplate = {
    CURVETOOLS_ID("noTemplate"),
    "The geometry must come from an info struct or from 'Like', template (and only one of them)."};
// For a template that is neither a struct nor usable, non-empty text; a struct with bad contents
// gets kWriteBadInfo instead.
const ModuleError kWriteBadTemplate = {CURVETOOLS_ID("badTemplate"),
                                       "'Like' must be a file name or an info struct."};
// Also covers repeated dimension names and sizes that are not whole numbers from 1 to 2147483647.
// GeometryFitVolume raises it again, later, when the number of frame times differs from the number
// of frames.
const ModuleError kWriteBadInfo = {
    CURVETOOLS_ID("badInfo"),
    "INFO must hold DimensionNames (a cell of names), Starts and Steps (one number for each), "
    "and if given ImageSize, DirectionCosines (3 rows), FrameStarts, FrameLengths (one for each "
    "frame) and History (text)."};
const ModuleError kWriteBadFormat = {CURVETOOLS_ID("badFormat"),
                                     "'Format' must be 'MINC1' or 'MINC2'."};
const ModuleError kWriteBadDataType = {CURVETOOLS_ID("badDataType"),
                                       "'DataType' must be 'double', 'float' or 'short'."};
const ModuleError kWriteBadClobber = {CURVETOOLS_ID("badClobber"),
                                      "'Clobber' must be true or false."};
// An empty volume gets this error too. Trailing sizes of 1 are ignored in the comparison, and a 64
// x 64 x 10 volume fits a 64 x 64 x 10 x 5 template whose last dimension is time.
const ModuleError kWriteSizeMismatch = {
    CURVETOOLS_ID("sizeMismatch"),
    "VOL's size does not match the template's image size (with or without its time dimension)."};
const ModuleError kWriteOutOfMemory = {CURVETOOLS_ID("outOfMemory"), "Out of memory!"};

// The entries are matched by position to the members of MincFileIdentifiers, so their order must
// not change. The fourth, null in mincread's table, is set here because this module creates files.
const MincFileIdentifiers kWriteFileIdentifiers = {
    CURVETOOLS_ID("missingFile"), CURVETOOLS_ID("notMinc"), CURVETOOLS_ID("badRequest"),
    CURVETOOLS_ID("fileExists"),  nullptr,                  CURVETOOLS_ID("writeFailed")};

// Looks at the message as well as the status, so callers must pass the text that came with that
// same status.
inline const char *WriteFileIdentifier(MincStatus status, const char *text) {
  // The status is tested first, so text is searched only for MincFailed and must then be a
  // terminated string. The colon in the pattern ties the match to the place right after the file
  // name.
  if (status == MincFailed && strstr(text, ": out of memory") != nullptr)
    return kWriteOutOfMemory.identifier;
  return MincFileIdentifier(status, kWriteFileIdentifiers);
}

}  // namespace curvetools

#endif
