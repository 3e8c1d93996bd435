// The set commit: lock, recover, journal, rename, sync, forget.
//
// The journal is text, one line each: a header, the mode, the count, one
// line per file ("<inode> <n|r> <temporary> <target>", tab-separated, n for
// a new name and r for a replacement), and "end <checksum>" over all that
// comes before.  Only a journal whose end line checks is acted on as a
// commit; anything shorter that starts as a journal is one cut short while
// being written, and nothing had been renamed yet.
#include "mincio/file_set.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "mincio/file_lock.h"
#include "mincio/io_steps.h"
#include "mincio/pending_files.h"

namespace curvetools {

namespace {

// "<set>.journal" into journal[] (size bytes); false when it does not fit.
bool JournalPath(const char *set, char journal[], size_t size) {
  // snprintf returns the length the whole name would need, so a result equal to size already means
  // the terminator did not fit: "ab" gives "ab.journal", 10 characters, which needs a size of 11.
  int written = snprintf(journal, size, "%s.journal", set);
  return written >= 0 && (size_t)written < size;
}

const char Header[] = "file set journal 1\n";
// Bounds both sides: FormatJournal gives up when the text would not fit, and ReadJournal reads no
// further than this.
const size_t MaxJournalBytes = 64 * 1024;

// One file of the set. The inode is that of the temporary, taken before the journal is written;
// link and rename keep it, so comparing it with what a name leads to now tells whether the file is
// still under temp, already under target, or neither.
struct Entry {
  uint64_t inode;
  bool replaces;  // the target existed when the commit began
  char temp[NAME_MAX + 1];
  char target[NAME_MAX + 1];
};

// Entries stand with new names before replacements, and only the first count of them are filled
// in. clobber is stored so that a recovery places files under the same permission as the commit it
// finishes.
struct Journal {
  bool clobber;
  int32_t count;
  Entry entries[FileSetMaxFiles];
};

struct Place {
  char folder[PATH_MAX];   // "dir/" or "" (the working folder)
  char setName[NAME_MAX + 1];
  char journal[PATH_MAX];
  int fd;                  // the folder, open for its lock and its syncs
};

// Whole is finished, Cut is undone, and Foreign stops the run with the file left alone.
// ReadJournal also returns Foreign with a failed status when the journal cannot be opened.
enum JournalKind { JournalNone, JournalWhole, JournalCut, JournalForeign };

// Microseconds on the monotonic clock, so setting the system time does not stretch or shorten a
// wait. 3 s and 250000000 ns give 3250000.
int64_t NowUs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

// The 64-bit FNV-1a hash. The multiplication wraps modulo 2^64, which unsigned arithmetic defines,
// so writer and reader agree.
uint64_t Checksum(const char *bytes, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < count; i++) {
    hash ^= (unsigned char)bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

bool Join(const Place &place, const char *name, char path[PATH_MAX]) {
  int written = snprintf(path, PATH_MAX, "%s%s", place.folder, name);
  return written >= 0 && written < PATH_MAX;
}

// The inode a name leads to without following a link; 0 when there is none.
uint64_t InodeOf(const char *path, bool *regular = nullptr) {
  struct stat named;
  if (lstat(path, &named) != 0) return 0;
  if (regular != nullptr) *regular = S_ISREG(named.st_mode);
  return (uint64_t)named.st_ino;
}

// Splits "data/run" into folder "data/", name "run" and journal "data/run.journal"; plain "run"
// gives the folder "". The slash stays on the folder so that Join can simply put the two parts
// together. The length checks come before the copies because memcpy and strcpy do not check the
// size of their targets.
MincStatus SplitSet(const char *set, Place *place, MincMessage *message) {
  const char *slash = strrchr(set, '/');
  size_t folderLength = slash == nullptr ? 0 : (size_t)(slash - set) + 1;
  const char *name = set + folderLength;
  if (strlen(name) > NAME_MAX || folderLength >= PATH_MAX) {
    return MincFail(message, MincBadRequest, "%s: not a name for a set of files", set);
  }
  memcpy(place->folder, set, folderLength);
  place->folder[folderLength] = '\0';
  strcpy(place->setName, name);
  if (!JournalPath(set, place->journal, sizeof place->journal)) {
    return MincFail(message, MincBadRequest, "%s: the name is too long", set);
  }
  place->fd = -1;
  return MincOk;
}

// Opens the folder and takes its lock, polling so that the wait stays
// bounded without signals.
MincStatus LockFolder(const char *set, Place *place, int32_t waitMs, bool *missing, MincMessage *message) {
  *missing = false;
  const char *path = place->folder[0] != '\0' ? place->folder : ".";
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because later calls may change errno. *missing lets FileSetRecover tell a
    // folder that is not there, and so holds no journal, from a real failure.
    int error = errno;
    *missing = error == ENOENT || error == ENOTDIR;
    return MincFail(message, *missing ? MincMissing : MincFailed, "%s: cannot open its folder: %s", set,
                    strerror(error));
  }
  // The cast comes before the multiplication: in 32 bits, waitMs above 2147483 would overflow once
  // turned into microseconds. Zero or a negative wait puts the deadline at the present, so the
  // lock is tried once.
  int64_t deadline = NowUs() + (waitMs > 0 ? (int64_t)waitMs * 1000 : 0);
  int64_t pause = 1000;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // With these errors the folder lock is not to be had here, however long one waits. The loop
    // ends with the folder open but unlocked, and the commit goes on without keeping other
    // programs out; the descriptor still serves for the syncs.
    if (errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      int error = errno;
      close(fd);
      return MincFail(message, MincFailed, "%s: cannot lock its folder: %s", set, strerror(error));
    }
    int64_t left = deadline - NowUs();
    if (left <= 0) {
      close(fd);
      return MincFail(message, MincBusy, "%s: another program is writing the set; waited %.1f s", set,
                      (double)waitMs / 1000);
    }
    // The pause doubles from 1 ms to 64 ms (32 ms is still below the 50 ms test) and is cut to the
    // time left. With a waitMs of 10 the sleeps are about 1, 2, 4 and 3 ms, and then one last try
    // is made.
    int64_t us = pause < left ? pause : left;
    struct timespec wait = {(time_t)(us / 1000000), (long)(us % 1000000) * 1000L};
    nanosleep(&wait, nullptr);
    if (pause < 50000) pause *= 2;
  }
  place->fd = fd;
  return MincOk;
}

void UnlockFolder(Place *place) {
  if (place->fd < 0) return;
  // Unlocked explicitly: a child forked meanwhile shares the descriptor.
  flock(place->fd, LOCK_UN);
  close(place->fd);
  place->fd = -1;
}

bool SyncFolder(const Place &place) { return place.fd < 0 || IoSync(place.fd) == 0; }

// Returns the text's length, or 0 when it does not fit. snprintf reports the length it wanted, so
// length can pass size; the loop's test stops there, before size - length wraps around to a huge
// number.
size_t FormatJournal(const Journal &journal, char text[], size_t size) {
  size_t length = (size_t)snprintf(text, size, "%sclobber %d\nfiles %d\n", Header, journal.clobber ? 1 : 0,
                                   (int)journal.count);
  for (int32_t i = 0; i < journal.count && length < size; i++) {
    const Entry &e = journal.entries[i];
    length += (size_t)snprintf(text + length, size - length, "%llu\t%c\t%s\t%s\n", (unsigned long long)e.inode,
                               e.replaces ? 'r' : 'n', e.temp, e.target);
  }
  if (length >= size) return 0;
  // The sum covers everything before the end line, as ParseJournal computes it again. For one file
  // the header, mode and count take 19 + 10 + 8 = 37 bytes, and a 17-byte entry line makes 54
  // bytes summed.
  uint64_t sum = Checksum(text, length);
  length += (size_t)snprintf(text + length, size - length, "end %016llx\n", (unsigned long long)sum);
  return length < size ? length : 0;
}

// One whole line from *at (without its newline) into line[]; false at a
// line cut short or too long.
bool NextLine(const char *text, size_t length, size_t *at, char line[], size_t size) {
  const char *end = (const char *)memchr(text + *at, '\n', length - *at);
  if (end == nullptr) return false;
  size_t n = (size_t)(end - (text + *at));
  // n equal to size is refused too, since the terminator needs a place. On any false return *at
  // has not moved.
  if (n >= size) return false;
  memcpy(line, text + *at, n);
  line[n] = '\0';
  *at += n + 1;
  return true;
}

// Takes apart a line such as "42\tr\ta.tmp\ta.mnc": end stops at the tab after 42, end[1] is the
// letter, end[2] the next tab, and temp starts at end + 3. The tests run left to right and stop at
// the first mismatch, so a short line is not read past its terminator.
bool ParseEntry(const char *line, Entry *e) {
  char *end = nullptr;
  // strtoull reports a number too large for its type only through errno, which it leaves alone on
  // success, so an old value has to be cleared first.
  errno = 0;
  unsigned long long inode = strtoull(line, &end, 10);
  if (errno != 0 || end == line || end[0] != '\t' || (end[1] != 'n' && end[1] != 'r') || end[2] != '\t') return false;
  const char *temp = end + 3;
  const char *tab = strchr(temp, '\t');
  if (tab == nullptr || tab == temp || (size_t)(tab - temp) > NAME_MAX || strlen(tab + 1) > NAME_MAX ||
      tab[1] == '\0' || strchr(tab + 1, '\t') != nullptr) {
    return false;
  }
  e->inode = inode;
  e->replaces = end[1] == 'r';
  memcpy(e->temp, temp, (size_t)(tab - temp));
  e->temp[tab - temp] = '\0';
  strcpy(e->target, tab + 1);
  // Names in the folder only: a journal never leads outside it.
  return strchr(e->temp, '/') == nullptr && strchr(e->target, '/') == nullptr;
}

// A cut journal keeps the entries read before the cut.
JournalKind ParseJournal(const char *text, size_t length, Journal *journal) {
  journal->count = 0;
  journal->clobber = false;
  size_t header = sizeof Header - 1;
  // A file shorter than the header counts as cut when it matches as far as it goes. That includes
  // an empty file, which a crash between creating and writing the journal can leave.
  if (length < header) return memcmp(text, Header, length) == 0 ? JournalCut : JournalForeign;
  if (memcmp(text, Header, header) != 0) return JournalForeign;
  size_t at = header;
  // Room for the longest entry: 20 digits, the letter, three tabs, two names of NAME_MAX and the
  // terminator come to 2 * NAME_MAX + 25.
  char line[2 * NAME_MAX + 64];
  int clobber = 0, files = 0;
  if (!NextLine(text, length, &at, line, sizeof line) || sscanf(line, "clobber %d", &clobber) != 1) return JournalCut;
  journal->clobber = clobber != 0;
  if (!NextLine(text, length, &at, line, sizeof line) || sscanf(line, "files %d", &files) != 1 || files < 1 ||
      files > FileSetMaxFiles) {
    return JournalCut;
  }
  for (int32_t i = 0; i < files; i++) {
    if (!NextLine(text, length, &at, line, sizeof line) || !ParseEntry(line, &journal->entries[i])) return JournalCut;
    // Raised only after the entry has been parsed, so that Undo, given a cut journal, meets no
    // entry that was not filled in.
    journal->count = i + 1;
  }
  // The position before the end line is read, which is where the checksum's range stops. The test
  // on at below also rejects a journal with anything after its end line.
  size_t summed = at;
  unsigned long long sum = 0;
  if (!NextLine(text, length, &at, line, sizeof line) || sscanf(line, "end %llx", &sum) != 1 ||
      sum != Checksum(text, summed) || at != length) {
    return JournalCut;
  }
  return JournalWhole;
}

JournalKind ReadJournal(const Place &place, Journal *journal, MincMessage *message, MincStatus *status) {
  *status = MincOk;
  // O_NOFOLLOW makes a symbolic link under the journal's name an error, and O_NONBLOCK keeps the
  // open from waiting when the name is a FIFO.
  int fd = open(place.journal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return JournalNone;
    *status = MincFail(message, MincFailed, "%s: cannot read the journal: %s", place.journal, strerror(errno));
    return JournalForeign;
  }
  struct stat about;
  char *text = (char *)malloc(MaxJournalBytes);
  // Stays -1 when there is no memory or the name is not a regular file; that is reported as
  // foreign, while 0 means an empty file, which is parsed and found cut.
  ssize_t length = -1;
  if (text != nullptr && fstat(fd, &about) == 0 && S_ISREG(about.st_mode)) {
    length = 0;
    while ((size_t)length < MaxJournalBytes) {
      ssize_t got = read(fd, text + length, MaxJournalBytes - (size_t)length);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      length += got;
    }
  }
  close(fd);
  JournalKind kind = length < 0 ? JournalForeign : ParseJournal(text, (size_t)length, journal);
  free(text);
  if (kind == JournalForeign) {
    *status = MincFail(message, MincFailed, "%s: is not a journal of this set; move it away", place.journal);
  }
  return kind;
}

// Writes a notice for the caller, using MincFail with MincOk merely to format the text. A format
// without %d ignores count.
void Note(MincMessage *note, const Place &place, const char *format, int32_t count) {
  char text[256];
  snprintf(text, sizeof text, format, (int)count);
  MincFail(note, MincOk, "%s%s: %s", place.folder, place.setName, text);
}

// Removes the new names placed so far and the temporaries still there:
// possible while no entry replaced a file.
void Undo(const Place &place, const Journal &journal) {
  char path[PATH_MAX];
  for (int32_t i = 0; i < journal.count; i++) {
    const Entry &e = journal.entries[i];
    // The inode test spares a file that somebody else has since put under the same name. Targets
    // of replacements are left alone, because their old content could not be brought back by an
    // unlink.
    if (!e.replaces && Join(place, e.target, path) && InodeOf(path) == e.inode) IoUnlink(path);
    if (Join(place, e.temp, path) && InodeOf(path) == e.inode) IoUnlink(path);
  }
}

// Done means the list was gone through, possibly with lost files. Undone means a failure before
// any replacement, with the new names removed again. Stuck means a failure after at least one
// replacement: the old content is gone, so the set can only be completed, and the journal has to
// stay for that.
enum ApplyEnd { ApplyDone, ApplyUndone, ApplyStuck };

// Puts every entry's temporary in place, in the journal's order (new
// names first), skipping those already there.  locks[i] >= 0: the
// target is locked already; otherwise an existing target is locked here
// around its rename.  *lost counts temporaries that are neither in place
// nor there.
ApplyEnd Apply(const Place &place, const Journal &journal, const int locks[], int32_t waitMs, int32_t *lost,
               MincMessage *message) {
  *lost = 0;
  bool replaced = false;
  char temp[PATH_MAX], target[PATH_MAX];
  for (int32_t i = 0; i < journal.count; i++) {
    const Entry &e = journal.entries[i];
    if (!Join(place, e.temp, temp) || !Join(place, e.target, target)) continue;
    uint64_t at = InodeOf(target), from = InodeOf(temp);
    if (at == e.inode) {
      // Met when a recovery finds a replacement that the interrupted run had already made; from
      // here on undoing is no longer possible.
      if (e.replaces) replaced = true;
      if (from == e.inode) IoUnlink(temp);  // a link made before a kill
      continue;
    }
    if (from != e.inode) {
      (*lost)++;
      continue;
    }
    int lock = locks != nullptr ? locks[i] : -1;
    bool ownLock = false;
    // In a recovery locks is null, so each existing target is locked here. In a commit this
    // happens only for a target that was absent when the journal was made and has appeared since.
    if (at != 0 && lock < 0) {
      int error = 0;
      if (LockFileForWriting(target, waitMs, &lock, &error) != MincOk) {
        MincFail(message, MincFailed, "%s: another program holds it; waited %.1f s", target,
                 (double)waitMs / 1000);
        if (replaced) return ApplyStuck;
        Undo(place, journal);
        return ApplyUndone;
      }
      ownLock = true;
    }
    int done;
    int error = 0;
    if (at != 0 && !journal.clobber) {
      done = -1;
      error = EEXIST;
    } else if (journal.clobber) {
      // Rename swaps the name over in one step, whether or not the target exists, and takes the
      // temporary's name away with it.
      done = IoRename(temp, target);
      error = errno;
    } else {
      // Link fails with EEXIST if the target has appeared since the look above, where rename would
      // silently overwrite it. The file has both names until the unlink.
      done = IoLink(temp, target);
      error = errno;
      if (done == 0) IoUnlink(temp);
    }
    // Only after errno has been copied to error, since unlocking may change it.
    if (ownLock) UnlockFile(lock);
    if (done != 0) {
      if (error == EEXIST) {
        MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
      } else {
        MincFail(message, MincFailed, "%s: cannot put the new file in place: %s", target, strerror(error));
      }
      if (replaced) return ApplyStuck;
      Undo(place, journal);
      return ApplyUndone;
    }
    // Goes by what was there just now, not by e.replaces: a file that appeared after the journal
    // was written and was overwritten is just as lost to Undo.
    if (at != 0) replaced = true;
  }
  return ApplyDone;
}

void DropJournal(const Place &place) {
  // The new names have to be on disk before the journal goes; otherwise a crash could keep the
  // removal and lose some of the renames, with nothing left to finish them from. The second sync
  // makes the removal itself last.
  SyncFolder(place);
  IoUnlink(place.journal);
  SyncFolder(place);
}

// MincFailed, with "; <whose> <journal> stays<then>" added to message: a
// commit stuck half-way leaves its journal for the next run to put right.
MincStatus FailedJournalStays(const Place &place, const char *whose, const char *then, MincMessage *message) {
  // Appends to the words Apply has already put in message, and is cut short where the text is
  // full.
  size_t length = strlen(message->text);
  snprintf(message->text + length, sizeof message->text - length, "; %s %s stays%s", whose, place.journal, then);
  return MincFailed;
}

// With the set lock held: a journal left by an interrupted commit is
// finished (whole) or undone (cut short).
MincStatus RecoverLocked(const Place &place, int32_t waitMs, MincMessage *note, MincMessage *message) {
  Journal journal;
  MincStatus status = MincOk;
  JournalKind kind = ReadJournal(place, &journal, message, &status);
  // Past this line the kind is Whole or Cut, the two for which ParseJournal has set count and
  // clobber.
  if (kind == JournalNone || status != MincOk) return status;
  if (kind == JournalCut) {
    // The journal is synced before the first rename, so a cut one means no target was touched.
    // Only the temporaries on the lines that could be read are removed.
    Undo(place, journal);
    DropJournal(place);
    Note(note, place, "undid an interrupted commit; the old files stay", 0);
    return MincOk;
  }
  int32_t lost = 0;
  ApplyEnd end = Apply(place, journal, nullptr, waitMs, &lost, message);
  // The journal is kept, so each later recovery or commit on this set tries again, for instance
  // once another program has let go of a target.
  if (end == ApplyStuck) return FailedJournalStays(place, "an interrupted commit's journal", "", message);
  DropJournal(place);
  if (end == ApplyUndone) {
    Note(note, place, "undid an interrupted commit; the old files stay", 0);
    return MincOk;
  }
  // The journal has been dropped by now: another run could not bring back files that are gone, and
  // keeping it would block the set.
  if (lost > 0) {
    return MincFail(message, MincFailed,
                    "%s%s: an interrupted commit could not be finished: %d of its new files are gone",
                    place.folder, place.setName, (int)lost);
  }
  Note(note, place, "finished an interrupted commit of %d files", journal.count);
  return MincOk;
}

// The name part of path when it lies in place's folder; null otherwise.
const char *NameInFolder(const Place &place, const char *path) {
  // Compares text, not folders: with the folder "data/", "data/a.mnc" gives "a.mnc", but
  // "./data/a.mnc" and "data/sub/a.mnc" give null. Tab and newline are refused because they
  // separate the journal's fields and lines. The result points into path.
  size_t folder = strlen(place.folder);
  if (strncmp(path, place.folder, folder) != 0) return nullptr;
  const char *name = path + folder;
  if (*name == '\0' || strchr(name, '/') != nullptr || strchr(name, '\t') != nullptr ||
      strchr(name, '\n') != nullptr || strlen(name) > NAME_MAX) {
    return nullptr;
  }
  return name;
}

MincStatus WriteJournal(const Place &place, const Journal &journal, MincMessage *message) {
  char *text = (char *)malloc(MaxJournalBytes);
  size_t length = text != nullptr ? FormatJournal(journal, text, MaxJournalBytes) : 0;
  if (length == 0) {
    free(text);
    return MincFail(message, MincFailed, "%s: out of memory for the journal", place.journal);
  }
  // O_EXCL requires that no journal is there, which is why CommitLocked runs the recovery first.
  int fd = IoCreate(place.journal, O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
  bool done = fd >= 0 && IoWriteAll(fd, text, length, 0) == 0 && IoSync(fd) == 0;
  int error = errno;
  free(text);
  if (fd >= 0) close(fd);
  // Syncing the file does not make its name last, so the folder is synced too before any target is
  // touched.
  if (done) done = SyncFolder(place), error = errno;
  if (done) return MincOk;
  // Only a journal created by this call is removed; when the create itself failed, whatever has
  // the name is left alone.
  if (fd >= 0) IoUnlink(place.journal);
  return MincFail(message, MincFailed, "%s: cannot write the journal: %s", place.journal, strerror(error));
}

// The commit with the set lock held; locks[] get the targets' locks.
MincStatus CommitLocked(const Place &place, const char *set, int32_t count, const char *const temps[],
                        const char *const targets[], bool clobber, int32_t waitMs, int locks[],
                        bool *stays, MincMessage *note, MincMessage *message) {
  MincStatus status = RecoverLocked(place, waitMs, note, message);
  if (status != MincOk) return status;
  Journal journal;
  journal.clobber = clobber;
  journal.count = 0;
  // New names first, then the replacements.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t i = 0; i < count; i++) {
      bool regular = false;
      uint64_t existing = InodeOf(targets[i], &regular);
      // Pass 0 takes targets that do not exist, pass 1 those that do. With A and C existing and B
      // new, the order becomes B, A, C. A failure among the new names can then still be undone,
      // because no old file has been replaced.
      if ((existing != 0) != (pass == 1)) continue;
      if (existing != 0 && !regular) {
        return MincFail(message, MincBadRequest, "%s: not a regular file; not replaced", targets[i]);
      }
      if (existing != 0 && !clobber) {
        return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", targets[i]);
      }
      // Indexes both entries and locks, so locks follow the journal's order, as Apply expects, and
      // not the caller's order.
      int32_t at = journal.count++;
      Entry &e = journal.entries[at];
      e.replaces = existing != 0;
      // NameInFolder cannot return null here and the name fits, because FileSetCommit has checked
      // all the names before taking the lock.
      strcpy(e.temp, NameInFolder(place, temps[i]));
      strcpy(e.target, NameInFolder(place, targets[i]));
      e.inode = InodeOf(temps[i], &regular);
      if (e.inode == 0 || !regular) {
        return MincFail(message, MincFailed, "%s: its new file %s is gone", targets[i], temps[i]);
      }
      if (existing != 0) {
        int error = 0;
        // Taken before the journal is written, so a busy target ends the commit while every target
        // is still as it was. The locks are held until FileSetCommit releases them, after Apply.
        MincStatus locked = LockFileForWriting(targets[i], waitMs, &locks[at], &error);
        if (locked != MincOk) {
          locks[at] = -1;
          if (locked == MincCannotOpen) {
            return MincFail(message, locked, "%s: cannot open it to lock it: %s", targets[i], strerror(error));
          }
          return MincFail(message, locked, "%s: another program holds it; waited %.1f s", targets[i],
                          (double)waitMs / 1000);
        }
      }
    }
  }
  // The turning point: a kill before the journal is whole leads the next run to undo the commit, a
  // kill after it leads the next run to finish it.
  status = WriteJournal(place, journal, message);
  if (status != MincOk) return status;
  int32_t lost = 0;
  ApplyEnd end = Apply(place, journal, locks, waitMs, &lost, message);
  if (end == ApplyStuck) {
    *stays = true;
    return FailedJournalStays(place, "the journal", " for the next run", message);
  }
  if (end == ApplyUndone) {
    DropJournal(place);
    return MincFailed;
  }
  if (lost > 0) {
    DropJournal(place);
    return MincFail(message, MincFailed, "%s: new files went missing during the commit", set);
  }
  DropJournal(place);
  return MincOk;
}

}  // namespace

