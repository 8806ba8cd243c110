#include "commandline/DocumentCommands.h"

#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "commandline/DocumentPages.h"
#include "commandline/OutputSink.h"
#include "convert/C64Colors.h"
#include "convert/PalettePng.h"
#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "document/MadeDocument.h"
#include "io/DocumentFiles.h"
#include "io/DocumentImport.h"
#include "io/FileLayer.h"
#include "io/GeosPlaces.h"
#include "io/RawFiles.h"
#include "io/SaveBatch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <vector>

namespace {

const QString kStandardInput = QStringLiteral("standard input");

QString shownPath(const QString& path) {
    return path == QLatin1String("-") ? kStandardInput : path;
}

bool isStandardOutput(const QString& output) {
    return output.isEmpty() || output == QLatin1String("-");
}

// The shift by 20 turns the limit from bytes into MiB: 1048576 bytes would show as 1.
FileRefusal tooLarge(const QString& path) {
    return {shownPath(path),
            QStringLiteral("It is larger than the %1 MiB this program reads of a document")
                .arg(kLargestArchiveBytes >> 20)};
}

// A FILE's bytes whole: a file or standard input as they come, an entry in an image (a GEOS
// file as its CVT) or the file a PC64 file holds as the document layer reads it.
Expected<QByteArray, FileRefusal> wholeInput(FileLayer& files, const QString& path,
                                             const Location& where) {
    if (where.inDiskImage() || where.isPc64File()) {
        // The read is given the limit, and the length it reports is then held against the same
        // limit, so a longer document is refused instead of being converted from its first part.
        auto read = readDocumentStart(files, where, kLargestArchiveBytes);
        if (!read)
            return unexpected(read.error());
        if (read->length > kLargestArchiveBytes)
            return unexpected(tooLarge(path));
        return std::move(read->bytes);
    }
    StreamInput input;
    if (auto opened = input.open(path); !opened)
        return unexpected(FileRefusal{shownPath(path), opened.error()});
    QByteArray all;
    // The buffer's contents start undefined, which is harmless because only the bytes a read has
    // filled are appended.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const auto read = input.read(buffer.data(), buffer.size());
        if (!read)
            return unexpected(FileRefusal{shownPath(path), read.error()});
        // A read of nothing is the end of the input. Shorter reads than the buffer are normal from
        // a pipe, so they do not end the loop.
        if (*read == 0)
            break;
        // Standard input has no size to ask for beforehand, so the total is checked before each
        // append. An input of exactly the limit passes, and one byte more is refused.
        if (all.size() + *read > kLargestArchiveBytes)
            return unexpected(tooLarge(path));
        all.append(buffer.constData(), *read);
    }
    return all;
}

// One closing full stop is dropped, so "Lost." is reported as "warning: Lost". A warning does not
// make writeOne() fail: its callers carry on with the document.
void warn(const QString& path, QString warning) {
    if (warning.endsWith(QLatin1Char('.')))
        warning.chop(1);
    reportFailure(shownPath(path), QLatin1String("warning: ") + warning);
}

// The palette keeps the order of kC64Rgb, since the picture's rows refer to colours by their place
// in it. Setting the top byte makes a colour opaque: 0x123456 becomes 0xFF123456. An empty result
// is taken by writeOne() as a failure.
QByteArray pngOf(const Picture& picture) {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t rgb : kC64Rgb)
        palette.push_back(0xFF000000 | rgb);
    PalettePng png(picture.width, picture.height, palette);
    const QByteArray rows = picture.paletteRows();
    png.addRows(reinterpret_cast<const std::uint8_t*>(rows.constData()), picture.height,
                picture.width);
    return png.finish();
}

