// propstamp's whole program as a function, so that a benchmark can run it
// in a forked child with an argument list no command line could carry.
// argv as main receives it; returns the exit status.  Not reentrant: it
// installs signal handlers and uses the netCDF library's global options.
#ifndef CURVETOOLS_TOOLS_PROPSTAMP_PROPSTAMP_MAIN_H
#define CURVETOOLS_TOOLS_PROPSTAMP_PROPSTAMP_MAIN_H

int PropstampMain(int argc, char *argv[]);

#endif
