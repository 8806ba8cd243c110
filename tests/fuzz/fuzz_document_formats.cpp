// Random files through the table of document formats, at a program's place and elsewhere, bare
// and behind the starts of the published layouts: every bid and every reader never crash nor
// read outside the file, a kind told is one its format reads, a published layout's reader reads
// what its bid takes by the layout and anything else as the generic reader does, and the German
// letters are told from any text. Text made into each format that has a writer reads back as
// that text, byte for byte; the file given to a writer of bytes is made a document of its format
// or refused with the reason.
#include "FuzzCheck.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "document/GermanLetters.h"
#include "document/ScreenCodes.h"

#include <cstddef>
#include <cstdint>

namespace {

// Text of characters both writers hold, paragraphs and page breaks from the bytes, within one
// geoWrite page's size and its most pages: a page break only where a line starts (SpeedScript's
// next-page command is a line of its own) and none at the end (geoWrite keeps no empty last
// page).
QString textOf(const QByteArray& bytes, bool speedScript) {
    QString text;
    int pageBreaks = 0;
    for (const char byte : bytes.left(4000)) {
        const std::uint8_t b = std::uint8_t(byte);
        if (b % 11 == 0) {
            text += u'\n';
        } else if (b % 23 == 1 && pageBreaks < 50 && (text.isEmpty() || text.back() == u'\n')) {
            text += u'\f';
            ++pageBreaks;
        } else if (b % 29 == 2 && !speedScript)
            text += u'\t';
        else
            text += QChar(char16_t(0x20 + b % 0x3B)); // space to Z: signs, digits, capitals
    }
    while (text.endsWith(u'\f'))
        text.chop(1);
    return text;
}

// The formats read by a layout published in one source, with the bytes their files start with.
bool isPublishedLayout(const DocumentFormat& format) {
    return format.as == QLatin1String("paperclip") || format.as == QLatin1String("bankstreet");
}
const QByteArray kLayoutStarts[] = {QByteArray(), QByteArray(16, '\0'), QByteArray("\x00\x80", 2)};

// A published layout's reader: where its bid takes the bytes, a reading by the layout that says
// so; elsewhere the generic reading, its text and its sentence.
void checkPublishedLayout(const DocumentFormat& format, const DocumentInput& input,
                          const Expected<DocumentReading, QString>& read) {
    if (format.bid(input).strength > 0) {
        FUZZ_CHECK(read.ok() && read->assumption.contains(QLatin1String("the published")));
        return;
    }
    const auto generic = readDocumentAs(DocumentKind(), input);
    FUZZ_CHECK(read.ok() == generic.ok());
    if (!generic) {
        FUZZ_CHECK(read.error() == generic.error());
        return;
    }
    FUZZ_CHECK(read->assumption == generic->assumption);
    FUZZ_CHECK(plainTextOf(read->document).bytes == plainTextOf(generic->document).bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& start : kLayoutStarts)
        for (const bool isPrg : {false, true}) {
            const QByteArray file = start + bytes;
            const DocumentInput input{.bytes = file, .isPrg = isPrg};
            const DocumentKind kind = documentKindOf(input);
            if (!kind.isNone()) {
                FUZZ_CHECK(kind.version >= 0 && kind.version < kind.format->versions.size());
                FUZZ_CHECK(!documentKindName(kind).isEmpty());
            }
            for (const DocumentFormat& format : documentFormats::all()) {
                const auto read = readDocumentAs(DocumentKind{&format, 0}, input);
                if (read)
                    (void)plainTextOf(read->document);
                else
                    FUZZ_CHECK(!read.error().isEmpty());
                if (isPublishedLayout(format))
                    checkPublishedLayout(format, input, read);
            }
        }
    (void)germanSignsOf(QString::fromLatin1(bytes));

    for (const DocumentFormat& format : documentFormats::all()) {
        if (!format.make)
            continue;
        const bool speedScript = format.as == QLatin1String("speedscript");
        const QString text = textOf(bytes, speedScript);
        const auto made = format.make(text, {});
        FUZZ_CHECK(made.ok());
        const DocumentInput back{.bytes = *made, .isPrg = speedScript};
        // A GEOS document names its format; text is told by a guess.
        FUZZ_CHECK(!format.geosFiles || documentKindOf(back).format == &format);
        const auto read = readDocumentAs(DocumentKind{&format, 0}, back);
        FUZZ_CHECK(read.ok());
        FUZZ_CHECK(QString::fromUtf8(plainTextOf(read->document).bytes) == text);
    }
    for (const DocumentFormat& format : documentFormats::all()) {
        if (!format.makeOfBytes)
            continue;
        const auto made = format.makeOfBytes(bytes, {});
        if (!made) {
            FUZZ_CHECK(!made.error().text().isEmpty());
            continue;
        }
        const DocumentInput back{.bytes = *made};
        FUZZ_CHECK(!format.geosFiles || documentKindOf(back).format == &format);
        FUZZ_CHECK(readDocumentAs(DocumentKind{&format, 0}, back).ok());
    }
    return 0;
}