// The kind the user named with --as, or the one the bytes are; a named kind that has versions
// takes the version the bytes are when they are one of it.
DocumentKind kindAsked(const QString& as, QByteArrayView bytes) {
    const DocumentKind found = documentKindOf(bytes);
    // Gives the detected kind if it is in the list, else the fallback. With --as wordwriter, bytes
    // detected as WordWriter5 stay WordWriter5, while bytes detected as GeoWriteV20 are read as
    // WordWriter4.
    const auto among = [&](std::initializer_list<DocumentKind> kinds, DocumentKind otherwise) {
        for (DocumentKind k : kinds)
            if (k == found)
                return k;
        return otherwise;
    };
    if (as == QLatin1String("geowrite"))
        return among(
            {DocumentKind::GeoWriteV1, DocumentKind::GeoWriteV20, DocumentKind::GeoWriteV21},
            DocumentKind::GeoWriteV21);
    if (as == QLatin1String("speedscript"))
        return DocumentKind::SpeedScript;
    if (as == QLatin1String("wordwriter"))
        return among(
            {DocumentKind::WordWriter3, DocumentKind::WordWriter4, DocumentKind::WordWriter5},
            DocumentKind::WordWriter4);
    if (as == QLatin1String("easyscript"))
        return DocumentKind::EasyScript;
    // The generic choice overrides detection too, even when the bytes were recognised as some
    // kind.
    if (as == QLatin1String("generic"))
        return DocumentKind::None;
    // No --as value leaves the choice to detection.
    return found;
}

// Whatever is neither yes nor no, the empty value of an absent option included, leaves the
// decision to the reader.
GermanLetters germanAsked(const QString& german) {
    if (german == QLatin1String("yes"))
        return GermanLetters::Yes;
    if (german == QLatin1String("no"))
        return GermanLetters::No;
    return GermanLetters::Automatic;
}

// The output's name without its suffix, for the pictures beside it: "notes" for notes.md.
QString stemOf(const QString& output) {
    const QFileInfo info(output);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last suffix goes, so "a.b.md" gives "a.b". A dot in first place is part of the
    // name: ".notes" stays whole instead of becoming empty.
    return dot > 0 ? name.left(dot) : name;
}

QString folderOf(const QString& output) {
    // For a bare file name this is ".", so its pictures go to the current directory.
    return QFileInfo(output).path();
}

// What a path names, the same for two paths of one file: its real path, with the entry's name
// as an image looks it up for a path into one; empty for standard input or output or a file
// that does not exist.
QString placeKeyOf(FileLayer& files, const QString& path) {
    if (path.isEmpty() || path == QLatin1String("-"))
        return QString();
    const Location where = Location::ofPath(path, files);
    // The canonical path resolves links and ".." parts, so two spellings of one file compare
    // equal. It is empty when the file does not exist.
    const QString real = QFileInfo(where.path()).canonicalFilePath();
    if (real.isEmpty() || !where.inDiskImage())
        return real;
    // The entry's name is part of the key, so reading one entry of an image and writing another in
    // the same image is allowed. The line feed keeps the two parts apart.
    return real + QLatin1Char('\n') + commodoreNames::listedFormOf(where.name());
}

// Whether the output names one of the inputs, which is refused: the input would be lost.
bool namesAnInput(FileLayer& files, const QString& output, const QStringList& inputs) {
    const QString out = placeKeyOf(files, output);
    // An empty key must not be compared: a new output file and standard input both have one, and
    // they would count as the same place.
    return !out.isEmpty() && std::any_of(inputs.begin(), inputs.end(), [&](const QString& in) {
        return placeKeyOf(files, in) == out;
    });
}

const QString kNamesAnInput = QStringLiteral("It is one of the input files");

QString suffixOf(const QString& format) {
    if (format == QLatin1String("markdown"))
        return QStringLiteral(".md");
    if (format == QLatin1String("html"))
        return QStringLiteral(".html");
    if (drawsPages(format))
        return QLatin1Char('.') + format;
    return QStringLiteral(".txt");
}

class DocumentJob : private RunRefusals {
public:
    DocumentJob(const CommandRequest& request, FileLayer& files)
        : RunRefusals(request), m_request(request), m_files(files) {}

