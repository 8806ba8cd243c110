#pragma once

#include <QString>

struct CommandRequest;
class FileLayer;

// The document commands of the command line. Each reports its failures and warnings on
// standard error as every command does, and gives the exit status: 0 when every FILE was done,
// 1 when any failed.

// --document: each FILE (a file, a CVT file, an entry in a disk image) read as a word
// processor's document and written as UTF-8 text, Markdown (its pictures as PNG files beside
// the output) or one HTML page; joined into -o OUT or standard output, or one file each in -d
// DIR. What could not be shown or was dropped is a warning.
int runDocuments(const CommandRequest& request, FileLayer& files);

// --make-document: the FILEs' UTF-8 text, joined, as one geoWrite document (a CVT file, or the
// GEOS file itself when OUT is in a disk image) or a SpeedScript PRG.
int makeDocument(const CommandRequest& request, FileLayer& files);
