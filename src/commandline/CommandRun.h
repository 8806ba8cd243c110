#pragma once

#include "commandline/CommandOptions.h"
#include "io/FileRefusal.h"
#include "io/RawFiles.h"

class FileLayer;

// Runs a request on the files; gives the exit status: 0 when every file was done, 1 when any
// failed (each failure said on standard error, the others still done). A command that would
// write to a standard output, or read a standard input, that was closed when the program
// started refuses before it does anything.
int runCommand(const CommandRequest& request, FileLayer& files, const ClosedStreams& closed = {});

// Reports a failure on standard error as "textconvert: PATH: reason".
void reportFailure(const QString& path, const QString& reason);
// Reports a refusal as reportFailure does, its path as the user typed it. The file layer composes
// places with `/`; a place that is one of the request's paths, lies below one (a file in a typed
// folder) or is the image or archive one names keeps the typed spelling (`\` on Windows).
void reportRefusal(const FileRefusal& refusal, const CommandRequest& request);
// Reports a line on standard error as "textconvert: text". Control characters, such as a
// newline in a file's name, are written as escapes (\n, \x1b), so that each report stays one
// line.
void reportLine(const QString& text);
