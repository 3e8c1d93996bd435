// Every error simplexfit raises: identifier and message.
#ifndef CURVETOOLS_MODULES_SIMPLEXFIT_FIT_ERRORS_H
#define CURVETOOLS_MODULES_SIMPLEXFIT_FIT_ERRORS_H

#include "host/failure.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "simplexfit"

// Raised for fewer than 2 or more than 14 inputs, before any input is looked at.
const ModuleError kFitArgumentCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                       "Incorrect number of arguments."};
// Judges the class of input 1 only; the shape of a name is checked later, under kFitNameNotRow.
const ModuleError kFitNotFunction = {CURVETOOLS_ID("notFunction"),
                                     "Argument 1 must be a function name or a function handle."};
const ModuleError kFitStartNotDouble = {CURVETOOLS_ID("startNotRealDouble"),
                                        "Argument 2 must be a real double array."};
// A 0-by-3 start has a longer side of 3 but 0 elements, so n would promise values that are not
// there.
const ModuleError kFitStartHalfEmpty = {CURVETOOLS_ID("startHalfEmpty"),
                                        "Argument 2 must be 0-by-0 when it is empty."};
const ModuleError kFitStartNotFinite = {CURVETOOLS_ID("startNotFinite"),
                                        "Argument 2 must hold finite values (no NaN or Inf)."};
// Type is tested before emptiness, so an empty cell array is refused while [] means the defaults.
const ModuleError kFitOptionsNotDouble = {CURVETOOLS_ID("optionsNotRealDouble"),
                                          "Argument 3 must be a real double array."};
const ModuleError kFitOptionsNotVector = {CURVETOOLS_ID("optionsNotVector"),
                                          "Argument 3 must be a vector."};
// The host call reported success but left the result slot null; a nonzero status gives
// kFitFunctionFailed instead.
const ModuleError kFitNoValue = {CURVETOOLS_ID("noValue"), "The function returned no value."};
const ModuleError kFitOutOfMemory = {CURVETOOLS_ID("outOfMemory"), "Out of memory!"};
const ModuleError kFitNameNotRow = {CURVETOOLS_ID("nameNotRow"),
                                    "Argument 1 must be one row of text when it is a name."};
// Raised only after the result array has been destroyed, as is kFitValueNotFinite.
const ModuleError kFitNotRealScalar = {
    CURVETOOLS_ID("notRealScalar"),
    "The function must return a real numeric scalar (a double, single or integer)."};
// Without FunValCheck the NaN or Inf is returned to the search as the value.
const ModuleError kFitValueNotFinite = {CURVETOOLS_ID("valueNotFinite"),
                                        "The function returned NaN or Inf, and FunValCheck is on."};
const ModuleError kFitFunctionFailed = {CURVETOOLS_ID("functionFailed"),
                                        "The host could not call the function."};
// Raised between evaluations, before the next host call, and without the usage lines.
const ModuleError kFitInterrupted = {CURVETOOLS_ID("interrupted"),
                                     "Interrupted (Ctrl-C): no result."};
const ModuleError kFitOutputCount = {CURVETOOLS_ID("wrongOutputCount"),
                                     "At most four outputs: [x, fval, exitflag, output]."};
// The options struct (optimset); the messages are templates: %s is the field.
const ModuleError kFitOptionsNotStruct = {
    CURVETOOLS_ID("optionsNotStruct"), "Argument 3 must be a 1-by-1 struct when it is a struct."};
const ModuleError kFitUnknownOption = {CURVETOOLS_ID("unknownOption"),
                                       "Unknown option field '%s': optimset does not know it."};
// Takes two texts, the option and its rule; the vector form uses it too: "options(14)" with "a
// whole number >= 1" reads "Option 'options(14)' must be a whole number >= 1."
const ModuleError kFitBadOption = {CURVETOOLS_ID("badOption"), "Option '%s' must be %s."};

}  // namespace curvetools

#endif
