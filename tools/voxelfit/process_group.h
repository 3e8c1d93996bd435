// The processes of one run: a single one, or the ranks that mpirun started.
// Built on MPI when the build finds it (process_group_mpi.cpp), else on
// nothing (process_group_single.cpp); the program reads the same either way.
//
// StartProcessGroup joins MPI only when a launcher (mpirun) started the
// process, so a plain run needs no MPI daemon.  Only the calling thread
// talks to the other processes (MPI_THREAD_FUNNELED); worker threads never
// do.  Every process calls the sharing functions in the same order.
#ifndef CURVETOOLS_PROCESS_GROUP_H
#define CURVETOOLS_PROCESS_GROUP_H

#include <stdint.h>

#include <vector>

struct ProcessGroup {
  int32_t rank;       // 0 .. size-1; 0 reads, gathers and writes
  int32_t size;
  int32_t localSize;  // processes of the run on this machine
  bool joined;        // MPI was started
};

void StartProcessGroup(int *argc, char ***argv, ProcessGroup *group);
void EndProcessGroup(ProcessGroup *group);

// Rank 0's value (or array, resized on the others) to every process.
void ShareInts(const ProcessGroup *group, int32_t values[], int32_t count);
void ShareDoubles(const ProcessGroup *group, std::vector<double> *values);

// Point to point, any length: to and from one other rank.
void SendDoubles(const ProcessGroup *group, int32_t to, const double values[], int64_t count);
void ReceiveDoubles(const ProcessGroup *group, int32_t from, double values[], int64_t count);

#endif
