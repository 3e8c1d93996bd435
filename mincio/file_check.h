// What propstamp makes sure of before it lets libminc open a file for
// writing: that the name is the file itself, that the file is a MINC file
// (netCDF classic or HDF5), and for netCDF that it is as long as its header
// says.  Each of these would otherwise let a write land elsewhere, turn a
// file that is not MINC into one, or pad a cut file into a whole-looking one.
//
// CheckFileForWriting only reads; it prints nothing.  On FileCut, *cut tells
// the file's length and the length its header asks for.  The check and
// libminc's open are two steps on one name: a file swapped in between by
// someone who can write the folder is not caught.
#ifndef CURVETOOLS_FILE_CHECK_H
#define CURVETOOLS_FILE_CHECK_H

#include <stdint.h>

enum FileVerdict {
  FileFit = 0,
  FileUnopenable,   // missing, unreadable, not a regular file, or not MINC
  FileIsLink,       // a symbolic link: the write would land on its target
  FileHeaderBroken, // a netCDF header that is damaged or ends in the middle
  FileCut,          // a netCDF file shorter than its header says
};

struct CutFile {
  uint64_t length;  // bytes in the file
  uint64_t needed;  // bytes its header describes
};

FileVerdict CheckFileForWriting(const char *path, CutFile *cut);

#endif
