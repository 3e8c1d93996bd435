// Every error areasum raises: identifier and message.
#ifndef CURVETOOLS_AREA_ERRORS_H
#define CURVETOOLS_AREA_ERRORS_H

#include "failure.h"

const ModuleError kAreaArgumentCount = {"curvetools:areasum:wrongArgumentCount",
                                        "Incorrect number of input arguments!"};
const ModuleError kAreaXNotDouble = {"curvetools:areasum:xNotRealDouble",
                                     "X must be a real double array."};
const ModuleError kAreaYNotDouble = {"curvetools:areasum:yNotRealDouble",
                                     "Y must be a real double array."};
const ModuleError kAreaWeightNotDouble = {"curvetools:areasum:weightNotRealDouble",
                                          "Weight must be a real double array."};
// An array of more than two dimensions would be read as its first two
// (ones (2, 2, 2) as 2-by-4).
const ModuleError kAreaNotTwoDimensional[3] = {
    {"curvetools:areasum:xNotTwoDimensional", "X must not have more than two dimensions."},
    {"curvetools:areasum:yNotTwoDimensional", "Y must not have more than two dimensions."},
    {"curvetools:areasum:weightNotTwoDimensional",
     "Weight must not have more than two dimensions."},
};
const ModuleError kAreaXNotVector = {"curvetools:areasum:xNotVector", "X must be a vector."};
const ModuleError kAreaLengthMismatch = {"curvetools:areasum:lengthMismatch",
                                         "X and Y must be vectors of the same length."};
const ModuleError kAreaWeightValues = {"curvetools:areasum:weightLength",
                                       "Weight must hold one value for each sample."};
const ModuleError kAreaXRowsYColumns = {
    "curvetools:areasum:xRowsYColumns",
    "Number of X rows must equal number of Y columns\n if a weight was given."};
const ModuleError kAreaYColumnsWeightRows = {
    "curvetools:areasum:yColumnsWeightRows",
    "Number of Y columns must equal number of Weight rows."};
const ModuleError kAreaXNotColumn = {"curvetools:areasum:xNotColumn",
                                     "X must be a column vector if Y is a matrix."};
const ModuleError kAreaRowMismatch = {"curvetools:areasum:rowMismatch",
                                      "X and Y must have the same number of rows."};
const ModuleError kAreaOutOfMemory = {"curvetools:areasum:outOfMemory",
                                      "Out of memory for the result (one area per curve of Y)."};

#endif
