// The robustness scripts' view of a MINC file, through libminc:
//   minc_fixture make FILE 1|2 VOXELS   a MINC 1 or MINC 2 file whose byte
//                                       image holds VOXELS values (i mod 251)
//   minc_fixture state FILE VAR ATT ... one line: "image ok" when the image
//                                       reads back whole and as made, else
//                                       "image bad"; then for each VAR ATT
//                                       pair its text, or "-" when absent
// Exit status 0, or 1 when the file cannot be made or opened (the line then
// says "unreadable").  Small and plain on purpose: the scripts compare its
// lines, so it must not print anything else on standard output.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <minc.h>

#include <string>
#include <vector>

namespace {

const int32_t Rows = 64;

int Make(const char *path, bool minc2, long voxels) {
  long columns = voxels / Rows > 0 ? voxels / Rows : 1;
  int file = micreate(path, NC_CLOBBER | (minc2 ? MI2_CREATE_V2 : MI2_CREATE_V1));
  if (file < 0) return 1;
  int dimensions[2] = {ncdimdef(file, MIyspace, Rows), ncdimdef(file, MIxspace, columns)};
  int image = micreate_std_variable(file, MIimage, NC_BYTE, 2, dimensions);
  micreate_std_variable(file, MIxspace, NC_DOUBLE, 0, NULL);
  if (image < 0 || ncendef(file) < 0) return 1;
  std::vector<unsigned char> values((size_t)(Rows * columns));
  for (size_t i = 0; i < values.size(); i++) values[i] = (unsigned char)(i % 251);
  long start[2] = {0, 0}, count[2] = {Rows, columns};
  if (ncvarput(file, image, start, count, values.data()) < 0) return 1;
  return miclose(file) < 0 ? 1 : 0;
}

bool ImageAsMade(int file) {
  int image = ncvarid(file, MIimage);
  if (image < 0) return false;
  int dimensions[MAX_VAR_DIMS];
  int rank = 0;
  if (ncvarinq(file, image, NULL, NULL, &rank, dimensions, NULL) < 0 || rank != 2) return false;
  long lengths[2] = {0, 0};
  for (int d = 0; d < 2; d++) {
    if (ncdiminq(file, dimensions[d], NULL, &lengths[d]) < 0) return false;
  }
  std::vector<unsigned char> values((size_t)(lengths[0] * lengths[1]));
  long start[2] = {0, 0};
  if (ncvarget(file, image, start, lengths, values.data()) < 0) return false;
  for (size_t i = 0; i < values.size(); i++) {
    if (values[i] != (unsigned char)(i % 251)) return false;
  }
  return lengths[0] == Rows;
}

std::string TextOf(int file, const char *var, const char *att) {
  int id = strcmp(var, "-") == 0 ? NC_GLOBAL : ncvarid(file, var);
  nc_type type;
  int length = 0;
  if ((id != NC_GLOBAL && id < 0) || ncattinq(file, id, att, &type, &length) < 0 || type != NC_CHAR) return "-";
  std::vector<char> text((size_t)length + 1, '\0');
  if (ncattget(file, id, att, text.data()) < 0) return "-";
  return std::string(text.data());
}

int State(const char *path, int pairs, char *names[]) {
  int file = miopen(path, NC_NOWRITE);
  if (file < 0) {
    puts("unreadable");
    return 1;
  }
  std::string line = ImageAsMade(file) ? "image ok" : "image bad";
  for (int i = 0; i < pairs; i++) line += " " + TextOf(file, names[2 * i], names[2 * i + 1]);
  miclose(file);
  puts(line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  ncopts = 0;
  if (argc == 5 && strcmp(argv[1], "make") == 0) {
    return Make(argv[2], strcmp(argv[3], "2") == 0, atol(argv[4]));
  }
  if (argc >= 3 && argc % 2 == 1 && strcmp(argv[1], "state") == 0) {
    return State(argv[2], (argc - 3) / 2, argv + 3);
  }
  fputs("usage: minc_fixture make FILE 1|2 VOXELS | state FILE [VAR ATT]...\n", stderr);
  return 2;
}
