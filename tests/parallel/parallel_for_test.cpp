// ParallelFor: every item exactly once for many (total, threads, chunk),
// worker indices and workspaces, the calling thread's part (polls, the
// threads == 1 path), cancellation, failing work, refused threads, bad
// arguments and two runs at once.  Per-item and per-worker data are plain
// memory on purpose, so that ThreadSanitizer sees any sharing.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parallel/parallel_for.h"
#include "parallel/parallel_for_hooks.h"
#include "tests/support/process_threads.h"

using namespace curvetools;

namespace {

using processthreads::ThreadsOfThisProcess;

// One worker's workspace: which thread used it, how many items it saw.
struct Workspace {
  std::atomic<int32_t> busy{0};
  std::thread::id owner;
  int64_t items = 0;
};

// What the callbacks saw; hits[i] counts item i's visits.
struct Visits {
  explicit Visits(int32_t total, int32_t threads)
      : hits(static_cast<size_t>(total), 0), workspaces(static_cast<size_t>(threads)),
        threads(threads) {}
  std::vector<int32_t> hits;
  std::vector<Workspace> workspaces;
  int32_t threads;
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> badWorker{false}, sharedWorkspace{false}, workOnCaller{false};
  int32_t failItem = -1;      // the chunk holding this item fails...
  bool failByThrowing = false;  // ...by returning 7, or by throwing
  // Seen by poll (calling thread only).
  int32_t polls = 0, lastDone = -1;
  bool pollOffCaller = false, doneWentBack = false;
};

int32_t CountVisits(int32_t first, int32_t count, int32_t worker, void *context) {
  Visits *v = static_cast<Visits *>(context);
  if (worker < 0 || worker >= v->threads) {
    v->badWorker = true;
    return 1;
  }
  if (std::this_thread::get_id() == v->caller) v->workOnCaller = true;
  Workspace &w = v->workspaces[static_cast<size_t>(worker)];
  if (w.busy.exchange(1) != 0) v->sharedWorkspace = true;
  if (w.items == 0)
    w.owner = std::this_thread::get_id();
  else if (w.owner != std::this_thread::get_id())
    v->sharedWorkspace = true;
  if (v->failItem >= first && v->failItem < first + count) {
    w.busy.store(0);
    if (v->failByThrowing) throw std::runtime_error("fit failed");
    return 7;
  }
  for (int32_t i = first; i < first + count; ++i) ++v->hits[static_cast<size_t>(i)];
  w.items += count;
  w.busy.store(0);
  return 0;
}

bool RecordPoll(int32_t done, int32_t total, void *context) {
  Visits *v = static_cast<Visits *>(context);
  ++v->polls;
  if (std::this_thread::get_id() != v->caller) v->pollOffCaller = true;
  if (done < v->lastDone || done > total) v->doneWentBack = true;
  v->lastDone = done;
  return true;
}

int64_t Sum(const std::vector<int32_t> &hits) {
  int64_t sum = 0;
  for (int32_t h : hits) sum += h;
  return sum;
}

TEST(ParallelFor, EveryItemExactlyOnce) {
  for (int32_t total : {0, 1, 2, 7, 100, 1000, 12345})
    for (int32_t threads : {1, 2, 3, 8, 64})
      for (int32_t chunk : {-1, 0, 1, 3, 1000, 100000}) {
        SCOPED_TRACE(::testing::Message() << "total " << total << ", threads " << threads
                                          << ", chunk " << chunk);
        Visits v(total, threads);
        ParallelOutcome outcome;
        ASSERT_TRUE(ParallelFor(total, threads, chunk, CountVisits, &v, RecordPoll, &v, &outcome));
        EXPECT_EQ(outcome.status, ParallelDone);
        EXPECT_EQ(outcome.done, total);
        EXPECT_FALSE(outcome.threadsShort);
        int64_t chunks = (total + ParallelChunkSize(total, threads, chunk) - 1) /
                         ParallelChunkSize(total, threads, chunk);
        EXPECT_EQ(outcome.workers, total == 0 ? 0 : (chunks < threads ? chunks : threads));
        for (int32_t i = 0; i < total; ++i) ASSERT_EQ(v.hits[static_cast<size_t>(i)], 1) << "item " << i;
        int64_t seen = 0;
        for (int32_t w = 0; w < threads; ++w) {
          seen += v.workspaces[static_cast<size_t>(w)].items;
          if (w >= outcome.workers) {
            EXPECT_EQ(v.workspaces[static_cast<size_t>(w)].items, 0);
          }
        }
        EXPECT_EQ(seen, total);
        EXPECT_FALSE(v.badWorker);
        EXPECT_FALSE(v.sharedWorkspace);
        EXPECT_EQ(v.workOnCaller.load(), threads == 1 && total > 0);
        EXPECT_FALSE(v.pollOffCaller);
        EXPECT_FALSE(v.doneWentBack);
        EXPECT_GE(v.polls, 1);
        EXPECT_EQ(v.lastDone, total);  // the closing poll
      }
}

TEST(ParallelFor, ChunkSize) {
  struct Case {
    int32_t total, threads, chunk, size;
  };
  const Case table[] = {
      {1000, 4, 0, 15},  {1000, 4, -5, 15}, {100000, 4, 0, ParallelMaxChunk}, {10, 4, 0, 1},
      {0, 1, 0, 1},      {5, 1, 7, 7},      {INT32_MAX, 1, 0, ParallelMaxChunk}, {1000, 2000, 0, 1},
  };
  for (const Case &c : table)
    EXPECT_EQ(ParallelChunkSize(c.total, c.threads, c.chunk), c.size)
        << c.total << " items, " << c.threads << " threads, chunk " << c.chunk;
}

// Blocks of doubles each, carved at ParallelWorkerStride from an
// allocation at any 8-byte offset: the last byte of one block and the first
// of the next never fall in the same aligned pair of 64-byte lines.
TEST(ParallelFor, WorkerBlocksShareNoPairOfCacheLines) {
  for (int64_t doubles : {int64_t{1}, int64_t{7}, int64_t{8}, int64_t{15}, int64_t{16}, int64_t{17},
                          int64_t{100}, int64_t{1023}, int64_t{4096}}) {
    const int64_t stride = ParallelWorkerStride(doubles);
    EXPECT_GE(stride, doubles) << doubles << " doubles";
    for (int64_t offset = 0; offset < 128; offset += 8) {
      for (int64_t block = 0; block < 3; ++block) {
        const int64_t lastByte = offset + (block * stride + doubles) * 8 - 1;
        const int64_t nextFirstByte = offset + (block + 1) * stride * 8;
        EXPECT_LT(lastByte / 128, nextFirstByte / 128)
            << doubles << " doubles, offset " << offset << ", block " << block;
      }
    }
  }
}

struct SameThreads {
  int32_t before;
  std::atomic<bool> more{false};
};

int32_t CheckNoNewThread(int32_t, int32_t, int32_t, void *context) {
  SameThreads *s = static_cast<SameThreads *>(context);
  if (ThreadsOfThisProcess() != s->before) s->more = true;
  return 0;
}

TEST(ParallelFor, OneThreadStartsNoThread) {
  SameThreads s;
  s.before = ThreadsOfThisProcess();
  ASSERT_GT(s.before, 0);
  ParallelOutcome outcome;
  EXPECT_TRUE(ParallelFor(500, 1, 7, CheckNoNewThread, &s, nullptr, nullptr, &outcome));
  EXPECT_FALSE(s.more);
  EXPECT_EQ(outcome.workers, 1);
}

// Ctrl-C and the other signals sent to a process must reach the host's
// threads, never a worker; the caller's own mask is left as it was.
int32_t NoteOpenSignals(int32_t, int32_t, int32_t, void *context) {
  std::atomic<int32_t> *open = static_cast<std::atomic<int32_t> *>(context);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  if (!sigismember(&mask, SIGINT) || !sigismember(&mask, SIGTERM)) ++*open;
  if (sigismember(&mask, SIGSEGV)) ++*open;  // a fault must still be reported
  return 0;
}

TEST(ParallelFor, WorkersLeaveSignalsToTheHost) {
  std::atomic<int32_t> open{0};
  sigset_t before, after;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  ParallelOutcome outcome;
  EXPECT_TRUE(ParallelFor(64, 4, 1, NoteOpenSignals, &open, nullptr, nullptr, &outcome));
  EXPECT_EQ(open.load(), 0);
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
}

// Work that holds each chunk until poll has cancelled (bounded: 20 s at
// most), and notes chunks begun after the cancellation, per worker.
struct Held {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
  int32_t polls = 0;
  int32_t begunAfter[8] = {};
  std::atomic<int32_t> active{0}, chunks{0};
};

int32_t HoldUntilCancelled(int32_t, int32_t, int32_t worker, void *context) {
  Held *h = static_cast<Held *>(context);
  ++h->active;
  ++h->chunks;
  {
    std::unique_lock<std::mutex> lock(h->mutex);
    if (h->cancelled) ++h->begunAfter[worker];
    h->changed.wait_for(lock, std::chrono::seconds(20), [h] { return h->cancelled; });
  }
  --h->active;
  return 0;
}

bool CancelAtOnce(int32_t, int32_t, void *context) {
  Held *h = static_cast<Held *>(context);
  std::lock_guard<std::mutex> lock(h->mutex);
  ++h->polls;
  return false;
}

// Releases the held chunks only once the loop has stopped handing out new
// ones, so that a released worker cannot take one more before the stop.
void ReleaseHeld(void *context) {
  Held *h = static_cast<Held *>(context);
  std::lock_guard<std::mutex> lock(h->mutex);
  h->cancelled = true;
  h->changed.notify_all();
}

TEST(ParallelFor, CancelStopsEveryWorkerAfterItsChunk) {
  Held h;
  ParallelOutcome outcome;
  const ParallelHooks hooks = {INT32_MAX, ReleaseHeld, &h};
  EXPECT_FALSE(ParallelForHooked(1000, 4, 1, HoldUntilCancelled, &h, CancelAtOnce, &h, &hooks,
                                 &outcome));
  EXPECT_EQ(outcome.status, ParallelCancelled);
  EXPECT_EQ(h.active.load(), 0);                   // every thread was joined
  EXPECT_LE(h.chunks.load(), outcome.workers);     // each ran the chunk it held, no more
  EXPECT_EQ(outcome.done, h.chunks.load());
  for (int32_t w = 0; w < 4; ++w) EXPECT_LE(h.begunAfter[w], 1) << "worker " << w;
  EXPECT_EQ(h.polls, 2);  // the cancelling poll and the closing one, none while winding down
}

// threads == 1: poll between chunks once 0.1 s have passed; the first chunk
// outlasts that, so poll comes right after it.
int32_t SlowFirstChunk(int32_t first, int32_t, int32_t, void *) {
  if (first == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
  return 0;
}

bool Cancel(int32_t, int32_t, void *) { return false; }

TEST(ParallelFor, OneThreadPollsBetweenChunks) {
  ParallelOutcome outcome;
  EXPECT_FALSE(ParallelFor(100, 1, 10, SlowFirstChunk, nullptr, Cancel, nullptr, &outcome));
  EXPECT_EQ(outcome.status, ParallelCancelled);
  EXPECT_EQ(outcome.done, 10);
}

TEST(ParallelFor, FailingWorkStopsTheLoop) {
  struct Case {
    int32_t threads, chunk, failItem;
    bool throws;
  };
  const Case table[] = {{1, 10, 55, false}, {1, 10, 55, true}, {1, 10, 0, false},
                        {4, 10, 55, false}, {4, 10, 999, true}, {3, 1, 0, false}};
  for (const Case &c : table) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads, chunk " << c.chunk << ", item "
                                      << c.failItem << (c.throws ? ", throws" : ""));
    Visits v(1000, c.threads);
    v.failItem = c.failItem;
    v.failByThrowing = c.throws;
    ParallelOutcome outcome;
    EXPECT_FALSE(ParallelFor(1000, c.threads, c.chunk, CountVisits, &v, RecordPoll, &v, &outcome));
    EXPECT_EQ(outcome.status, ParallelFailed);
    EXPECT_EQ(outcome.failedFirst, c.failItem / c.chunk * c.chunk);
    EXPECT_EQ(outcome.failedCount, c.chunk);
    EXPECT_EQ(outcome.failedCode, c.throws ? ParallelWorkThrew : 7);
    EXPECT_GE(outcome.failedWorker, 0);
    EXPECT_LT(outcome.failedWorker, outcome.workers);
    EXPECT_EQ(outcome.done, Sum(v.hits));
    EXPECT_LE(outcome.done, 1000 - c.chunk);
    for (int32_t i = outcome.failedFirst; i < outcome.failedFirst + c.chunk; ++i)
      EXPECT_EQ(v.hits[static_cast<size_t>(i)], 0);
    // On one thread the chunks run in order: everything before the failure.
    if (c.threads == 1) {
      EXPECT_EQ(outcome.done, outcome.failedFirst);
    }
    EXPECT_FALSE(v.sharedWorkspace);
  }
}

