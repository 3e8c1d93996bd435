// Every error convfit raises: identifier and message.
#ifndef CURVETOOLS_MODULES_CONVFIT_CONV_ERRORS_H
#define CURVETOOLS_MODULES_CONVFIT_CONV_ERRORS_H

#include "host/failure.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "convfit"

const ModuleError kConvArgumentCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                        "Incorrect number of arguments."};
// By input, in order: start point, input samples, sample times, measured
// values, frame starts, frame lengths.
const ModuleError kConvNotDouble[6] = {
    {CURVETOOLS_ID("startNotRealDouble"), "Start point must be a real double array."},
    {CURVETOOLS_ID("inputNotRealDouble"), "Input samples must be a real double array."},
    {CURVETOOLS_ID("timesNotRealDouble"), "Sample times must be a real double array."},
    {CURVETOOLS_ID("measuredNotRealDouble"), "Measured values must be a real double array."},
    {CURVETOOLS_ID("startsNotRealDouble"), "Frame starts must be a real double array."},
    {CURVETOOLS_ID("lengthsNotRealDouble"), "Frame lengths must be a real double array."},
};
// Values a fit would be made of, by input: start point, input samples,
// sample times.  A NaN or Inf there gave a "fit" that meant nothing.
const ModuleError kConvNotFinite[3] = {
    {CURVETOOLS_ID("startNotFinite"), "Start point must hold finite values (no NaN or Inf)."},
    {CURVETOOLS_ID("inputNotFinite"), "Input samples must be finite (no NaN or Inf)."},
    {CURVETOOLS_ID("timesNotFinite"), "Sample times must be finite (no NaN or Inf)."},
};
const ModuleError kConvTooFewParameters = {
    CURVETOOLS_ID("tooFewParameters"),
    "Start point must hold at least three values (p0, p1, p2)."};
const ModuleError kConvTooFewSamples = {CURVETOOLS_ID("tooFewSamples"),
                                        "Sample times must hold at least two values."};
const ModuleError kConvInputTooShort = {CURVETOOLS_ID("inputTooShort"),
                                        "Input samples must hold one value for each sample time."};
const ModuleError kConvLengthsTooShort = {
    CURVETOOLS_ID("lengthsTooShort"),
    "Frame lengths must hold one value for each frame start."};
const ModuleError kConvTooManyMeasured = {CURVETOOLS_ID("tooManyMeasured"),
                                          "Measured values must not outnumber the frames."};
// The shapes of a call: a matrix of measured values is a batch, one curve
// per column; times and input are one curve whatever the call.
const ModuleError kConvInputNotVector = {CURVETOOLS_ID("inputNotVector"),
                                         "Input samples must be a vector (a row or a column)."};
const ModuleError kConvTimesNotVector = {CURVETOOLS_ID("timesNotVector"),
                                         "Sample times must be a vector (a row or a column)."};
const ModuleError kConvMeasuredRows = {
    CURVETOOLS_ID("measuredRowsNotFrames"),
    "Measured values of several curves must have one row per frame (frames x curves)."};
const ModuleError kConvStartRows = {
    CURVETOOLS_ID("startRowsNotCurves"),
    "Start point must be one row, or one row per curve (curves x n) for several curves."};
const ModuleError kConvBadThreads = {
    CURVETOOLS_ID("badThreadsVariable"),
    "CURVETOOLS_THREADS must be a positive whole number (or unset)."};
// CURVETOOLS_SIMD or CURVETOOLS_LANES (parallel/batch/fit_path.h): %s the
// variable, %s the engine's wording of what it takes.
const ModuleError kConvBadPathVariable = {CURVETOOLS_ID("badPathVariable"), "%s must be %s."};
const ModuleError kConvOutOfMemory = {CURVETOOLS_ID("outOfMemory"), "Out of memory!"};
const ModuleError kConvOutputCount = {CURVETOOLS_ID("wrongOutputCount"),
                                      "At most four outputs: [p, fval, exitflag, output]."};
const ModuleError kConvInterrupted = {CURVETOOLS_ID("interrupted"),
                                      "Interrupted (Ctrl-C): no result."};
// The options struct (input 7); the messages are templates: %s is the field.
const ModuleError kConvOptionsNotStruct = {
    CURVETOOLS_ID("optionsNotStruct"),
    "Options (input 7) must be a 1-by-1 struct, as optimset makes it, or []."};
const ModuleError kConvUnknownOption = {
    CURVETOOLS_ID("unknownOption"),
    "Unknown option field '%s': neither optimset nor convfit knows it."};
const ModuleError kConvBadOption = {CURVETOOLS_ID("badOption"), "Option '%s' must be %s."};
const ModuleError kConvWeightsLength = {
    CURVETOOLS_ID("weightsLength"),
    "Weights must be a real double vector with one value for each measured value."};
const ModuleError kConvBadWeights = {CURVETOOLS_ID("badWeights"),
                                     "Weights must be finite and non-negative."};
const ModuleError kConvNotEquallySpaced = {
    CURVETOOLS_ID("notEquallySpaced"),
    "Sample times must be equally spaced (to 1e-9 relative) for Convolution 'recursive'."};

// A request that the engine's own check refuses (parallel/batch/fit_rules.h);
// the rules above come first, so this names what they missed.
const ModuleError kConvBadRequest = {CURVETOOLS_ID("badRequest"), "The fit needs %s."};

}  // namespace curvetools

#endif
