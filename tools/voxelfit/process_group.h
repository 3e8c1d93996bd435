// The processes of one run: a single one, or the ranks that mpirun started.
// Built on MPI when the build finds it (process_group_mpi.cpp), else on
// nothing (process_group_single.cpp, where a group has one process and the
// messages below are never used).
//
// StartProcessGroup joins MPI only when a launcher (mpirun) started the
// process, so a plain run needs no MPI daemon.  Only the calling thread
// talks to the other processes (MPI_THREAD_FUNNELED); worker threads never
// do.  Every process calls ShareInts and ShareDoubles in the same order.
#ifndef CURVETOOLS_TOOLS_VOXELFIT_PROCESS_GROUP_H
#define CURVETOOLS_TOOLS_VOXELFIT_PROCESS_GROUP_H

#include <stdint.h>

#include <vector>

struct ProcessGroup {
  int32_t rank;       // 0 .. size-1; 0 reads, hands out, gathers and writes
  int32_t size;
  int32_t localSize;  // processes of the run on this machine
  bool joined;        // MPI was started
};

void StartProcessGroup(int *argc, char ***argv, ProcessGroup *group);
void EndProcessGroup(ProcessGroup *group);

// Rank 0's values (or array, resized on the others) to every process.
void ShareInts(const ProcessGroup *group, int32_t values[], int32_t count);
void ShareDoubles(const ProcessGroup *group, std::vector<double> *values);

// Messages between two processes, each of at most 2^31 - 1 doubles.
// ProbeMessage tells, without waiting, whether a message from anyone has
// arrived, from whom, with which tag and how many doubles.  StartSend sends
// without waiting and keeps values until FinishedSends finds the message
// delivered (it tests every pending send and forgets the finished ones;
// true when none is left).
void SendDoubles(const ProcessGroup *group, int32_t to, int32_t tag, const double values[], int32_t count);
void ReceiveDoubles(const ProcessGroup *group, int32_t from, int32_t tag, double values[], int32_t count);
bool ProbeMessage(const ProcessGroup *group, int32_t *from, int32_t *tag, int32_t *count);
void StartSend(const ProcessGroup *group, int32_t to, int32_t tag, std::vector<double> values);
bool FinishedSends(const ProcessGroup *group);

#endif
