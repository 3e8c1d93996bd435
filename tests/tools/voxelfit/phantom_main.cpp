// voxelfit_phantom FOLDER NX NY NZ [NOISE [SAMPLES]]: writes the phantom
// (phantom.h) for the benchmarks.
#include <stdio.h>
#include <stdlib.h>

#include "tests/tools/voxelfit/phantom.h"

int main(int argc, char *argv[]) {
  if (argc < 5) {
    fprintf(stderr, "usage: voxelfit_phantom FOLDER NX NY NZ [NOISE [SAMPLES]]\n");
    return 2;
  }
  PhantomRecipe recipe;
  for (int i = 0; i < 3; i++) recipe.sizes[i] = atoll(argv[2 + i]);
  if (argc > 5) recipe.noise = atof(argv[5]);
  if (argc > 6) recipe.samples = atoi(argv[6]);
  PhantomTruth truth;
  std::string message;
  if (!MakePhantom(argv[1], recipe, &truth, &message)) {
    fprintf(stderr, "voxelfit_phantom: %s\n", message.c_str());
    return 1;
  }
  return 0;
}
