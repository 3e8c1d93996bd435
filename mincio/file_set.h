// Several new files put in place as one: after a kill or a crash at any
// moment, the next open of the set finds the old files or all the new ones,
// never a mix.
//
// A set is named by a path prefix, set ("dir/name"); its files and their
// temporaries all lie in set's folder.  The caller writes and syncs each
// new file under a temporary name there, then calls FileSetCommit, which
// takes the temporaries over.  Holding the set lock (an exclusive flock on
// the folder, waited for up to waitMs), it first finishes or undoes an
// interrupted commit (as FileSetRecover), locks every existing target
// (file_lock.h, the rule every writer follows on an existing file), writes
// the journal "<set>.journal" (each temporary, its target and its inode)
// and syncs it and the folder, renames, syncs the folder and removes the
// journal.  Whoever opens the set next with a journal there finishes the
// renames it names, or, for a journal cut short (nothing was renamed),
// removes the temporaries it names.  A normal commit leaves nothing beside
// the files.  New names come first: a failure there (a full folder, a
// target that appeared without clobber) removes them again and keeps the
// old set; a rename that fails after one target was replaced keeps the
// journal, which the next open completes.  Where the file system has no
// flock (some network shares) the set goes unlocked.
//
// The caught signals (pending_files.h) are held off during the commit, and
// the temporaries are off the list of pending files when it returns.
// Every step goes through io_steps.h.  Calling thread only.
//
// *note: empty, or one line saying what an interrupted commit came to
// ("<set>: finished an interrupted commit of 5 files", "<set>: undid an
// interrupted commit; the old files stay").  *message: the one-line
// failure, naming the file.  On failure of FileSetCommit the temporaries
// are gone, unless the message says the journal stays for the next open.
#ifndef CURVETOOLS_MINCIO_FILE_SET_H
#define CURVETOOLS_MINCIO_FILE_SET_H

#include <stddef.h>
#include <stdint.h>

#include "mincio/minc_status.h"

namespace curvetools {

const int32_t FileSetMaxFiles = 16;

MincStatus FileSetCommit(const char *set, int32_t count, const char *const temps[],
                         const char *const targets[], bool clobber, int32_t waitMs, MincMessage *note,
                         MincMessage *message);

// Only the recovery: what FileSetCommit does first.  A set whose folder
// does not exist has nothing to recover.
MincStatus FileSetRecover(const char *set, int32_t waitMs, MincMessage *note, MincMessage *message);

}  // namespace curvetools

#endif
