/*
 * Reads the start of a UTF-8 file, converts it to PETSCII and keeps at most one buffer of the
 * result. A failed read or conversion returns a refusal instead of a document. The truncated flag
 * is set by either of two cuts: more file than was read, or more PETSCII than fits.
 */
#include "io/UnicodeDocument.h"

#include "io/DocumentFiles.h"

namespace {

// A character of UTF-8 takes at most four bytes: enough text is read for a full buffer.
constexpr qint64 kLongestUtf8 = 4;

// The text without a character cut short at its end.
void cutToWholeCharacter(QByteArray& utf8) {
    qsizetype lead = utf8.size();
    int continuations = 0;
    while (lead > 0 && continuations < 4 && (std::uint8_t(utf8[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    if (lead == 0)
        return;
    const auto first = std::uint8_t(utf8[lead - 1]);
    const int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    // With E2 82 at the end, one continuation is counted and E2 asks for three bytes; 1 + 1 < 3,
    // so both go. A stray continuation byte stays for the converter to judge.
    if (first >= 0xC0 && continuations + 1 < length)
        utf8.truncate(lead - 1);
}

} // namespace

Expected<UnicodeDocument, FileRefusal> openUnicodeText(FileLayer& files, const Location& where) {
    auto read = readDocumentStart(files, where, kLongestUtf8 * kReadBufferSize);
    if (!read)
        return unexpected(read.error());
    bool truncated = read->length > read->bytes.size();
    // Only a cut read may lose its tail: in a file read whole, a split character is a real fault
    // and must reach the converter.
    if (truncated)
        cutToWholeCharacter(read->bytes);
    const auto standIn = petsciiCodeOf(kUnicodeStandIn, CharSet::UpperGraphics);
    auto text = petsciiOfUnicodeText(read->bytes, *standIn);
    if (!text)
        return unexpected(FileRefusal{where.text(), text.error().text()});
    if (text->petscii.size() > kReadBufferSize) {
        text->petscii.truncate(kReadBufferSize);
        truncated = true;
    }
    return UnicodeDocument{std::move(text->petscii), text->set, std::move(text->replaced),
                           truncated};
}
