// Reading a 60-page geoWrite document into the page model (with the German letters fixed and
// told from the text), its plain text and Markdown out, its layout on pages and its HTML from
// that layout, beside the "<<<" rule on the same bytes taken
// as one SEQ file's worth: the whole-text function and the stream rule with LF line ends, as a
// SEQ file is read. Best of 9, no window.
#include "BenchSupport.h"
#include "convert/PetsciiRules.h"
#include "convert/StreamRules.h"
#include "document/DocumentOutput.h"
#include "document/GeoWriteReader.h"
#include "document/MadeDocument.h"

#include <cstdio>

namespace {

// Text of styled words in paragraphs, enough for `pages` full pages.
QString letterText(int pages) {
    QString text;
    int word = 0;
    while (text.size() < pages * 6600) {
        text += word % 11 == 0 ? QStringLiteral("**bold** ") : QStringLiteral("word%1 ").arg(word);
        if (++word % 14 == 0)
            text += u'\n';
    }
    return text;
}

} // namespace

int main() {
    MakeOptions options;
    options.markdown = true;
    const auto made = makeGeoWrite(letterText(60), options);
    if (!made) {
        std::printf("making the document failed: %s\n", qPrintable(made.error().text()));
        return 1;
    }
    QByteArray seq;
    int pages = 0;
    for (; made->hasData(pages); ++pages)
        seq += made->record(pages);
    const double rule = bench::bestMs(9, [&] { (void)fromSEQText(seq); });
    const double stream = bench::bestMs(9, [&] {
        QByteArray block = seq, scratch;
        (void)toAsciiRule(LineEnds::Lf)->convert(block, scratch);
    });
    const double read = bench::bestMs(9, [&] { (void)geowrite::read(*made, GermanLetters::No); });
    const double readAutomatic = bench::bestMs(9, [&] { (void)geowrite::read(*made); });
    const Document document = *geowrite::read(*made, GermanLetters::No);
    const double text = bench::bestMs(9, [&] { (void)plainTextOf(document); });
    const double markdown = bench::bestMs(9, [&] { (void)markdownOf(document); });
    const FontBook fonts;
    const double laidOut = bench::bestMs(9, [&] { (void)layout::layOut(document, fonts); });
    const double html =
        bench::bestMs(9, [&] { (void)htmlOf(document, fonts, QStringLiteral("letter")); });
    std::printf("%d pages, %lld bytes\n", pages, static_cast<long long>(seq.size()));
    std::printf("%-34s %10s %10s\n", "", "ms", "/ <<<");
    std::printf("%-34s %10.3f %10.2f\n", "<<< on the bytes", rule, 1.0);
    std::printf("%-34s %10.3f %10.2f\n", "<<< as a stream rule, LF ends", stream, stream / rule);
    std::printf("%-34s %10.3f %10.2f\n", "geoWrite read", read, read / rule);
    std::printf("%-34s %10.3f %10.2f\n", "geoWrite read, German told", readAutomatic,
                readAutomatic / rule);
    std::printf("%-34s %10.3f %10.2f\n", "plain text of the model", text, text / rule);
    std::printf("%-34s %10.3f %10.2f\n", "Markdown of the model", markdown, markdown / rule);
    std::printf("%-34s %10.3f %10.2f\n", "the model laid out on pages", laidOut, laidOut / rule);
    std::printf("%-34s %10.3f %10.2f\n", "HTML, laid out a page at a time", html, html / rule);
    return 0;
}
