#pragma once

#include "commandline/CommandOptions.h"
#include "io/RawFiles.h"

class FileLayer;

// Runs a request on the files; gives the exit status: 0 when every file was done, 1 when any
// failed (each failure said on standard error, the others still done). A command that would
// write to a standard output, or read a standard input, that was closed when the program
// started refuses before it does anything.
int runCommand(const CommandRequest& request, FileLayer& files, const ClosedStreams& closed = {});

// Reports a failure on standard error as "textconvert: PATH: reason".
void reportFailure(const QString& path, const QString& reason);
// Reports a line on standard error as "textconvert: text". Control characters, such as a
// newline in a file's name, are written as escapes (\n, \x1b), so that each report stays one
// line.
void reportLine(const QString& text);
