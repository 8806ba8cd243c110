/*
 * Hands a request to the kind of its command through one door object, and composes the lines that
 * go to standard error. Reports funnel down: a refusal gets its path respelled, becomes "path:
 * reason", and leaves as one escaped line. The door holds the exit status, which is read whether
 * or not it opened.
 */
#include "commandline/CommandRun.h"

#include "commandline/CommandDoor.h"
#include "commandline/CommandKinds.h"
#include "commandline/Commands.h"
#include "commandline/MessageBytes.h"
#include "io/RawFiles.h"

#include <QDir>

#include <unistd.h>

void reportLine(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == '\n')
            shown += QLatin1String("\\n");
        else if (code == '\r')
            shown += QLatin1String("\\r");
        else if (code == '\t')
            shown += QLatin1String("\\t");
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0))
            shown += QStringLiteral("\\x%1").arg(unsigned(code), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    // Nothing is left to tell a failure to.
    static_cast<void>(writeAllTo(STDERR_FILENO, "textconvert: " + messageBytes(shown) + '\n'));
}

void reportFailure(const QString& path, const QString& reason) {
    reportLine(path + QLatin1String(": ") + reason);
}

void reportRefusal(const FileRefusal& refusal, const CommandRequest& request) {
    const QString& path = refusal.path;
    QStringList typed = request.files;
    typed << request.output << request.png << request.directory;
    for (const QString& argument : typed) {
        const QString composed = QDir::fromNativeSeparators(argument);
        // Options not given are empty, and an empty one would match each path that starts with
        // `/`.
        if (argument.isEmpty())
            continue;
        // Turning separators keeps the length, so `D:\in` composed as `D:/in` turns `D:/in/a` into
        // `D:\in/a`. The added `/` keeps `in` from matching `input`.
        if (path == composed || path.startsWith(composed + QLatin1Char('/')))
            return reportFailure(argument + path.mid(composed.size()), refusal.reason);
        // The reverse case: the refused place is a leading part of what was typed.
        if (composed.startsWith(path + QLatin1Char('/')))
            return reportFailure(argument.left(path.size()), refusal.reason);
    }
    reportFailure(path, refusal.reason);
}

int runCommand(const CommandRequest& request, FileLayer& files, const ClosedStreams& closed) {
    // Every command's inputs and outputs go through the one door; its kind does the rest.
    CommandDoor door(request, files);
    if (door.opens(closed))
        request.command->kind->run(door);
    return door.status();
}