    int run() {
        const QStringList inputs =
            m_request.files.isEmpty() ? QStringList{QStringLiteral("-")} : m_request.files;
        if (!m_request.directory.isEmpty()) {
            QHash<QString, QString> written; // each output by name, and the input it came from
            for (const QString& input : inputs) {
                const Location where = Location::ofPath(input, m_files);
                QString name = where.inDiskImage() ? where.name() : QFileInfo(input).fileName();
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                if (dot > 0)
                    name.truncate(dot);
                const QString output =
                    joinPath(m_request.directory, name + suffixOf(m_request.documentFormat));
                if (namesAnInput(m_files, output, inputs)) {
                    fail({output, kNamesAnInput});
                    continue;
                }
                // Two inputs of one name would give one output: the later is left out.
                if (const auto earlier = written.constFind(name.toLower());
                    earlier != written.cend()) {
                    fail({shownPath(input),
                          QStringLiteral("Not written: %1 is already the output of %2")
                              .arg(output, shownPath(*earlier))});
                    continue;
                }
                written.insert(name.toLower(), input);
                m_pictureNumber = 0;
                m_pageNumber = 0;
                SaveBatch pictures;
                const auto sink = sinkFor(output);
                if (writeOne(input, where, *sink, output, pictures) && failIf(sink->finish()))
                    commit(pictures);
            }
            return status();
        }
        const QString& output = m_request.output;
        if (namesAnInput(m_files, output, inputs)) {
            fail({output, kNamesAnInput});
            return 1;
        }
        if (m_request.documentFormat == QLatin1String("pdf") && inputs.size() > 1) {
            fail({isStandardOutput(output) ? QStringLiteral("standard output") : output,
                  QStringLiteral("A PDF file holds one document: give one FILE, or -d")});
            return 1;
        }
        if (m_request.documentFormat == QLatin1String("png") && isStandardOutput(output)) {
            fail({QStringLiteral("standard output"),
                  QStringLiteral("PNG pages are files of their own: give -o or -d")});
            return 1;
        }
        SaveBatch pictures;
        const auto sink = sinkFor(isStandardOutput(output) ? QString() : output);
        bool whole = true;
        for (const QString& input : inputs)
            whole =
                writeOne(input, Location::ofPath(input, m_files), *sink, output, pictures) && whole;
        // PNG pages have no output of their own to drop: the batch left uncommitted keeps them.
        if (!whole && (sink->canDrop() || m_request.documentFormat == QLatin1String("png"))) {
            fail(sink->drop().value_or(
                FileRefusal{output, QStringLiteral("Not written, because an input failed")}));
            return 1;
        }
        if (failIf(sink->finish()))
            commit(pictures);
        return status();
    }

private:
    // PNG pages go to files of their own, numbered from the output's name: the output itself
    // is not written.
    std::unique_ptr<OutputSink> sinkFor(const QString& output) {
        if (m_request.documentFormat == QLatin1String("png"))
            return OutputSink::discarding();
        return OutputSink::to(m_files, output);
    }

    // A document's pictures replace their files only once the document has landed; until then
    // each is whole beside its file, and gone when the batch goes uncommitted.
    void commit(SaveBatch& pictures) {
        // The document has already landed at this point, so a picture that cannot be put in place
        // is reported and the document stays.
        for (const FileRefusal& refusal : pictures.commitAll())
            fail(refusal);
    }

