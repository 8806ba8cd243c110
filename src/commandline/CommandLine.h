#pragma once

// The program run as a command: parses the arguments, runs the command with no display and
// gives the exit status (2 for a usage error).
int runCommandLine(int argc, char* argv[]);
