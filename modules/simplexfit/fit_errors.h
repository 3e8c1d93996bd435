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
const ModuleError kFitStartNotFinite = {"curvetools:simplexfit:startNotFinite",
                                        "Argument 2 must hold finite values (no NaN or Inf)."};
const ModuleError kFitOptionsNotDouble = {"curvetools:simplexfit:optionsNotRealDouble",
                                          "Argument 3 must be a real double array."};
const ModuleError kFitOptionsNotVector = {"curvetools:simplexfit:optionsNotVector",
                                          "Argument 3 must be a vector."};
const ModuleError kFitNoValue = {"curvetools:simplexfit:noValue",
                                 "The function returned no value."};
const ModuleError kFitOutOfMemory = {"curvetools:simplexfit:outOfMemory", "Out of memory!"};
const ModuleError kFitNameNotRow = {"curvetools:simplexfit:nameNotRow",
                                    "Argument 1 must be one row of text when it is a name."};
const ModuleError kFitNotRealScalar = {
    "curvetools:simplexfit:notRealScalar",
    "The function must return a real numeric scalar (a double, single or integer)."};
const ModuleError kFitValueNotFinite = {
    "curvetools:simplexfit:valueNotFinite",
    "The function returned NaN or Inf, and FunValCheck is on."};
const ModuleError kFitFunctionFailed = {"curvetools:simplexfit:functionFailed",
                                        "The host could not call the function."};
const ModuleError kFitInterrupted = {"curvetools:simplexfit:interrupted",
                                     "Interrupted (Ctrl-C): no result."};
const ModuleError kFitOutputCount = {"curvetools:simplexfit:wrongOutputCount",
                                     "At most four outputs: [x, fval, exitflag, output]."};
// The options struct (optimset); the messages are templates: %s is the field.
const ModuleError kFitOptionsNotStruct = {"curvetools:simplexfit:optionsNotStruct",
                                          "Argument 3 must be a 1-by-1 struct when it is a struct."};
const ModuleError kFitUnknownOption = {"curvetools:simplexfit:unknownOption",
                                       "Unknown option field '%s': optimset does not know it."};
const ModuleError kFitBadOption = {"curvetools:simplexfit:badOption",
                                   "Option '%s' must be %s."};

#endif
