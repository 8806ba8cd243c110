#pragma once

#include "io/FileRefusal.h"

#include "io/Location.h"
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FileLayer;
class SaveBatch;

// Where a command's output goes: standard output, a pipe or a device, a file through the safe
// save, a PC64 file (its header, then the output), or a file in a disk image or an archive. Nothing
// of a file changes until finish() commits it; a stream takes each write as it comes.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // False once the output failed; the reason comes from finish().
    virtual bool write(QByteArrayView bytes) = 0;
    // Commits the output, or drops it and says why.
    virtual std::optional<FileRefusal> finish() = 0;
    // Whether what was written can still be dropped whole, leaving an old file as it was.
    virtual bool canDrop() const { return false; }
    // Drops what was written; gives the output's own failure, if it had one.
    virtual std::optional<FileRefusal> drop() { return std::nullopt; }

    // "-" or an empty path is standard output. A path that names a pipe or a character device
    // is written straight to: there is no old content to keep. With a batch, a plain file's
    // finish() makes it whole beside its target and the batch commits it with the others.
    static std::unique_ptr<OutputSink> to(FileLayer& files, const QString& path,
                                          SaveBatch* batch = nullptr);
    // What a container written into says once of itself (Container::notice()), given with the
    // container's path once the file is in it.
    using Noticed = std::function<void(const QString& image, const QString& notice)>;
    // The same for a path whose place is made already; `mayBeStream` false when the caller
    // found the path to name a regular file or nothing, which is then not looked at again.
    static std::unique_ptr<OutputSink> to(FileLayer& files, const QString& path,
                                          const Location& where, SaveBatch* batch = nullptr,
                                          bool mayBeStream = true, Noticed noticed = nullptr);
    // Takes every write and keeps nothing.
    static std::unique_ptr<OutputSink> discarding();
};
