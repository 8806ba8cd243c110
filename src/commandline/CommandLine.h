#pragma once

#include "io/RawFiles.h"

// The program run as a command: parses the arguments, runs the command with no display and
// gives the exit status (2 for a usage error). `closed` says which standard streams were closed
// when the program started.
int runCommandLine(int argc, char* argv[], const ClosedStreams& closed = {});
