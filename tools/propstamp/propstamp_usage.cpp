/*
 * Prints the two forms of the call, set off by blank lines, on the caller's stream.
 */
#include "tools/propstamp/propstamp_usage.h"

void PrintPropstampUsage(FILE *out) {
  fprintf(out, "\nUsage: \n");
  fprintf(out, "%s [--in-place] [--wait=SECONDS] <file name> <var name> ", "propstamp");
  fprintf(out, "<att name> <att type> <data>\n");
  fprintf(out, "%s --help | --version\n\n", "propstamp");
}
