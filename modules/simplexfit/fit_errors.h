// Every error simplexfit raises: identifier and message.
#ifndef CURVETOOLS_FIT_ERRORS_H
#define CURVETOOLS_FIT_ERRORS_H

#include "failure.h"

const ModuleError kFitArgumentCount = {"curvetools:simplexfit:wrongArgumentCount",
                                       "Incorrect number of arguments."};
const ModuleError kFitNotFunction = {"curvetools:simplexfit:notFunction",
                                     "Argument 1 must be a function name or a function handle."};
const ModuleError kFitStartNotDouble = {"curvetools:simplexfit:startNotRealDouble",
                                        "Argument 2 must be a real double array."};
const ModuleError kFitStartHalfEmpty = {"curvetools:simplexfit:startHalfEmpty",
                                        "Argument 2 must be 0-by-0 when it is empty."};
const ModuleError kFitOptionsNotDouble = {"curvetools:simplexfit:optionsNotRealDouble",
                                          "Argument 3 must be a real double array."};
const ModuleError kFitOptionsNotVector = {"curvetools:simplexfit:optionsNotVector",
                                          "Argument 3 must be a vector."};
const ModuleError kFitNoValue = {"curvetools:simplexfit:noValue",
                                 "The function returned no value."};
const ModuleError kFitOutOfMemory = {"curvetools:simplexfit:outOfMemory", "Out of memory!"};

#endif
