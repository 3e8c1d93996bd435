// The identifier a MINC module gives a failure of the MINC library: one
// for each status the module tells apart, its catch-all for the rest.
// Each MINC module's error table fills one MincFileIdentifiers with its
// CURVETOOLS_ID entries (so the table lists every identifier it raises);
// a null entry falls to `other`, which must not be null.  Plain data and
// a pure function: any thread may call it.
#ifndef CURVETOOLS_HOST_MINC_FILE_ERRORS_H
#define CURVETOOLS_HOST_MINC_FILE_ERRORS_H

#include "mincio/minc_status.h"

namespace curvetools {

struct MincFileIdentifiers {
  const char *missing;     // MincMissing
  const char *notMinc;     // MincNotMinc
  const char *badRequest;  // MincBadRequest
  const char *exists;      // MincExists
  const char *noMemory;    // MincNoMemory
  const char *other;       // every other status
};

inline const char *MincFileIdentifier(MincStatus status, const MincFileIdentifiers &identifiers) {
  const char *identifier = nullptr;
  switch (status) {
    case MincMissing:
      identifier = identifiers.missing;
      break;
    case MincNotMinc:
      identifier = identifiers.notMinc;
      break;
    case MincBadRequest:
      identifier = identifiers.badRequest;
      break;
    case MincExists:
      identifier = identifiers.exists;
      break;
    case MincNoMemory:
      identifier = identifiers.noMemory;
      break;
    default:
      break;
  }
  return identifier != nullptr ? identifier : identifiers.other;
}

}  // namespace curvetools

#endif
