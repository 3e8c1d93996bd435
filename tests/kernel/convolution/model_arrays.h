// A test's model curve: the arrays it owns, and the ConvModel that borrows
// them.
#ifndef CURVETOOLS_TESTS_KERNEL_CONVOLUTION_MODEL_ARRAYS_H
#define CURVETOOLS_TESTS_KERNEL_CONVOLUTION_MODEL_ARRAYS_H

#include <stdint.h>

#include <vector>

#include "kernel/convolution/conv_model.h"

using namespace curvetools;

struct ModelArrays {
  std::vector<double> times, input, starts, lengths, measured;
  ConvModel Model() const {
    return {times.data(),
            input.data(),
            static_cast<int32_t>(times.size()),
            static_cast<int32_t>(starts.size()),
            static_cast<int32_t>(measured.size()),
            starts.data(),
            lengths.data(),
            measured.data()};
  }
};

#endif
