// The list is plain arrays so that the handler, which may run between any
// two instructions of the calling thread, only reads memory and unlinks.
#include "mincio/pending_files.h"

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace curvetools {

namespace {

// Keeps the paths of unfinished files in a fixed table and, once the handler is installed, unlinks
// them when a caught signal arrives. Paths[s] counts only while Used[s] is nonzero. Adding,
// dropping and forgetting run with those signals blocked, so the handler never meets a half-copied
// path.
char Paths[PendingFileSlots][PATH_MAX];
volatile sig_atomic_t Used[PendingFileSlots];
const int CaughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};

void RemoveAndDie(int signalNumber) {
  for (int32_t s = 0; s < PendingFileSlots; s++) {
    if (Used[s]) unlink(Paths[s]);
  }
  // The signal is blocked while its handler runs, so the raise stays pending and kills the process
  // by default action on return.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Blocking fills *old and unblocking restores it, so a call made inside a hold leaves the signals
// blocked.
void BlockCaught(bool block, sigset_t *old) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : CaughtSignals) sigaddset(&set, s);
  sigprocmask(block ? SIG_BLOCK : SIG_SETMASK, block ? &set : old, block ? old : nullptr);
}

}  // namespace

void PendingFilesCatchSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RemoveAndDie;
  // A second signal cannot interrupt the removal loop.
  sigfillset(&action.sa_mask);
  for (int s : CaughtSignals) {
    // A signal the caller's parent set to be ignored stays ignored.
    struct sigaction before;
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

int32_t PendingFileAdd(const char *path) {
  size_t length = strlen(path);
  if (length >= PATH_MAX) return -1;
  sigset_t old;
  BlockCaught(true, &old);
  int32_t slot = -1;
  for (int32_t s = 0; s < PendingFileSlots && slot < 0; s++) {
    if (Used[s]) continue;
    memcpy(Paths[s], path, length + 1);
    Used[s] = 1;
    slot = s;
  }
  BlockCaught(false, &old);
  return slot;
}

void PendingFileDrop(int32_t slot) {
  // Accepts the -1 of a failed add.
  if (slot < 0 || slot >= PendingFileSlots) return;
  sigset_t old;
  BlockCaught(true, &old);
  Used[slot] = 0;
  BlockCaught(false, &old);
}

void PendingFilesHold(PendingHold *held) { BlockCaught(true, &held->old); }

void PendingFilesRelease(const PendingHold *held) {
  sigset_t old = held->old;
  BlockCaught(false, &old);
}

void PendingFileForget(const char *path) {
  sigset_t old;
  BlockCaught(true, &old);
  for (int32_t s = 0; s < PendingFileSlots; s++) {
    // No early exit: a path added twice loses both slots.
    if (Used[s] && strcmp(Paths[s], path) == 0) Used[s] = 0;
  }
  BlockCaught(false, &old);
}

}  // namespace curvetools
