// Exit statuses of propstamp (the manual page lists them for users).
#ifndef CURVETOOLS_PROPSTAMP_STATUS_H
#define CURVETOOLS_PROPSTAMP_STATUS_H

enum PropstampStatus {
  ExitDone = 0,         // attribute written, or the usage text for a wrong count
  ExitFailed = 1,       // out of memory, or a library call failed after the open
  ExitRejected = 2,     // unknown attribute type or bad number list: file untouched
  ExitCannotOpen = -1,  // the file could not be opened for writing (255 in a shell)
};

#endif
