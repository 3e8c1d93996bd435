// voxelfit's one-line messages.
#include "tools/voxelfit/voxelfit_status.h"

#include <stdio.h>

const char VoxelfitName[] = "voxelfit";

// The newline is added here, so text should come without one.
int Complain(const char *text) {
  fprintf(stderr, "%s: %s\n", VoxelfitName, text);
  return ExitFailed;
}
