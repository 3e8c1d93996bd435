// How voxelfit ends and how it says why: exit statuses, and one line on
// standard error that names the file and the reason.
#ifndef CURVETOOLS_TOOLS_VOXELFIT_VOXELFIT_STATUS_H
#define CURVETOOLS_TOOLS_VOXELFIT_VOXELFIT_STATUS_H

extern const char VoxelfitName[];  // "voxelfit", the start of every message

enum VoxelfitExit { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

// Prints "voxelfit: <text>" and returns ExitFailed.
int Complain(const char *text);

#endif
