// Every error areasum raises: identifier and message.
#ifndef CURVETOOLS_MODULES_AREASUM_AREA_ERRORS_H
#define CURVETOOLS_MODULES_AREASUM_AREA_ERRORS_H

#include "host/failure.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "areasum"

// Raised by the entry before an input is looked at, for a count other than 2 or 3.
const ModuleError kAreaArgumentCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                        "Incorrect number of input arguments!"};
// Classes are tested in the order x, y, weight, so only the first wrong one is reported.
const ModuleError kAreaXNotDouble = {CURVETOOLS_ID("xNotRealDouble"),
                                     "X must be a real double array."};
const ModuleError kAreaYNotDouble = {CURVETOOLS_ID("yNotRealDouble"),
                                     "Y must be a real double array."};
const ModuleError kAreaWeightNotDouble = {CURVETOOLS_ID("weightNotRealDouble"),
                                          "Weight must be a real double array."};
// An array of more than two dimensions would be read as its first two
// (ones (2, 2, 2) as 2-by-4).
const ModuleError kAreaNotTwoDimensional[3] = {
    {CURVETOOLS_ID("xNotTwoDimensional"), "X must not have more than two dimensions."},
    {CURVETOOLS_ID("yNotTwoDimensional"), "Y must not have more than two dimensions."},
    {CURVETOOLS_ID("weightNotTwoDimensional"), "Weight must not have more than two dimensions."},
};
// Raised whether y is a vector or a matrix, once both are known not to be empty.
const ModuleError kAreaXNotVector = {CURVETOOLS_ID("xNotVector"), "X must be a vector."};
// For a vector y only; a row and a column of equal length pass.
const ModuleError kAreaLengthMismatch = {CURVETOOLS_ID("lengthMismatch"),
                                         "X and Y must be vectors of the same length."};
// Covers a weight with too few values for a vector y, and one with no rows or no columns for a
// matrix y. Surplus values pass.
const ModuleError kAreaWeightValues = {CURVETOOLS_ID("weightLength"),
                                       "Weight must hold one value for each sample."};
// With a weight each row of y is a curve, so a 3-by-4 y needs four x rows.
const ModuleError kAreaXRowsYColumns = {
    CURVETOOLS_ID("xRowsYColumns"),
    "Number of X rows must equal number of Y columns\n if a weight was given."};
const ModuleError kAreaYColumnsWeightRows = {
    CURVETOOLS_ID("yColumnsWeightRows"), "Number of Y columns must equal number of Weight rows."};
// For a matrix y without a weight; a row x stops here even when its length equals y's row count.
const ModuleError kAreaXNotColumn = {CURVETOOLS_ID("xNotColumn"),
                                     "X must be a column vector if Y is a matrix."};
const ModuleError kAreaRowMismatch = {CURVETOOLS_ID("rowMismatch"),
                                      "X and Y must have the same number of rows."};
// Used for both results: the single 0 of an empty input and the row of areas.
const ModuleError kAreaOutOfMemory = {CURVETOOLS_ID("outOfMemory"),
                                      "Out of memory for the result (one area per curve of Y)."};

}  // namespace curvetools

#endif
