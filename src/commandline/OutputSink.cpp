/*
 * Turns a path and its place into one of several sinks that share the same sequence: writes, then
 * one finish() or drop(). A write that fails is remembered by its sink and explained only at the
 * end, so a caller may ignore the result of write() but not that of finish(). Streams pass bytes
 * on at once, while plain files and files in images take effect no earlier than finish(). A save
 * batch matters to plain files alone.
 */
#include "commandline/OutputSink.h"

#include "disk/ContainerFormats.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/NativeFiles.h"
#include "io/RawFiles.h"
#include "io/SafeSave.h"
#include "io/SaveBatch.h"
#include "io/SystemError.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

// Standard output, or a pipe or a device opened by its path: each write goes straight out.
class Stream : public OutputSink {
public:
    Stream() : m_fd(STDOUT_FILENO), m_shown(QStringLiteral("standard output")) {}
    explicit Stream(const QString& path) : m_shown(path), m_owned(true) {
        // A pipe waits here for its reader, as any writer into it does.
        m_fd = native::openFile(native::encodeName(path), native::Open::Write);
        // A failed open does not stop construction: the reason is kept, write() then answers
        // false, and finish() reports it. errno is read first, before another call can change it.
        if (m_fd < 0) {
            m_reason = systemErrorText(errno);
            m_failed = true;
        }
    }
    // Closes only a descriptor this sink opened and finish() has not closed, such as after a
    // failed write; standard output stays open for the rest of the program.
    ~Stream() override {
        if (m_owned && m_fd >= 0)
            native::closeFile(m_fd);
    }
    bool write(QByteArrayView bytes) override {
        if (m_failed)
            return false;
        if (auto written = writeAllTo(m_fd, bytes); !written) {
            m_reason = written.error();
            m_failed = true;
        }
        return !m_failed;
    }
    std::optional<FileRefusal> finish() override {
        if (!m_failed && m_owned) {
            const int fd = m_fd;
            // Forgotten before the close, so that the destructor cannot close the same number
            // again, even when this close fails.
            m_fd = -1;
            if (native::closeFile(fd) != 0) {
                m_reason = systemErrorText(errno);
                m_failed = true;
            }
        }
        if (m_failed)
            return FileRefusal{m_shown, m_reason};
        return std::nullopt;
    }

private:
    int m_fd = -1;
    QString m_shown;
    bool m_owned = false;
    bool m_failed = false;
    QString m_reason;
};

class Discard : public OutputSink {
public:
    bool write(QByteArrayView) override { return true; }
    std::optional<FileRefusal> finish() override { return std::nullopt; }
};

// An output refused before anything was written: it takes nothing and gives the reason.
class Refused : public OutputSink {
public:
    explicit Refused(FileRefusal refusal) : m_refusal(std::move(refusal)) {}
    bool write(QByteArrayView) override { return false; }
    std::optional<FileRefusal> finish() override { return m_refusal; }
    bool canDrop() const override { return true; }
    std::optional<FileRefusal> drop() override { return m_refusal; }

private:
    FileRefusal m_refusal;
};

// A plain file, written as it comes through a handle of the file layer's safe save.
class SafeFile : public OutputSink {
public:
    // Leaves either an open output or a refusal, never both. write() relies on this when it
    // dereferences m_output, so no write may follow finish() or drop(), which empty it.
    SafeFile(FileLayer& files, const QString& path, SaveBatch* batch)
        : m_path(path), m_batch(batch) {
        auto opened = files.openForOutput(path);
        if (opened)
            m_output.emplace(std::move(*opened));
        else
            m_refusal = FileRefusal{m_path, opened.error()};
    }
    bool write(QByteArrayView bytes) override {
        if (m_refusal)
            return false;
        if (auto written = m_output->write(bytes); !written)
            fail(written.error());
        return !m_refusal;
    }
    std::optional<FileRefusal> finish() override {
        if (m_refusal) {
            m_output.reset();
            return m_refusal;
        }
        if (m_batch && m_batch->inGroup() && m_output->save().writesInPlace()) {
            // Written in place, it would land at once, ahead of the files it goes with: it waits
            // for its turn in the group.
            auto held = std::make_shared<FileLayer::Output>(std::move(*m_output));
            // The shared pointer lets the stored callable own the output after this sink is gone.
            // A failure of this commit goes to the batch, so finish() reports none here.
            m_batch->addInTurn(m_path, [held] { return held->commit(); });
        } else if (auto committed =
                       m_batch ? m_output->commitInto(*m_batch, m_path) : m_output->commit();
                   !committed) {
            m_refusal = FileRefusal{m_path, committed.error()};
        }
        // Moving from an optional's value leaves the optional engaged, so it is emptied
        // explicitly.
        m_output.reset();
        return m_refusal;
    }
    bool canDrop() const override { return true; }
    // Letting go of the uncommitted output is what abandons it; an earlier failure is still handed
    // back.
    std::optional<FileRefusal> drop() override {
        m_output.reset();
        return m_refusal;
    }

private:
    // Setting the refusal also stops later writes, so the first reason is the one reported.
    void fail(const QString& reason) {
        m_refusal = FileRefusal{m_path, reason};
        m_output.reset();
    }
    QString m_path;
    SaveBatch* m_batch = nullptr;
    std::optional<FileLayer::Output> m_output;
    std::optional<FileRefusal> m_refusal;
};

