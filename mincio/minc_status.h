// How a call of the MINC image functions ends: a status, and on failure one
// line of text that names the file (or the argument) and what went wrong.
// The message is the caller's; every function writes it only on failure.
#ifndef CURVETOOLS_MINC_STATUS_H
#define CURVETOOLS_MINC_STATUS_H

enum MincStatus {
  MincOk = 0,
  MincMissing,     // no such file
  MincNotMinc,     // there, but not a MINC file (or no image in it)
  MincBadRequest,  // the call asks for something the file or the data cannot give
  MincExists,      // the target of a write exists and clobbering was not asked for
  MincFailed,      // the library or the file system failed
  MincNoMemory,    // memory ran out, or what the file asks for would not fit in it
};

struct MincMessage {
  char text[512];
};

// Sets message->text from a printf format; returns status, so that a failure
// reads `return MincFail(message, MincFailed, "...", ...)`.
MincStatus MincFail(MincMessage *message, MincStatus status, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

#endif
