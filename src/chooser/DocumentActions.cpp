/*
 * Carries a document from a Location into a pane or to the host's page view, and a pane's bytes
 * back to a Location. The steps that read, convert or write are lambdas given to
 * runUnderHourglass, which turns the FileRefusal they return into an error box; results leave a
 * lambda through variables captured by reference. Word-processor documents go through
 * readForImport, which reads the source, settles the format and converts it, before its two
 * callers pass the document on. No state is kept here between calls.
 */
#include "chooser/DocumentActions.h"

#include "chooser/ChooserHost.h"
#include "chooser/CutPanes.h"
#include "chooser/StatusBox.h"
#include "convert/NumberText.h"
#include "document/Document.h"
#include "document/DocumentFormats.h"
#include "io/DocumentFiles.h"
#include "io/DocumentImport.h"
#include "io/DocumentService.h"
#include "io/FileLayer.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <optional>

namespace {
// Runs one step under the hourglass; a refusal it gives is told once the pointer is back.
// Whether there was none.
template <typename Step> bool runUnderHourglass(QWidget* window, Step step) {
    std::optional<FileRefusal> refused;
    {
        // The inner block ends the wait cursor's life before the error box opens; `refused` is
        // declared outside it to outlast it.
        WaitCursor wait;
        refused = step();
    }
    if (refused)
        showErrorMessage(window, refused->text());
    return !refused;
}
} // namespace

QString documentStatusLine(const Location& where, bool showChannel, const FileLayer& files) {
    QString line = where.shown();
    // With two handles open the number shown is 3. The count is taken at the moment of the call,
    // so opening or closing a file beforehand changes it.
    if (showChannel)
        line += QLatin1Char(' ') + NumberText(files.openHandles() + 1);
    return line;
}

std::optional<PaneRead> openIntoPane(QWidget* window, const DocumentService& documents,
                                     ChooserHost& host, StatusBox& status, PaneSide side,
                                     const Location& where) {
    PaneRead taken;
    const bool read = runUnderHourglass(window, [&]() -> std::optional<FileRefusal> {
        // The place goes on the status line before the result is checked, so a refused file is
        // named there too, but without a channel.
        const auto read = documents.open(side, where);
        // The PETSCII pane's status line names the channel the file was read on.
        status.setStatusText(
            documentStatusLine(where, read && side == PaneSide::Right, documents.files()));
        if (!read)
            return read.error();
        // Reached only after a good read, so a refusal leaves the pane's old bytes in place.
        host.replacePaneBytes(side, read->bytes);
        taken = {read->bytes.size(), read->fileLength};
        return std::nullopt;
    });
    if (!read)
        return std::nullopt;
    // The rest of a longer file is not in the pane: said under the place, and in a box once the
    // pointer is back.
    if (taken.fileLength > taken.readLength) {
        // A read of 32,767 bytes from a file of 108,000 gets here; equal lengths mean the whole
        // file was read. The notice is appended, so it relies on the step above having set the
        // status text already.
        const QString notice = cutReadNotice(where, taken.readLength, taken.fileLength);
        status.appendStatusText(QLatin1Char('\n') + notice);
        showMessage(window, notice);
    }
    return taken;
}

std::optional<PaneRead> importIntoPane(QWidget* window, const DocumentService& documents,
                                       ChooserHost& host, StatusBox& status,
                                       const Location& where) {
    PaneRead taken;
    const bool read = runUnderHourglass(window, [&]() -> std::optional<FileRefusal> {
        const auto imported = documents.importWordWriter(where);
        status.setStatusText(documentStatusLine(where, imported.ok(), documents.files()));
        if (!imported)
            return imported.error();
        if (imported->truncated)
            showMessage(window, QStringLiteral("Only first 32K will be processed!"));
        host.replacePaneBytes(PaneSide::Right, imported->bytes);
        // The read length is worked out from the file, not from the size of the imported bytes: a
        // file of exactly kReadBufferSize bytes counts as whole, and a longer one as cut at that
        // size.
        taken = {std::min<qint64>(imported->fileLength, kReadBufferSize), imported->fileLength};
        return std::nullopt;
    });
    if (!read)
        return std::nullopt;
    return taken;
}

