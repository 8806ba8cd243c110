#pragma once

#include "io/RawFiles.h"

#include <QStringList>

#include <optional>

// The program run as a command: parses the arguments, runs the command with no display and
// gives the exit status (2 for a usage error). `closed` says which standard streams were closed
// when the program started.
int runCommandLine(int argc, char* argv[], const ClosedStreams& closed = {});

// What the words beyond Qt's own options ask of the program: the window, with the files it is to
// open (none for no words), when no word before "--" is an option; otherwise nothing, and the
// words are a command. "--" itself is no file; every word after it is one, even "-x" or "--".
std::optional<QStringList> windowFilesOf(const QStringList& arguments);
// How many of the words in argv Qt's application class may read as its own options: those
// before "--", so that a file after it named like one of them (-style) stays a file.
int qtArgumentCount(int argc, char* argv[]);
