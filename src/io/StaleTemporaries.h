#pragma once

#include <QByteArray>

// The temporary files the safe save names beside a target carry the writer's process number:
// `.textconvert-PID-XXXXXX`. One left by a writer that was killed before it renamed it is
// removed by the next writer into that folder, once the process that made it is gone.

// `.textconvert-PID-`, for this process.
QByteArray temporaryNamePrefix();
// Removes from the folder (empty for the current one; a trailing slash is fine) every temporary
// of this program whose process no longer runs; each folder is looked at once per process.
void removeStaleTemporaries(const QByteArray& folder);