    // One document into the sink; false when it could not be read or a picture not written,
    // which is said.
    bool writeOne(const QString& input, const Location& where, OutputSink& sink,
                  const QString& output, SaveBatch& pictureFiles) {
        auto bytes = wholeInput(m_files, input, where);
        if (!bytes) {
            fail(bytes.error());
            return false;
        }
        const bool isPrg = placeIsProgram(where);
        auto reading = readDocumentAs(kindAsked(m_request.documentAs, *bytes), *bytes, nullptr,
                                      isPrg, germanAsked(m_request.german));
        if (!reading) {
            fail({shownPath(input), reading.error()});
            return false;
        }
        const Document& document = reading->document;
        if (!reading->assumption.isEmpty())
            warn(input, reading->assumption);
        for (const QString& dropped : document.dropped)
            warn(input, dropped);

        RenderedDocument rendered;
        const QString& format = m_request.documentFormat;
        // The document's name without the type or suffix it is listed with.
        const QString title = stemOf(where.inDiskImage() ? where.name() : input);
        std::vector<std::pair<QString, const Picture*>> pictures;
        if (format == QLatin1String("markdown")) {
            const bool toStream = isStandardOutput(output);
            const QString stem = stemOf(output);
            const int first = m_pictureNumber;
            rendered = markdownOf(document, [&](int n) {
                return QStringLiteral("%1-%2.png").arg(stem).arg(first + n + 1);
            });
            if (!rendered.pictures.empty()) {
                if (toStream) {
                    warn(input, QStringLiteral("%1 not written: the output is standard output")
                                    .arg(countedPictures(int(rendered.pictures.size()))));
                } else {
                    for (int n : rendered.pictures)
                        if (n >= 0 && n < int(document.pictures.size()))
                            pictures.push_back(
                                {joinPath(folderOf(output),
                                          QStringLiteral("%1-%2.png").arg(stem).arg(first + n + 1)),
                                 &document.pictures[size_t(n)]});
                }
            }
            m_pictureNumber += int(document.pictures.size());
        } else if (format == QLatin1String("html")) {
            QStringList warnings;
            rendered = documentHtml(m_files, where, document, m_request, title, pngOf, warnings);
            for (const QString& warning : warnings)
                warn(input, warning);
        } else if (drawsPages(format)) {
            DocumentPages pages = documentPages(m_files, where, document, m_request, title);
            for (const QString& warning : pages.warnings)
                warn(input, warning);
            if (!pages.failure.isEmpty() || pages.files.empty()) {
                fail({shownPath(input),
                      QStringLiteral("Its pages could not be drawn: ") + pages.failure});
                return false;
            }
            if (format == QLatin1String("pdf")) {
                rendered.bytes = std::move(pages.files.front());
            } else {
                // Each page lands with the others, through the batch: all of them or none.
                for (const QByteArray& png : pages.files) {
                    const QString path = pageFileName(output, ++m_pageNumber);
                    const auto file = OutputSink::to(m_files, path, &pictureFiles);
                    file->write(png);
                    if (!failIf(file->finish()))
                        return false;
                }
            }
        } else {
            rendered = plainTextOf(document);
        }
        if (!rendered.notShown.isEmpty())
            warn(input,
                 QStringLiteral("not shown: ") + rendered.notShown.join(QLatin1String(", ")));
        for (const auto& [path, picture] : pictures) {
            const QByteArray png = pngOf(*picture);
            if (png.isEmpty()) {
                fail({path, QStringLiteral("The picture could not be made")});
                return false;
            }
            const auto file = OutputSink::to(m_files, path, &pictureFiles);
            file->write(png);
            if (!failIf(file->finish()))
                return false;
        }
        // A failed output says why when it finishes.
        sink.write(rendered.bytes);
        return true;
    }

    const CommandRequest& m_request;
    FileLayer& m_files;
    int m_pictureNumber = 0;
    int m_pageNumber = 0; // the pages written so far under one output's name
};

} // namespace

int runDocuments(const CommandRequest& request, FileLayer& files) {
    return DocumentJob(request, files).run();
}

