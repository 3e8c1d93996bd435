// Files that exist only while a write is under way (a copy being changed, a
// new file under its temporary name), named here so that SIGHUP, SIGINT,
// SIGQUIT, SIGTERM, SIGPIPE or SIGXFSZ removes them before the process dies
// of that signal, as it would have without the handler.
//
// A console program calls PendingFilesCatchSignals once, early in main; a
// host module never does (the host owns its signals), and then the list
// only lets a failed call clean up.  PendingFileAdd copies path (shorter
// than PATH_MAX) into a fixed list and returns its slot, or -1 when the
// list is full (the file is then not removed on a signal); PendingFileDrop
// forgets the slot, after the file was renamed into place or removed;
// PendingFileForget forgets every slot that holds path, for a caller that
// kept the name and not the slot.  They block the signals while they
// change the list.  Calling thread only.
#ifndef CURVETOOLS_MINCIO_PENDING_FILES_H
#define CURVETOOLS_MINCIO_PENDING_FILES_H

#include <signal.h>
#include <stdint.h>

namespace curvetools {

const int32_t PendingFileSlots = 16;

void PendingFilesCatchSignals();
int32_t PendingFileAdd(const char *path);
void PendingFileDrop(int32_t slot);
void PendingFileForget(const char *path);

// Holds the caught signals off across a step that must not be cut short
// by them (a commit of several files): one that arrives meanwhile takes
// effect at PendingFilesRelease, which restores the mask saved in *held.
struct PendingHold {
  sigset_t old;
};
void PendingFilesHold(PendingHold *held);
void PendingFilesRelease(const PendingHold *held);

}  // namespace curvetools

#endif