MincStatus FileSetRecover(const char *set, int32_t waitMs, MincMessage *note, MincMessage *message) {
  note->text[0] = '\0';
  Place place;
  MincStatus status = SplitSet(set, &place, message);
  if (status != MincOk) return status;
  bool missing = false;
  status = LockFolder(set, &place, waitMs, &missing, message);
  // Without a folder there can be no journal, so there is nothing to recover and this counts as
  // success.
  if (missing) return MincOk;
  if (status != MincOk) return status;
  status = RecoverLocked(place, waitMs, note, message);
  UnlockFolder(&place);
  return status;
}

MincStatus FileSetCommit(const char *set, int32_t count, const char *const temps[],
                         const char *const targets[], bool clobber, int32_t waitMs, MincMessage *note,
                         MincMessage *message) {
  note->text[0] = '\0';
  PendingHold held;
  // Held until after the loop that forgets the temporaries, so the hold spans the journal, the
  // renames and the clean-up.
  PendingFilesHold(&held);
  Place place;
  MincStatus status = SplitSet(set, &place, message);
  if (status == MincOk && (count < 1 || count > FileSetMaxFiles)) {
    status = MincFail(message, MincBadRequest, "%s: a set of %d files (1 to %d can be committed)", set, (int)count,
                      (int)FileSetMaxFiles);
  }
  // Done before locking, and relied on by CommitLocked, which copies the names without checking
  // them again. The loop ends at the first bad name because status is part of its condition.
  for (int32_t i = 0; status == MincOk && i < count; i++) {
    if (NameInFolder(place, temps[i]) == nullptr || NameInFolder(place, targets[i]) == nullptr) {
      status = MincFail(message, MincBadRequest, "%s: not a plain name in the set's folder %s", targets[i],
                        place.folder[0] != '\0' ? place.folder : ".");
    }
  }
  bool missing = false;
  if (status == MincOk) status = LockFolder(set, &place, waitMs, &missing, message);
  int locks[FileSetMaxFiles];
  // -1 stands for no lock; CommitLocked fills in only the places of targets it replaces.
  for (int &lock : locks) lock = -1;
  bool stays = false;
  if (status == MincOk) {
    status = CommitLocked(place, set, count, temps, targets, clobber, waitMs, locks, &stays, note, message);
  }
  for (int lock : locks) UnlockFile(lock);
  UnlockFolder(&place);
  // A failed commit uses up the caller's temporaries, even when the request was refused before
  // locking. They are spared only when a journal stays, since the next run needs them to finish
  // the set.
  if (status != MincOk && !stays) {
    for (int32_t i = 0; i < count; i++) unlink(temps[i]);
  }
  // Placed, removed, or kept for the journal's next open: a signal must
  // not remove them now.
  for (int32_t i = 0; i < count; i++) PendingFileForget(temps[i]);
  PendingFilesRelease(&held);
  return status;
}

}  // namespace curvetools
