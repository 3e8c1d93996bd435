/*
 * Hands the command line to PropstampMain and returns its exit status.
 */
#include "tools/propstamp/propstamp_main.h"

int main(int argc, char *argv[]) { return PropstampMain(argc, argv); }
