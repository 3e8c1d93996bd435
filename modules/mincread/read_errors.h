// Every error mincread raises: identifier and message.  File errors carry
// the MINC library's one line (which names the file) under the identifier
// that ReadFileIdentifier gives.
#ifndef CURVETOOLS_MODULES_MINCREAD_READ_ERRORS_H
#define CURVETOOLS_MODULES_MINCREAD_READ_ERRORS_H

#include "host/failure.h"
#include "host/minc_file_errors.h"
#include "mincio/minc_status.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "mincread"

const ModuleError kReadInputCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                     "Incorrect number of arguments."};
const ModuleError kReadFileName = {
    CURVETOOLS_ID("fileName"),
    "FILE must be a file name (one row of characters) or an info struct with a Filename."};
const ModuleError kReadOptionPairs = {CURVETOOLS_ID("optionPairs"),
                                      "Options must come in name, value pairs."};
const ModuleError kReadUnknownOption = {
    CURVETOOLS_ID("unknownOption"),
    "Unknown option: the options are 'Frames', 'Start' and 'Count'."};
const ModuleError kReadBadFrames = {
    CURVETOOLS_ID("badFrames"),
    "'Frames' must be a real double vector of whole frame numbers from 1."};
const ModuleError kReadBadBlock = {
    CURVETOOLS_ID("badBlock"),
    "'Start' and 'Count' must be real double vectors of whole numbers, one for each dimension."};
const ModuleError kReadFramesAndBlock = {CURVETOOLS_ID("framesAndBlock"),
                                         "'Frames' cannot be given with 'Start' or 'Count'."};
const ModuleError kReadNoTime = {CURVETOOLS_ID("noTime"),
                                 "'Frames' needs an image with a time dimension."};
const ModuleError kReadFrameOutside = {CURVETOOLS_ID("frameOutside"),
                                       "'Frames' names a frame that the image does not have."};
const ModuleError kReadBlockOutside = {CURVETOOLS_ID("blockOutside"),
                                       "'Start' and 'Count' reach outside the image."};
const ModuleError kReadOutOfMemory = {CURVETOOLS_ID("outOfMemory"), "Out of memory!"};
const ModuleError kReadInterrupted = {CURVETOOLS_ID("interrupted"),
                                      "Interrupted (Ctrl-C): no result."};
// Its message is made with the file name and the size asked for.
const ModuleError kReadTooLarge = {CURVETOOLS_ID("tooLarge"), ""};

const MincFileIdentifiers kReadFileIdentifiers = {
    CURVETOOLS_ID("missingFile"), CURVETOOLS_ID("notMinc"),  CURVETOOLS_ID("unsupported"),
    nullptr,                      kReadOutOfMemory.identifier, CURVETOOLS_ID("readFailed")};

inline const char *ReadFileIdentifier(MincStatus status) {
  return MincFileIdentifier(status, kReadFileIdentifiers);
}

}  // namespace curvetools

#endif
