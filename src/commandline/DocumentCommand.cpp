// --document: each FILE (a file, a CVT file, an entry in a disk image) read as a word
// processor's document and written in one of the forms of DocumentForms.cpp, joined into -o OUT
// or standard output, or one file each in -d DIR. What could not be shown or was dropped is a
// warning.
#include "commandline/CommandDoor.h"
#include "commandline/CommandKinds.h"
#include "commandline/CommandOptions.h"
#include "commandline/DocumentForms.h"
#include "commandline/DocumentPages.h"
#include "document/DocumentKind.h"
#include "document/DocumentReading.h"
#include "io/DocumentFiles.h"
#include "io/SaveBatch.h"

#include <QFileInfo>

#include <utility>

namespace {

const QString kNotWritten = QStringLiteral("Not written, because an input failed");

// The most of an old page kept to be put back should another page not land: far more than a
// page drawn at the largest scale.
constexpr qint64 kLargestOldPage = qint64(256) << 20;

GermanLetters germanAsked(const QString& german) {
    if (german == QLatin1String("yes"))
        return GermanLetters::Yes;
    if (german == QLatin1String("no"))
        return GermanLetters::No;
    return GermanLetters::Automatic;
}

// The output's name without its suffix, for the pictures beside it: "notes" for notes.md.
QString stemOf(const QString& output) {
    const QString name = QFileInfo(output).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

class DocumentRun {
public:
    explicit DocumentRun(CommandDoor& door)
        : m_door(door), m_request(door.request()),
          m_form(documentFormNamed(m_request.documentFormat)) {}

    // All documents into one output, after their pictures, which land before it.
    void joined() {
        const QString& output = m_request.output;
        const bool toStream = CommandDoor::isStandardOutput(output);
        if (m_form.oneDocument && m_door.inputs().size() > 1)
            return m_door.fail({toStream ? QStringLiteral("standard output") : output,
                                QStringLiteral("A %1 file holds one document: give one FILE, or -d")
                                    .arg(m_form.name.toUpper())});
        if (m_form.pageFiles && toStream)
            return m_door.fail({QStringLiteral("standard output"),
                                QStringLiteral("%1 pages are files of their own: give -o or -d")
                                    .arg(m_form.name.toUpper())});
        if (!m_door.failIf(m_door.mayWrite(output)))
            return;
        SaveBatch batch;
        const bool withPictures = (m_form.picturesBeside || m_form.pageFiles) && !toStream;
        if (withPictures)
            batch.beginGroup();
        const auto sink = sinkFor(output, withPictures ? &batch : nullptr);
        bool whole = true;
        for (const QString& input : m_door.inputs())
            whole = writeOne(input, *sink, output, batch) && whole;
        if (whole && m_form.pageFiles)
            whole = landPages();
        // Page files have no output of their own to drop: the group dropped keeps the old ones.
        if (!whole && (sink->canDrop() || m_form.pageFiles)) {
            batch.dropGroup();
            if (auto failed = sink->drop())
                return m_door.fail(*failed);
            // What is not written is the output, or the pages from the first; and why: an input
            // failed, or a page or picture written with it could not be, which was said.
            const QString unwritten = m_form.pageFiles ? pageFileName(output, 1) : output;
            if (m_unwritable.isEmpty())
                return m_door.fail({unwritten, kNotWritten});
            if (m_unwritable != unwritten)
                m_door.fail(
                    {unwritten, QStringLiteral("Not written, because %1 could not be written")
                                    .arg(m_unwritable)});
            return;
        }
        if (!m_door.failIf(sink->finish()))
            return batch.dropGroup();
        batch.endGroup();
        commit(batch);
    }

    // Each document into a file of its own in the folder, after its pictures; every file is
    // whole beside its target first, and one sync makes them last.
    void eachToFolder() {
        SaveBatch batch;
        for (qsizetype i = 0; i < m_request.files.size(); ++i) {
            const QString& input = m_request.files[i];
            const QString output = m_door.outputInFolder(input, m_form.suffix);
            if (!m_door.failIf(m_door.mayWrite(output)) ||
                !m_door.failIf(m_door.freeToLand(i, output)))
                continue;
            m_pictureNumber = 0;
            m_pageNumber = 0;
            m_pagePaths.clear();
            m_pageBytes.clear();
            batch.beginGroup();
            const auto sink = sinkFor(output, &batch);
            if (writeOne(input, *sink, output, batch) && (!m_form.pageFiles || landPages()) &&
                m_door.failIf(sink->finish())) {
                batch.endGroup();
                m_door.landed(i, output);
            } else {
                batch.dropGroup();
            }
        }
        commit(batch);
    }

private:
    // The document's name without the type or suffix it is listed with, for a title.
    QString titleOf(const QString& input) {
        const Location& where = m_door.placeOf(input);
        return stemOf(where.inDiskImage() ? where.name() : input);
    }

    // Page files are numbered from the output's name, which is itself not written.
    std::unique_ptr<OutputSink> sinkFor(const QString& output, SaveBatch* batch) {
        if (m_form.pageFiles)
            return OutputSink::discarding();
        return m_door.outputTo(output, batch);
    }

    // The pages drawn into the sink (one PDF) or, each a file of its own, kept for landPages();
    // false when they could not be drawn or a page may not be written, which is said.
    bool drawPages(const QString& input, const Document& document, OutputSink& sink,
                   const QString& output) {
        const Location& where = m_door.placeOf(input);
        DocumentPages pages =
            documentPages(m_door.files(), where, document, m_request, titleOf(input));
        for (const QString& warning : pages.warnings)
            m_door.warn(input, warning);
        if (!pages.failure.isEmpty() || pages.files.empty()) {
            m_door.fail({CommandDoor::shownPath(input),
                         QStringLiteral("Its pages could not be drawn: ") + pages.failure});
            return false;
        }
        if (!m_form.pageFiles) {
            sink.write(pages.files.front());
            return true;
        }
        // The pages land together once the output's every page is drawn (landPages()).
        for (QByteArray& png : pages.files) {
            const QString path = pageFileName(output, ++m_pageNumber);
            if (!m_door.failIf(m_door.mayWrite(path))) {
                m_unwritable = path;
                return false;
            }
            m_pagePaths << path;
            m_pageBytes << std::move(png);
        }
        return true;
    }

    // The pages drawn for one output, written as one whole: every page new, or every old one
    // as it was; false when they could not be, which is said.
    bool landPages() {
        const QStringList paths = std::exchange(m_pagePaths, {});
        const QList<QByteArray> bytes = std::exchange(m_pageBytes, {});
        if (auto written = writeFilesTogether(m_door.files(), paths, bytes, kLargestOldPage);
            !written) {
            m_door.fail(written.error());
            // A folder's sync that failed once every page landed leaves them new, as said.
            if (!paths.contains(written.error().path))
                return true;
            m_unwritable = written.error().path;
            return false;
        }
        return true;
    }

    // A file of its own (a picture) that lands with the others of the batch's group;
    // false when it may not be written or could not be, which is said.
    bool writeThroughBatch(const QString& path, const QByteArray& bytes, SaveBatch& batch) {
        if (m_door.failIf(m_door.mayWrite(path))) {
            const auto file = m_door.outputTo(path, &batch);
            file->write(bytes);
            if (m_door.failIf(file->finish()))
                return true;
        }
        m_unwritable = path;
        return false;
    }

    void commit(SaveBatch& batch) {
        for (const FileRefusal& refusal : batch.commitAll())
            m_door.fail(refusal);
    }

    // One document into the sink, its pictures into the batch ahead of it; false when it could
    // not be read or a picture not written, which is said.
    bool writeOne(const QString& input, OutputSink& sink, const QString& output, SaveBatch& batch) {
        auto source = m_door.document(input);
        if (!m_door.failIf(source))
            return false;
        // The kind the user named with --as, or the one the bytes are.
        auto reading = readDocumentAs(documentKindAsked(m_request.documentAs, source->detected),
                                      source->input(), germanAsked(m_request.german));
        if (!reading) {
            m_door.fail({CommandDoor::shownPath(input), reading.error()});
            return false;
        }
        const Document& document = reading->document;
        if (!reading->assumption.isEmpty())
            m_door.warn(input, reading->assumption);
        for (const QString& dropped : document.dropped)
            m_door.warn(input, dropped);

        if (m_form.drawn)
            return drawPages(input, document, sink, output);
        const QString stem = stemOf(output);
        const int first = m_pictureNumber;
        const auto pictureName = [stem, first](int n) {
            return QStringLiteral("%1-%2.png").arg(stem).arg(first + n + 1);
        };
        const Location& where = m_door.placeOf(input);
        QStringList warnings;
        const RenderedDocument rendered = m_form.render(
            {document, m_door.files(), where, m_request, titleOf(input), pictureName, warnings});
        for (const QString& warning : warnings)
            m_door.warn(input, warning);
        std::vector<std::pair<QString, const Picture*>> pictures;
        if (m_form.picturesBeside) {
            if (!rendered.pictures.empty() && CommandDoor::isStandardOutput(output)) {
                m_door.warn(input, QStringLiteral("%1 not written: the output is standard output")
                                       .arg(countedPictures(int(rendered.pictures.size()))));
            } else {
                for (int n : rendered.pictures)
                    if (n >= 0 && n < int(document.pictures.size()))
                        pictures.push_back({joinPath(QFileInfo(output).path(), pictureName(n)),
                                            &document.pictures[size_t(n)]});
            }
            m_pictureNumber += int(document.pictures.size());
        }
        if (!rendered.notShown.isEmpty())
            m_door.warn(input, QStringLiteral("not shown: ") +
                                   rendered.notShown.join(QLatin1String(", ")));
        for (const auto& [path, picture] : pictures) {
            const QByteArray png = documentPicturePng(*picture);
            if (png.isEmpty()) {
                m_door.fail({path, QStringLiteral("The picture could not be made")});
                return false;
            }
            if (!writeThroughBatch(path, png, batch))
                return false;
        }
        // A failed output says why when it finishes.
        sink.write(rendered.bytes);
        return true;
    }

    CommandDoor& m_door;
    const CommandRequest& m_request;
    const DocumentForm& m_form;
    int m_pictureNumber = 0;
    int m_pageNumber = 0;          // the pages written so far under one output's name
    QStringList m_pagePaths;       // the pages drawn for the output, to land together
    QList<QByteArray> m_pageBytes; // and their PNG files
    QString m_unwritable; // the page or picture that could not be written, once one could not
};

void run(CommandDoor& door) {
    DocumentRun documents(door);
    if (door.request().directory.isEmpty())
        documents.joined();
    else
        documents.eachToFolder();
}

} // namespace

const CommandKind commandKinds::document{
    .synopsis = QStringLiteral(" [-o OUT | -d DIR] [FILE ...]"),
    .run = run,
};
