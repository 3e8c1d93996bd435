// Exit statuses of propstamp (the manual page lists them for users).
#ifndef CURVETOOLS_TOOLS_PROPSTAMP_PROPSTAMP_STATUS_H
#define CURVETOOLS_TOOLS_PROPSTAMP_PROPSTAMP_STATUS_H

enum PropstampStatus {
  ExitDone = 0,         // attribute written and read back; or --help, --version
  ExitFailed = 1,       // a step failed after the file was opened: file unchanged (see the manual for --in-place)
  ExitRejected = 2,     // wrong arguments, bad numbers, or a name MINC 2 keeps for its structure: file untouched
  ExitBusy = 3,         // another program held the file's lock for the whole wait: file untouched
  ExitCannotOpen = -1,  // the file could not be opened, is not MINC, or cannot be replaced (255 in a shell)
};

#endif
