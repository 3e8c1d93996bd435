// The phantom (phantom.h) made in a test: MakePhantom as a GoogleTest
// assertion whose failure carries its message, as in
// ASSERT_TRUE(PhantomMade(folder.path(), PhantomOfSize(3, 5, 4)));
// truth, if not null, gets the parameters.  Test main thread.
#ifndef CURVETOOLS_TESTS_TOOLS_VOXELFIT_PHANTOM_MADE_H
#define CURVETOOLS_TESTS_TOOLS_VOXELFIT_PHANTOM_MADE_H

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/voxelfit/phantom.h"

inline ::testing::AssertionResult PhantomMade(const std::string &folder, const PhantomRecipe &recipe,
                                              PhantomTruth *truth = nullptr) {
  PhantomTruth unused;
  std::string message;
  if (MakePhantom(folder, recipe, truth != nullptr ? truth : &unused, &message)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << message;
}

#endif