TEST(ParallelFor, RefusedThreadsLeaveFewerWorkers) {
  for (int32_t startable : {0, 1, 3}) {
    SCOPED_TRACE(::testing::Message() << startable << " threads can start");
    Visits v(1000, 8);
    ParallelOutcome outcome;
    const ParallelHooks hooks = {startable, nullptr, nullptr};
    EXPECT_TRUE(ParallelForHooked(1000, 8, 10, CountVisits, &v, RecordPoll, &v, &hooks, &outcome));
    EXPECT_TRUE(outcome.threadsShort);
    EXPECT_EQ(outcome.workers, startable > 0 ? startable : 1);
    EXPECT_EQ(v.workOnCaller.load(), startable == 0);
    for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(v.hits[static_cast<size_t>(i)], 1) << "item " << i;
    EXPECT_FALSE(v.badWorker);
  }
}

TEST(ParallelFor, BadArgumentsRunNothing) {
  struct Case {
    int32_t total, threads;
    ParallelWork work;
  };
  const Case table[] = {{-1, 2, CountVisits}, {10, 0, CountVisits}, {10, -3, CountVisits}, {10, 2, nullptr}};
  for (const Case &c : table) {
    Visits v(10, 2);
    ParallelOutcome outcome;
    EXPECT_FALSE(ParallelFor(c.total, c.threads, 0, c.work, &v, RecordPoll, &v, &outcome));
    EXPECT_EQ(outcome.status, ParallelBadArguments);
    EXPECT_EQ(Sum(v.hits), 0);
    EXPECT_EQ(v.polls, 0);
  }
}

TEST(ParallelFor, TwoRunsAtOnce) {
  Visits a(20000, 3), b(20000, 3);
  ParallelOutcome outcomeA, outcomeB;
  std::thread runA([&] {
    a.caller = std::this_thread::get_id();
    ParallelFor(20000, 3, 1, CountVisits, &a, RecordPoll, &a, &outcomeA);
  });
  b.caller = std::this_thread::get_id();
  ParallelFor(20000, 3, 1, CountVisits, &b, RecordPoll, &b, &outcomeB);
  runA.join();
  for (const Visits *v : {&a, &b}) {
    for (int32_t h : v->hits) ASSERT_EQ(h, 1);
    EXPECT_FALSE(v->sharedWorkspace);
    EXPECT_FALSE(v->workOnCaller);
  }
  EXPECT_EQ(outcomeA.status, ParallelDone);
  EXPECT_EQ(outcomeB.status, ParallelDone);
}

}  // namespace
