#pragma once

#include "files/FileRefusal.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

class FileLayer;

// Where a command's output goes: standard output, a file through the safe save, or a file in a
// disk image. Nothing of a file changes until finish() commits it.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // False once the output failed; the reason comes from finish().
    virtual bool write(QByteArrayView bytes) = 0;
    // Commits the output, or drops it and says why.
    virtual std::optional<FileRefusal> finish() = 0;

    // "-" or an empty path is standard output.
    static std::unique_ptr<OutputSink> to(FileLayer& files, const QString& path);
};
