// A new file written under a temporary name in the target's folder and put
// in place by a rename, so that no reader ever sees half of it and a
// failure leaves nothing behind.
//
// NewFileBegin checks that target can be made (its folder exists; the
// target does not, unless clobber) and creates an empty temporary file of
// mode 0666 less the umask in the same folder; its name goes to temp[]
// (size bytes).  NewFilePlace moves the finished temporary file onto the
// target: without clobber it fails, leaving the target as it is, when the
// target has appeared meanwhile (in one step where the file system has
// hard links; in two, with a short gap between, where it has none); with
// clobber it replaces it.  The
// temporary file is removed whenever NewFilePlace fails; NewFileDiscard
// removes it when the caller gives up.  Any thread; names are the caller's.
#ifndef CURVETOOLS_NEW_FILE_H
#define CURVETOOLS_NEW_FILE_H

#include <stddef.h>

#include "minc_status.h"

MincStatus NewFileBegin(const char *target, bool clobber, char temp[], size_t size, MincMessage *message);
MincStatus NewFilePlace(const char *temp, const char *target, bool clobber, MincMessage *message);
void NewFileDiscard(const char *temp);

#endif
