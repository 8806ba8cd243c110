#pragma once

#include <QString>

class CommandDoor;
struct CommandRequest;

// What a command writes, which also says what it reads and where its output may go, and the
// steps that do it: one row a kind, each row in the file of its steps. Every kind reads and
// writes through the one door (CommandDoor), so a new kind is its file and its line below.
struct CommandKind {
    // What the help's synopsis shows after a command's options: " [-o OUT | -d DIR] [FILE ...]".
    QString synopsis;
    // Whether its FILE is a disk image it lists rather than a stream it reads: a standard input
    // it does not read may be closed.
    bool listsImage = false;
    // What is wrong with a request for a command of the kind beyond its options (the files and
    // outputs it takes), said with the command's option `name`; empty when nothing is.
    QString (*usageFault)(const QString& name, const CommandRequest& request) = nullptr;
    // Does the request through the door, which says each failure and keeps the run's status.
    void (*run)(CommandDoor& door) = nullptr;
};

namespace commandKinds {
extern const CommandKind stream;       // a rule over bytes: FILEs or standard input, to -o, -d or
                                       // standard output (StreamCommand.cpp)
extern const CommandKind screen;       // one FILE printed on the Commodore screen
extern const CommandKind listing;      // the files in one disk image, to standard output
extern const CommandKind document;     // word-processor documents as text, Markdown or HTML
extern const CommandKind makeDocument; // UTF-8 text as a word-processor document
} // namespace commandKinds
