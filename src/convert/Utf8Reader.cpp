/*
 * Words the faults met while decoding UTF-8 and gathers a whole text into a string with one UTF-16
 * unit per character. A fault is stored in the reader with its place, and from then on both
 * reading and finishing fail. The whole-text function reads its input as a single block, then asks
 * for the end, since only that notices a last character left incomplete.
 */
#include "convert/Utf8Reader.h"

QString UnicodeTextError::text() const {
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what);
}

bool Utf8Reader::fail(Fault fault, std::uint8_t byte, int line, int column) {
    QString what;
    switch (fault) {
    case Fault::BadStart:
        // Only bytes from $80 up get here, so the number has two digits without padding.
        what =
            QStringLiteral("byte $%1 starts no character").arg(QString::number(byte, 16).toUpper());
        break;
    case Fault::CutShort:
        what = QStringLiteral("a character is cut short");
        break;
    case Fault::NoSuchCharacter:
        what = QStringLiteral("no character is written so");
        break;
    case Fault::EndsInside:
        what = QStringLiteral("it ends inside a character");
        break;
    }
    // The fault is told at the character it is in, the one after the last given.
    m_error = UnicodeTextError{line, column + 1, QStringLiteral("the text is not UTF-8: ") + what};
    return false;
}

bool Utf8Reader::finish() {
    if (m_error)
        return false;
    // A text ending in E2 82 leaves one byte missing here.
    if (m_missingBytes > 0)
        return fail(Fault::EndsInside, 0, m_line, m_column);
    return true;
}

QString DocumentText::named(QString message) const {
    if (firstWide == 0)
        return message;
    const QString hex = QString::number(uint(firstWide), 16).toUpper();
    return message.replace(QChar(kWideStandIn), QString::fromUcs4(&firstWide, 1))
        .replace(QStringLiteral("U+DFFF"), QStringLiteral("U+") + hex);
}

Expected<DocumentText, UnicodeTextError> documentTextOf(QByteArrayView utf8) {
    DocumentText document;
    // Each character takes at least one byte and gives one unit.
    document.text.resize(utf8.size());
    char16_t* const first = reinterpret_cast<char16_t*>(document.text.data());
    char16_t* out = first;
    Utf8Reader reader;
    const bool read = reader.read(utf8, [&](char32_t c, int, int) {
        if (c > 0xFFFF) [[unlikely]] {
            if (document.firstWide == 0)
                document.firstWide = c;
            c = DocumentText::kWideStandIn;
        }
        *out++ = char16_t(c);
        return true;
    });
    // The callback never stops the reading, so a failure always has an error to dereference.
    if (!read || !reader.finish())
        return unexpected(*reader.error());
    // "a€" is four bytes but two units, so two are cut off.
    document.text.truncate(out - first);
    return document;
}
