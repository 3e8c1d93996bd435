// A loop over total independent items, in chunks handed out on demand to
// worker threads, with a progress and cancellation hook on the calling thread.
//
// The caller guarantees that item i's result depends on item i alone and is
// written to item i's own slot: the loop never reorders or shares per-item
// data, so results are the same to the last bit at any thread count.  The
// caller owns all memory; ParallelFor allocates only its threads.  Per-worker
// workspaces are indexed by the worker argument (allocate one per thread
// before the loop; a worker index is used by one thread at a time, and by
// the same thread for the whole run).
//
// Threads: with threads == 1 everything runs on the calling thread and no
// thread is started.  With threads > 1 the calling thread never calls work;
// it waits and calls poll.  poll therefore always runs on the calling thread
// (the only one allowed to talk to a host), work never does unless
// threads == 1 or no thread could be started.  work must not call the host.
// Neither callback may raise a host error or longjmp out of the loop: poll
// returns false instead, and the caller raises the error after ParallelFor
// returns.  An exception thrown by a callback is caught (see below); none
// leaves ParallelFor.  Workers start with the signals sent to a process
// (SIGINT, SIGTERM and the like) blocked, so a host's Ctrl-C handler never
// runs on one of them.  ParallelFor keeps no global state: runs on different
// threads may overlap.
#ifndef CURVETOOLS_PARALLEL_PARALLEL_FOR_H
#define CURVETOOLS_PARALLEL_PARALLEL_FOR_H

#include <stdint.h>

#include "parallel/parallel_status.h"

namespace curvetools {

// Items [first, first + count) on worker `worker` (0 <= worker < threads);
// returns 0 on success, anything else stops the loop.
typedef int32_t (*ParallelWork)(int32_t first, int32_t count, int32_t worker, void *context);

// done of total items finished so far; returns false to cancel.  Called
// about every ParallelPollSeconds while the loop runs (with threads == 1:
// between chunks, so no sooner than a chunk ends) and once more at the end,
// whatever happened, when that call's result is ignored.
typedef bool (*ParallelPoll)(int32_t done, int32_t total, void *context);

const double ParallelPollSeconds = 0.1;
// A chunk chosen by the loop holds total / (threads * 16) items, at least 1
// and at most ParallelMaxChunk, so that cancellation waits for small chunks.
const int32_t ParallelMaxChunk = 1024;
// failedCode when work threw an exception instead of returning.
const int32_t ParallelWorkThrew = INT32_MIN;

struct ParallelOutcome {
  ParallelStatus status;
  int32_t done;       // items whose chunk's work returned 0
  int32_t workers;    // worker indices used: 0 .. workers - 1
  bool threadsShort;  // a thread could not be started; the loop ran on fewer
  // ParallelFailed: the failed chunk (of the chunks that failed before every
  // worker stopped, the one with the lowest first item) and work's result.
  int32_t failedFirst, failedCount, failedWorker, failedCode;
};

// The chunk size the loop uses: chunk when chunk > 0, else its own choice.
int32_t ParallelChunkSize(int32_t total, int32_t threads, int32_t chunk);

// The stride, in doubles, of per-worker blocks of `doubles` each carved
// from one allocation: neighbouring blocks then never share a cache line
// (nor an adjacent pair), whatever the allocation's alignment.  A line that
// two workers write passes between their cores at every write.
int64_t ParallelWorkerStride(int64_t doubles);

// Runs work over items [0, total) in chunks of ParallelChunkSize(total,
// threads, chunk) items (the last one may be shorter), on at most threads
// workers (capped at 1024, and no more than there are chunks).  poll may be
// NULL.  On cancellation or failure no chunk is handed out any more, each
// worker finishes the chunk it holds, and all threads are joined before
// ParallelFor returns; a failure takes precedence over a cancellation.
// outcome (required) says what happened; returns outcome->status == ParallelDone.
bool ParallelFor(int32_t total, int32_t threads, int32_t chunk, ParallelWork work, void *context,
                 ParallelPoll poll, void *pollContext, ParallelOutcome *outcome);

// ParallelFor with poll called about every pollSeconds (> 0) instead of
// ParallelPollSeconds: for a calling thread that has more to do than
// watch, such as answering other processes.
bool ParallelForPolled(int32_t total, int32_t threads, int32_t chunk, ParallelWork work,
                       void *context, ParallelPoll poll, void *pollContext, double pollSeconds,
                       ParallelOutcome *outcome);

}  // namespace curvetools

#endif
