// One process, no MPI: sharing has no one to share with.
#include "process_group.h"

void StartProcessGroup(int *, char ***, ProcessGroup *group) {
  group->rank = 0;
  group->size = 1;
  group->localSize = 1;
  group->joined = false;
}

void EndProcessGroup(ProcessGroup *) {}
void ShareInts(const ProcessGroup *, int32_t[], int32_t) {}
void ShareDoubles(const ProcessGroup *, std::vector<double> *) {}
void SendDoubles(const ProcessGroup *, int32_t, const double[], int64_t) {}
void ReceiveDoubles(const ProcessGroup *, int32_t, double[], int64_t) {}