// A file in a disk image: held until the end, then written into the image, which is replaced
// whole through the safe save. No file in an image can be larger than the image.
class ImageFile : public OutputSink {
public:
    ImageFile(FileLayer& files, const QString& path, const Location& where, Noticed noticed)
        : m_files(files), m_path(path), m_where(where), m_noticed(std::move(noticed)) {}
    bool write(QByteArrayView bytes) override {
        if (m_tooLarge)
            return false;
        // Checked before appending, so the buffer never passes the limit: with 10 bytes of room
        // left, a block of 10 is taken and one of 11 is refused. From then on the flag, not the
        // emptied buffer, tells the outcome.
        if (m_bytes.size() + bytes.size() > kLargestDiskImageBytes) {
            m_tooLarge = true;
            m_bytes.clear();
            return false;
        }
        m_bytes.append(bytes);
        return true;
    }
    std::optional<FileRefusal> finish() override {
        if (m_tooLarge)
            return FileRefusal{m_path, QStringLiteral("It is larger than a disk image holds")};
        QString notice;
        if (auto written = writeFileExactly(m_files, m_where, m_bytes, &notice); !written)
            return written.error();
        // Reached only after the image was written, so a failed write gives its refusal and no
        // notice.
        if (m_noticed && !notice.isEmpty())
            m_noticed(m_where.path(), notice);
        return std::nullopt;
    }
    bool canDrop() const override { return true; }
    // The image has not been touched before finish(), so dropping only frees the buffer.
    std::optional<FileRefusal> drop() override {
        m_bytes = QByteArray();
        if (m_tooLarge)
            return FileRefusal{m_path, QStringLiteral("It is larger than a disk image holds")};
        return std::nullopt;
    }

private:
    FileLayer& m_files;
    QString m_path;
    Location m_where;
    Noticed m_noticed;
    QByteArray m_bytes;
    bool m_tooLarge = false;
};

} // namespace

std::unique_ptr<OutputSink> OutputSink::to(FileLayer& files, const QString& path,
                                           SaveBatch* batch) {
    if (path.isEmpty() || path == QLatin1String("-"))
        return std::make_unique<Stream>();
    return to(files, path, Location::ofPath(path, files), batch);
}

std::unique_ptr<OutputSink> OutputSink::to(FileLayer& files, const QString& path,
                                           const Location& where, SaveBatch* batch,
                                           bool mayBeStream, Noticed noticed) {
    if (where.kind() == Location::Kind::Standard)
        return std::make_unique<Stream>();
    // Decided ahead of the PC64 test, so no header is added here. The batch is not passed on: the
    // image is written during the sink's own finish().
    if (where.inDiskImage())
        return std::make_unique<ImageFile>(files, path, where, std::move(noticed));
    // A PC64 file is its header, then the output as it comes.
    std::optional<QByteArray> header;
    if (where.isPc64File()) {
        // Made before the output is opened, so a refused header leaves the target untouched.
        auto made = documentHeaderFor(files, where);
        if (!made)
            return std::make_unique<Refused>(made.error());
        header = std::move(*made);
    }
    std::unique_ptr<OutputSink> sink;
    if (mayBeStream && isStreamNode(path))
        sink = std::make_unique<Stream>(path);
    else
        sink = std::make_unique<SafeFile>(files, path, batch);
    // The result can be ignored: a sink that fails here refuses the writes after it and gives the
    // reason in finish().
    if (header)
        sink->write(*header);
    return sink;
}

std::unique_ptr<OutputSink> OutputSink::discarding() {
    return std::make_unique<Discard>();
}
