// The ranks of an mpirun launch, through MPI.
#include "tools/voxelfit/process_group.h"

#include <stdlib.h>

#include <list>
#include <utility>

#include <mpi.h>

namespace {

// Broadcasts go in pieces of at most this many doubles: MPI counts are ints.
const int64_t PieceDoubles = (int64_t)1 << 26;

// Only the presence of one of these variables counts; its value is not read.
bool Launched() {
  const char *names[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"};
  for (const char *name : names) {
    if (getenv(name) != nullptr) return true;
  }
  return false;
}

// Owns the buffer of a send until MPI is done with it, as MPI_Isend reads the memory after
// returning.
struct Pending {
  std::vector<double> values;
  MPI_Request request;
};

// The sends under way; only the calling thread touches them.
std::list<Pending> pending;

}  // namespace

void StartProcessGroup(int *argc, char ***argv, ProcessGroup *group) {
  // The values of a lone process are set first, so both early returns leave a usable group with
  // joined false.
  group->rank = 0;
  group->size = 1;
  group->localSize = 1;
  group->joined = false;
  if (!Launched()) return;
  int provided = 0;
  if (MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) return;
  group->joined = true;
  int rank = 0, size = 1, localSize = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  MPI_Comm local;
  // Groups the ranks that can share memory, in effect those on one machine; only the size is
  // wanted, so the communicator is freed at once.
  if (MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &local) == MPI_SUCCESS) {
    MPI_Comm_size(local, &localSize);
    MPI_Comm_free(&local);
  }
  group->rank = rank;
  group->size = size;
  group->localSize = localSize;
}

void EndProcessGroup(ProcessGroup *group) {
  if (group->joined) MPI_Finalize();
  // MPI may be finalised only once, so clearing joined makes a second call harmless.
  group->joined = false;
}

void ShareInts(const ProcessGroup *group, int32_t values[], int32_t count) {
  if (group->size > 1) MPI_Bcast(values, count, MPI_INT32_T, 0, MPI_COMM_WORLD);
}

void ShareDoubles(const ProcessGroup *group, std::vector<double> *values) {
  if (group->size < 2) return;
  int64_t count = (int64_t)values->size();
  // The length goes ahead of the data, so the other ranks can resize before receiving. Whatever
  // they held before is overwritten.
  MPI_Bcast(&count, 1, MPI_INT64_T, 0, MPI_COMM_WORLD);
  values->resize((size_t)count);
  for (int64_t at = 0; at < count; at += PieceDoubles) {
    // With 2^26 + 10 doubles, the first piece is 2^26 and the second 10. Every rank computes the
    // same pieces from the shared count, so the broadcasts match up.
    int64_t piece = count - at < PieceDoubles ? count - at : PieceDoubles;
    MPI_Bcast(values->data() + at, (int)piece, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  }
}

void SendDoubles(const ProcessGroup *, int32_t to, int32_t tag, const double values[], int32_t count) {
  MPI_Send(values, count, MPI_DOUBLE, to, tag, MPI_COMM_WORLD);
}

void ReceiveDoubles(const ProcessGroup *, int32_t from, int32_t tag, double values[], int32_t count) {
  MPI_Recv(values, count, MPI_DOUBLE, from, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

// The message stays queued after the probe; the sender, tag and count returned here are what
// ReceiveDoubles needs to fetch it.
bool ProbeMessage(const ProcessGroup *, int32_t *from, int32_t *tag, int32_t *count) {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
  if (!arrived) return false;
  int doubles = 0;
  MPI_Get_count(&status, MPI_DOUBLE, &doubles);
  *from = status.MPI_SOURCE;
  *tag = status.MPI_TAG;
  *count = doubles;
  return true;
}

void StartSend(const ProcessGroup *, int32_t to, int32_t tag, std::vector<double> values) {
  pending.push_back(Pending{std::move(values), MPI_REQUEST_NULL});
  // The send must use the stored copy, not the parameter. List elements keep their address as
  // others come and go, so buffer and request stay put until FinishedSends erases them.
  Pending &sent = pending.back();
  MPI_Isend(sent.values.data(), (int)sent.values.size(), MPI_DOUBLE, to, tag, MPI_COMM_WORLD, &sent.request);
}

bool FinishedSends(const ProcessGroup *) {
  for (auto it = pending.begin(); it != pending.end();) {
    int done = 0;
    MPI_Test(&it->request, &done, MPI_STATUS_IGNORE);
    // Erasing frees the buffer, which is allowed only once MPI_Test has reported the send
    // complete.
    it = done ? pending.erase(it) : std::next(it);
  }
  return pending.empty();
}
