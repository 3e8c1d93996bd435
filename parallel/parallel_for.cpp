// The parallel loop: chunk k covers items [k * chunk, min((k + 1) * chunk,
// total)); workers take the next k from one atomic counter, and stopping
// moves that counter past the last chunk, so no chunk starts after a stop
// has been seen by the counter.
#include "parallel/parallel_for.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel/parallel_for_hooks.h"
#include "parallel/thread_count.h"

namespace curvetools {

namespace {

using Clock = std::chrono::steady_clock;

// What the calling thread and the workers of one run share; lives on the
// calling thread's stack for the whole run.
struct Run {
  int32_t total, chunk;
  int64_t chunks;
  double pollSeconds;
  ParallelWork work;
  void *context;
  std::atomic<int64_t> next{0};  // the next chunk to hand out; >= chunks: none
  std::atomic<int32_t> done{0};
  std::mutex mutex;  // guards everything below
  std::condition_variable idle;
  int32_t running = 0;
  bool failed = false;
  int32_t failedFirst = 0, failedCount = 0, failedWorker = 0, failedCode = 0;
};

void Stop(Run *run) { run->next.store(run->chunks); }

void Stopped(const ParallelHooks *hooks) {
  if (hooks != nullptr && hooks->stopped != nullptr) hooks->stopped(hooks->stoppedContext);
}

int32_t CallWork(const Run *run, int32_t first, int32_t count, int32_t worker) {
  try {
    return run->work(first, count, worker, run->context);
  } catch (...) {
    return ParallelWorkThrew;
  }
}

bool CallPoll(ParallelPoll poll, int32_t done, int32_t total, void *pollContext) {
  try {
    return poll(done, total, pollContext);
  } catch (...) {
    return false;  // a poll that cannot tell is taken as a cancellation
  }
}

// Records a failed chunk (the lowest first item wins) and stops the loop.
void Fail(Run *run, int32_t first, int32_t count, int32_t worker, int32_t code) {
  Stop(run);
  std::lock_guard<std::mutex> lock(run->mutex);
  if (!run->failed || first < run->failedFirst) {
    run->failed = true;
    run->failedFirst = first;
    run->failedCount = count;
    run->failedWorker = worker;
    run->failedCode = code;
  }
}

// Runs chunk k; false when it failed.
bool RunChunk(Run *run, int64_t k, int32_t worker) {
  int32_t first = static_cast<int32_t>(k * run->chunk);
  int32_t count = run->total - first < run->chunk ? run->total - first : run->chunk;
  int32_t code = CallWork(run, first, count, worker);
  if (code != 0) {
    Fail(run, first, count, worker, code);
    return false;
  }
  run->done.fetch_add(count, std::memory_order_relaxed);
  return true;
}

void Worker(Run *run, int32_t worker) {
  for (;;) {
    int64_t k = run->next.fetch_add(1, std::memory_order_relaxed);
    if (k >= run->chunks || !RunChunk(run, k, worker)) break;
  }
  std::lock_guard<std::mutex> lock(run->mutex);
  if (--run->running == 0) run->idle.notify_one();
}

// threads == 1, or no thread could be started: every chunk on the calling
// thread, poll between chunks once ParallelPollSeconds have passed.
bool RunHere(Run *run, ParallelPoll poll, void *pollContext, const ParallelHooks *hooks) {
  const auto interval = std::chrono::duration<double>(run->pollSeconds);
  auto lastPoll = Clock::now();
  for (int64_t k = 0; k < run->chunks; ++k) {
    if (!RunChunk(run, k, 0)) return true;
    if (poll != nullptr && k + 1 < run->chunks && Clock::now() - lastPoll >= interval) {
      lastPoll = Clock::now();
      if (!CallPoll(poll, run->done.load(std::memory_order_relaxed), run->total, pollContext)) {
        Stopped(hooks);
        return false;
      }
    }
  }
  return true;
}

// The signals a user or a system sends a process (Ctrl-C among them).  A
// thread inherits its creator's mask, so workers started with these blocked
// leave them to the host's own threads and handlers.  Signals that a fault
// raises (SIGSEGV, SIGFPE) stay open: blocked, they would kill the process
// unreported.
void BlockAsyncSignals(sigset_t *previous) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGALRM, SIGCHLD, SIGWINCH, SIGUSR1,
                     SIGUSR2, SIGPIPE, SIGTSTP, SIGCONT})
    sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, previous);
}

// The starting itself, with the signals blocked.
int32_t StartBlocked(Run *run, std::vector<std::thread> *threads, int32_t wanted,
                     const ParallelHooks *hooks) {
  for (int32_t w = 0; w < wanted; ++w) {
    {
      std::lock_guard<std::mutex> lock(run->mutex);
      ++run->running;
    }
    try {
      if (hooks != nullptr && w >= hooks->startable)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      threads->emplace_back(Worker, run, w);
    } catch (...) {
      std::lock_guard<std::mutex> lock(run->mutex);
      --run->running;
      return w;
    }
  }
  return wanted;
}