// Unlike runDocuments(), this stops at the first failure. The inputs make one document, so there
// is nothing useful to write without one of them.
int makeDocument(const CommandRequest& request, FileLayer& files) {
    const QStringList inputs =
        request.files.isEmpty() ? QStringList{QStringLiteral("-")} : request.files;
    if (namesAnInput(files, request.output, inputs)) {
        reportFailure(request.output, kNamesAnInput);
        return 1;
    }
    QByteArray utf8;
    bool markdown = false;
    for (const QString& input : inputs) {
        auto bytes = wholeInput(files, input, Location::ofPath(input, files));
        if (!bytes) {
            reportRefusal(bytes.error(), request);
            return 1;
        }
        // The bytes are joined with nothing between them, so a file without a final line break
        // runs on into the next. The size limit holds for each input, not for the sum.
        utf8 += *bytes;
        // One input with a Markdown suffix makes the whole joined text Markdown. Standard input
        // has no suffix and so does not.
        markdown = markdown || input.endsWith(QLatin1String(".md"), Qt::CaseInsensitive) ||
                   input.endsWith(QLatin1String(".markdown"), Qt::CaseInsensitive);
    }
    // The text's failures name the inputs it was joined from.
    const QString where =
        inputs.size() == 1 ? shownPath(inputs.first()) : inputs.join(QLatin1String(", "));
    const QString text = QString::fromUtf8(utf8);
    // Decoding puts U+FFFD in place of bytes that are not UTF-8, so encoding again then gives
    // other bytes. A lone FF, for example, comes back as EF BF BD. Checking the joined text lets a
    // character be split between two inputs.
    if (text.toUtf8() != utf8) {
        reportFailure(where, QStringLiteral("It is not UTF-8 text"));
        return 1;
    }
    MakeOptions options;
    options.markdown = markdown;
    if (request.replacement) {
        // The replacement has to fit one QChar. U+1F600 would need two and is refused, where the
        // cast below would cut it to F600.
        if (*request.replacement > 0xFFFF) {
            reportFailure(QStringLiteral("--replace"),
                          QStringLiteral("A document cannot hold %1")
                              .arg(QString::fromUcs4(&*request.replacement, 1)));
            return 1;
        }
        options.replacement = QChar(char16_t(*request.replacement));
    }
    // The clock is read once so that the date and the time belong together even around midnight.
    // Only the last two digits of the year are kept.
    const QDateTime now = QDateTime::currentDateTime();
    options.date = {now.date().year() % 100, now.date().month(), now.date().day(),
                    now.time().hour(), now.time().minute()};
    const Location out = isStandardOutput(request.output) ? Location::standardStream()
                                                          : Location::ofPath(request.output, files);
    // The GEOS file's name: the entry's in an image, else the output's name without its
    // suffix, each as far as it is a GEOS name.
    if (!isStandardOutput(request.output)) {
        const QString base = out.inDiskImage() ? out.name() : stemOf(request.output);
        // The name is cut to 16 characters before it is checked: "letter to grandmother" gives
        // "letter to grandm". If no GEOS name comes of it, options.name keeps its default.
        if (auto name = commodoreNames::geosNameOf(base.left(16)))
            options.name = *name;
    }
    const QString shownOut =
        isStandardOutput(request.output) ? QStringLiteral("standard output") : request.output;
    if (request.makeTarget == QLatin1String("speedscript")) {
        auto made = makeSpeedScript(text, options);
        if (!made) {
            reportFailure(where, made.error().text());
            return 1;
        }
        // The sink is opened only now that the document has been made, so text that cannot be
        // converted leaves an existing output untouched.
        const auto sink =
            OutputSink::to(files, isStandardOutput(request.output) ? QString() : request.output);
        sink->write(*made);
        if (const auto refused = sink->finish()) {
            reportFailure(refused->path, refused->reason);
            return 1;
        }
        return 0;
    }
    auto made = makeGeoWrite(text, options);
    if (!made) {
        reportFailure(where, made.error().text());
        return 1;
    }
    // A sink passes on plain bytes, so an image gets the made GEOS file directly through
    // writeGeosFile(). Elsewhere cvt::build() first turns it into a single run of bytes.
    if (out.inDiskImage()) {
        if (auto written = writeGeosFile(files, out, *made); !written) {
            reportRefusal(written.error(), request);
            return 1;
        }
        return 0;
    }
    const auto sink =
        OutputSink::to(files, isStandardOutput(request.output) ? QString() : request.output);
    sink->write(cvt::build(*made));
    if (const auto refused = sink->finish()) {
        reportFailure(refused->path, refused->reason);
        return 1;
    }
    return 0;
}
