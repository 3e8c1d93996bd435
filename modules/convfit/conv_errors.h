// Every error convfit raises: identifier and message.
#ifndef CURVETOOLS_CONV_ERRORS_H
#define CURVETOOLS_CONV_ERRORS_H

#include "failure.h"

const ModuleError kConvArgumentCount = {"curvetools:convfit:wrongArgumentCount",
                                        "Incorrect number of arguments."};
// By input, in order: start point, input samples, sample times, measured
// values, frame starts, frame lengths.
const ModuleError kConvNotDouble[6] = {
    {"curvetools:convfit:startNotRealDouble", "Start point must be a real double array."},
    {"curvetools:convfit:inputNotRealDouble", "Input samples must be a real double array."},
    {"curvetools:convfit:timesNotRealDouble", "Sample times must be a real double array."},
    {"curvetools:convfit:measuredNotRealDouble", "Measured values must be a real double array."},
    {"curvetools:convfit:startsNotRealDouble", "Frame starts must be a real double array."},
    {"curvetools:convfit:lengthsNotRealDouble", "Frame lengths must be a real double array."},
};
// Values a fit would be made of, by input: start point, input samples,
// sample times.  A NaN or Inf there gave a "fit" that meant nothing.
const ModuleError kConvNotFinite[3] = {
    {"curvetools:convfit:startNotFinite", "Start point must hold finite values (no NaN or Inf)."},
    {"curvetools:convfit:inputNotFinite", "Input samples must be finite (no NaN or Inf)."},
    {"curvetools:convfit:timesNotFinite", "Sample times must be finite (no NaN or Inf)."},
};
const ModuleError kConvTooFewParameters = {
    "curvetools:convfit:tooFewParameters",
    "Start point must hold at least three values (p0, p1, p2)."};
const ModuleError kConvTooFewSamples = {"curvetools:convfit:tooFewSamples",
                                        "Sample times must hold at least two values."};
const ModuleError kConvInputTooShort = {"curvetools:convfit:inputTooShort",
                                        "Input samples must hold one value for each sample time."};
const ModuleError kConvLengthsTooShort = {
    "curvetools:convfit:lengthsTooShort",
    "Frame lengths must hold one value for each frame start."};
const ModuleError kConvTooManyMeasured = {"curvetools:convfit:tooManyMeasured",
                                          "Measured values must not outnumber the frames."};
// The shapes of a call: a matrix of measured values is a batch, one curve
// per column; times and input are one curve whatever the call.
const ModuleError kConvInputNotVector = {"curvetools:convfit:inputNotVector",
                                         "Input samples must be a vector (a row or a column)."};
const ModuleError kConvTimesNotVector = {"curvetools:convfit:timesNotVector",
                                         "Sample times must be a vector (a row or a column)."};
const ModuleError kConvMeasuredRows = {
    "curvetools:convfit:measuredRowsNotFrames",
    "Measured values of several curves must have one row per frame (frames x curves)."};
const ModuleError kConvStartRows = {
    "curvetools:convfit:startRowsNotCurves",
    "Start point must be one row, or one row per curve (curves x n) for several curves."};
const ModuleError kConvBadThreads = {
    "curvetools:convfit:badThreadsVariable",
    "CURVETOOLS_THREADS must be a positive whole number (or unset)."};
const ModuleError kConvOutOfMemory = {"curvetools:convfit:outOfMemory", "Out of memory!"};
const ModuleError kConvOutputCount = {"curvetools:convfit:wrongOutputCount",
                                      "At most four outputs: [p, fval, exitflag, output]."};
const ModuleError kConvInterrupted = {"curvetools:convfit:interrupted",
                                      "Interrupted (Ctrl-C): no result."};
// The options struct (input 7); the messages are templates: %s is the field.
const ModuleError kConvOptionsNotStruct = {
    "curvetools:convfit:optionsNotStruct",
    "Options (input 7) must be a 1-by-1 struct, as optimset makes it, or []."};
const ModuleError kConvUnknownOption = {
    "curvetools:convfit:unknownOption",
    "Unknown option field '%s': neither optimset nor convfit knows it."};
const ModuleError kConvBadOption = {"curvetools:convfit:badOption", "Option '%s' must be %s."};
const ModuleError kConvWeightsLength = {
    "curvetools:convfit:weightsLength",
    "Weights must be a real double vector with one value for each measured value."};
const ModuleError kConvBadWeights = {"curvetools:convfit:badWeights",
                                     "Weights must be finite and non-negative."};
const ModuleError kConvNotEquallySpaced = {
    "curvetools:convfit:notEquallySpaced",
    "Sample times must be equally spaced (to 1e-9 relative) for Convolution 'recursive'."};

// A request that the engine's own check refuses (parallel/batch/fit_rules.h);
// the rules above come first, so this names what they missed.
const ModuleError kConvBadRequest = {"curvetools:convfit:badRequest", "The fit needs %s."};

#endif