// Starts up to `wanted` workers; returns how many run.  A refused thread
// (std::system_error, or no memory for the list) ends the starting.
int32_t StartWorkers(Run *run, std::vector<std::thread> *threads, int32_t wanted,
                     const ParallelHooks *hooks) {
  try {
    threads->reserve(static_cast<size_t>(wanted));
  } catch (...) {
    return 0;
  }
  sigset_t previous;
  BlockAsyncSignals(&previous);
  int32_t started = StartBlocked(run, threads, wanted, hooks);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

// The calling thread while workers run: poll every ParallelPollSeconds until
// the last worker is done; false when poll cancelled.
bool WaitForWorkers(Run *run, ParallelPoll poll, void *pollContext, const ParallelHooks *hooks) {
  const auto interval = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(run->pollSeconds));
  bool keepGoing = true;
  auto nextPoll = Clock::now() + interval;
  std::unique_lock<std::mutex> lock(run->mutex);
  while (run->running > 0) {
    if (poll == nullptr || !keepGoing) {
      run->idle.wait(lock, [run] { return run->running == 0; });
      break;
    }
    if (run->idle.wait_until(lock, nextPoll, [run] { return run->running == 0; })) break;
    lock.unlock();
    keepGoing = CallPoll(poll, run->done.load(std::memory_order_relaxed), run->total, pollContext);
    if (!keepGoing) {
      Stop(run);
      Stopped(hooks);
    }
    nextPoll = Clock::now() + interval;
    lock.lock();
  }
  return keepGoing;
}

}  // namespace

int64_t ParallelWorkerStride(int64_t doubles) {
  const int64_t pair = 16;  // doubles in two 64-byte lines
  return (doubles + pair - 1) / pair * pair + pair;
}

int32_t ParallelChunkSize(int32_t total, int32_t threads, int32_t chunk) {
  if (chunk > 0) return chunk;
  int64_t spread = static_cast<int64_t>(threads < 1 ? 1 : threads) * 16;
  int64_t size = total / spread;
  if (size > ParallelMaxChunk) size = ParallelMaxChunk;
  return size < 1 ? 1 : static_cast<int32_t>(size);
}

namespace {

bool RunLoop(int32_t total, int32_t threads, int32_t chunk, ParallelWork work, void *context,
             ParallelPoll poll, void *pollContext, double pollSeconds, const ParallelHooks *hooks,
             ParallelOutcome *outcome) {
  *outcome = ParallelOutcome{};
  if (total < 0 || threads < 1 || work == nullptr || !(pollSeconds > 0)) {
    outcome->status = ParallelBadArguments;
    return false;
  }
  if (threads > MaxThreads) threads = MaxThreads;
  Run run;
  run.pollSeconds = pollSeconds;
  run.total = total;
  run.chunk = ParallelChunkSize(total, threads, chunk);
  run.chunks = (static_cast<int64_t>(total) + run.chunk - 1) / run.chunk;
  run.work = work;
  run.context = context;

  // Threads only for chunks that exist; with none started, the calling
  // thread does the work itself as worker 0.
  int32_t wanted = run.chunks < threads ? static_cast<int32_t>(run.chunks) : threads;
  int32_t workers = 0;
  std::vector<std::thread> started;
  if (threads > 1 && wanted > 0) {
    workers = StartWorkers(&run, &started, wanted, hooks);
    outcome->threadsShort = workers < wanted;
  }
  bool keepGoing;
  if (workers > 0) {
    keepGoing = WaitForWorkers(&run, poll, pollContext, hooks);
    for (std::thread &thread : started) thread.join();
  } else {
    workers = wanted > 0 ? 1 : 0;
    keepGoing = RunHere(&run, poll, pollContext, hooks);
  }

  outcome->done = run.done.load();
  outcome->workers = workers;
  if (run.failed) {
    outcome->status = ParallelFailed;
    outcome->failedFirst = run.failedFirst;
    outcome->failedCount = run.failedCount;
    outcome->failedWorker = run.failedWorker;
    outcome->failedCode = run.failedCode;
  } else if (!keepGoing && outcome->done < total) {
    outcome->status = ParallelCancelled;
  } else {
    outcome->status = ParallelDone;
  }
  if (poll != nullptr) CallPoll(poll, outcome->done, total, pollContext);
  return outcome->status == ParallelDone;
}

}  // namespace

bool ParallelForHooked(int32_t total, int32_t threads, int32_t chunk, ParallelWork work,
                       void *context, ParallelPoll poll, void *pollContext,
                       const ParallelHooks *hooks, ParallelOutcome *outcome) {
  return RunLoop(total, threads, chunk, work, context, poll, pollContext, ParallelPollSeconds, hooks,
                 outcome);
}

bool ParallelFor(int32_t total, int32_t threads, int32_t chunk, ParallelWork work, void *context,
                 ParallelPoll poll, void *pollContext, ParallelOutcome *outcome) {
  return RunLoop(total, threads, chunk, work, context, poll, pollContext, ParallelPollSeconds,
                 nullptr, outcome);
}

bool ParallelForPolled(int32_t total, int32_t threads, int32_t chunk, ParallelWork work,
                       void *context, ParallelPoll poll, void *pollContext, double pollSeconds,
                       ParallelOutcome *outcome) {
  return RunLoop(total, threads, chunk, work, context, poll, pollContext, pollSeconds, nullptr,
                 outcome);
}

}  // namespace curvetools
