#include "propstamp_usage.h"

#include <stdio.h>

void PrintPropstampUsage(void) {
  printf("\nUsage: \n");
  printf("%s <file name> <var name> ", "propstamp");
  printf("<att name> <att type> <data>\n\n");
}