namespace {

// A word-processor document read as the format of the chooser's option says (none: as what its
// bytes are), the question of
// a disagreement asked; nothing when it was refused, which was said.
std::optional<ImportedDocument> readForImport(QWidget* window, const DocumentService& documents,
                                              StatusBox& status, const Location& where,
                                              const DocumentFormat* format, GermanLetters german,
                                              ImportFor use) {
    std::optional<DocumentSource> source;
    // The outcome is not looked at here: `source` stays empty after a refusal, and that is what is
    // tested below. Reading and converting are two separate steps so that the question between
    // them is asked with the normal pointer.
    runUnderHourglass(window, [&]() -> std::optional<FileRefusal> {
        auto read = readDocumentSource(documents.files(), where);
        status.setStatusText(where.shown());
        if (!read)
            return read.error();
        source = std::move(*read);
        return std::nullopt;
    });
    if (!source)
        return std::nullopt;
    // True means the detected kind decides, false that the caller's format does. Without a format
    // there is nothing else to go by.
    bool asDetected = !format;
    if (!format && source->detected.isNone()) {
        showErrorMessage(
            window, FileRefusal{where.shown(), QStringLiteral("Its bytes are no kind of document "
                                                              "this program knows: choose the word "
                                                              "processor it was written with")}
                        .text());
        return std::nullopt;
    }
    // When format and bytes agree, no question is asked and `asDetected` stays false. When they
    // differ, Yes reads the file as the detected kind and No keeps to the chosen format.
    if (format)
        if (const DocumentKind other = disagreementOf(*format, source->detected); !other.isNone())
            asDetected = askYesNo(window, disagreementQuestion(*format, other));
    std::optional<ImportedDocument> imported;
    runUnderHourglass(window, [&]() -> std::optional<FileRefusal> {
        // importDocument takes a format by reference, so a missing one is filled with "geowrite";
        // `asDetected` is true in that case. The name must stay known to documentFormats, as the
        // result is dereferenced.
        auto read = importDocument(*source, format ? *format : *documentFormats::named(u"geowrite"),
                                   asDetected, german, use);
        if (!read)
            return FileRefusal{where.shown(), read.error()};
        status.setStatusText(where.shown() + QLatin1Char('\n') + read->facts);
        imported = std::move(*read);
        return std::nullopt;
    });
    // Empty when the conversion was refused; the status line then still shows the place alone.
    return imported;
}

} // namespace

bool importDocumentIntoPane(QWidget* window, const DocumentService& documents, ChooserHost& host,
                            StatusBox& status, const Location& where, const DocumentFormat& format,
                            GermanLetters german) {
    std::optional<ImportedDocument> imported =
        readForImport(window, documents, status, where, &format, german, ImportFor::Pane);
    if (!imported)
        return false;
    {
        // The hourglass of the read has ended by now, so filling the pane gets one of its own.
        WaitCursor wait;
        host.replacePaneBytes(PaneSide::Left, imported->paneBytes);
    }
    // Only the document is moved from; the facts beside it stay intact for the same call.
    host.documentRead(where, std::move(*imported->document), imported->facts);
    return true;
}

bool showDocument(QWidget* window, const DocumentService& documents, ChooserHost& host,
                  StatusBox& status, const Location& where, const DocumentFormat* format,
                  GermanLetters german) {
    // `format` may be null here, unlike in the import into the pane, which takes a reference.
    std::optional<ImportedDocument> read =
        readForImport(window, documents, status, where, format, german, ImportFor::Pages);
    if (!read)
        return false;
    host.documentRead(where, std::move(*read->document), read->facts);
    return true;
}

bool savePane(QWidget* window, const DocumentService& documents, const ChooserHost& host,
              PaneSide side, const Location& where) {
    // The pane's bytes are fetched inside the step, and the status line is left as it was.
    return runUnderHourglass(window, [&]() -> std::optional<FileRefusal> {
        const auto saved = documents.save(where, host.paneBytes(side));
        if (!saved)
            return saved.error();
        return std::nullopt;
    });
}
