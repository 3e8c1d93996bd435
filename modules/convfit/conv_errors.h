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
const ModuleError kConvOutOfMemory = {"curvetools:convfit:outOfMemory", "Out of memory!"};

#endif
