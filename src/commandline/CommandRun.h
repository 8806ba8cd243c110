#pragma once

#include "commandline/CommandOptions.h"

class FileLayer;

// Runs a request on the files; gives the exit status: 0 when every file was done, 1 when any
// failed (each failure said on standard error, the others still done).
int runCommand(const CommandRequest& request, FileLayer& files);

// Reports a failure on standard error as "textconvert: PATH: reason".
void reportFailure(const QString& path, const QString& reason);
