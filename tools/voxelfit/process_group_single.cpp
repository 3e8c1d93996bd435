// One process, no MPI: there is no one to share with or send to.
#include "tools/voxelfit/process_group.h"

// Describes a group of one process that never joined MPI and turns the exchanges into calls that
// do nothing.
void StartProcessGroup(int *, char ***, ProcessGroup *group) {
  group->rank = 0;
  group->size = 1;
  group->localSize = 1;
  group->joined = false;
}

void EndProcessGroup(ProcessGroup *) {}
void ShareInts(const ProcessGroup *, int32_t[], int32_t) {}
void ShareDoubles(const ProcessGroup *, std::vector<double> *) {}
void SendDoubles(const ProcessGroup *, int32_t, int32_t, const double[], int32_t) {}
void ReceiveDoubles(const ProcessGroup *, int32_t, int32_t, double[], int32_t) {}
// Returns false without setting the outputs, so callers may read them only after true.
bool ProbeMessage(const ProcessGroup *, int32_t *, int32_t *, int32_t *) { return false; }
void StartSend(const ProcessGroup *, int32_t, int32_t, std::vector<double>) {}
// StartSend keeps nothing, so no send is ever pending and a wait loop ends at once.
bool FinishedSends(const ProcessGroup *) { return true; }
