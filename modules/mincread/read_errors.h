// Every error mincread raises: identifier and message.  File errors carry
// the MINC library's one line (which names the file) under the identifier
// that ReadFileIdentifier gives.
#ifndef CURVETOOLS_READ_ERRORS_H
#define CURVETOOLS_READ_ERRORS_H

#include "failure.h"
#include "minc_status.h"

const ModuleError kReadInputCount = {"curvetools:mincread:wrongArgumentCount",
                                     "Incorrect number of arguments."};
const ModuleError kReadFileName = {
    "curvetools:mincread:fileName",
    "FILE must be a file name (one row of characters) or an info struct with a Filename."};
const ModuleError kReadOptionPairs = {"curvetools:mincread:optionPairs",
                                      "Options must come in name, value pairs."};
const ModuleError kReadUnknownOption = {
    "curvetools:mincread:unknownOption",
    "Unknown option: the options are 'Frames', 'Start' and 'Count'."};
const ModuleError kReadBadFrames = {
    "curvetools:mincread:badFrames",
    "'Frames' must be a real double vector of whole frame numbers from 1."};
const ModuleError kReadBadBlock = {
    "curvetools:mincread:badBlock",
    "'Start' and 'Count' must be real double vectors of whole numbers, one for each dimension."};
const ModuleError kReadFramesAndBlock = {"curvetools:mincread:framesAndBlock",
                                         "'Frames' cannot be given with 'Start' or 'Count'."};
const ModuleError kReadNoTime = {"curvetools:mincread:noTime",
                                 "'Frames' needs an image with a time dimension."};
const ModuleError kReadFrameOutside = {"curvetools:mincread:frameOutside",
                                       "'Frames' names a frame that the image does not have."};
const ModuleError kReadBlockOutside = {"curvetools:mincread:blockOutside",
                                       "'Start' and 'Count' reach outside the image."};
const ModuleError kReadOutOfMemory = {"curvetools:mincread:outOfMemory", "Out of memory!"};
const ModuleError kReadInterrupted = {"curvetools:mincread:interrupted",
                                      "Interrupted (Ctrl-C): no result."};
// Its message is made with the file name and the size asked for.
const ModuleError kReadTooLarge = {"curvetools:mincread:tooLarge", ""};

inline const char *ReadFileIdentifier(MincStatus status) {
  switch (status) {
    case MincMissing:
      return "curvetools:mincread:missingFile";
    case MincNotMinc:
      return "curvetools:mincread:notMinc";
    case MincBadRequest:
      return "curvetools:mincread:unsupported";
    case MincNoMemory:
      return "curvetools:mincread:outOfMemory";
    default:
      return "curvetools:mincread:readFailed";
  }
}

#endif
