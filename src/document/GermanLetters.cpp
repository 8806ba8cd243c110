#include "document/GermanLetters.h"

namespace {

constexpr char16_t kPositions[] = u"@[\\]{|}~";
constexpr char16_t kLetters[] = u"\u00A7\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF";

bool isPosition(QChar c) {
    return c.unicode() < 128 && QStringView(kPositions).contains(c);
}
bool isLowerPosition(QChar c) {
    return c == u'{' || c == u'|' || c == u'}' || c == u'~';
}
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

void convertParagraphs(std::vector<Paragraph>& paragraphs) {
    for (Paragraph& paragraph : paragraphs)
        for (Run& run : paragraph.runs)
            run.text = germanLettersOf(run.text);
}

void appendText(QString& text, const std::vector<Paragraph>& paragraphs) {
    for (const Paragraph& paragraph : paragraphs) {
        text += paragraph.text();
        text += u'\n';
    }
}

} // namespace

bool looksGerman(const QString& text) {
    int inWords = 0, elsewhere = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isPosition(c))
            continue;
        const QChar before = i > 0 ? text[i - 1] : QChar(u' ');
        const QChar after = i + 1 < text.size() ? text[i + 1] : QChar(u' ');
        const bool letterBefore = isAsciiLetter(before);
        const bool letterAfter = isAsciiLetter(after);
        const bool wordBefore = letterBefore || isLowerPosition(before);
        const bool wordAfter = letterAfter || isLowerPosition(after);
        const bool inWord =
            isLowerPosition(c) && ((wordBefore && wordAfter && (letterBefore || letterAfter)) ||
                                   (c == u'~' && letterBefore));
        ++(inWord ? inWords : elsewhere);
    }
    return inWords > elsewhere;
}

QString germanLettersOf(const QString& text) {
    QString converted = text;
    for (QChar& c : converted) {
        const qsizetype at = c.unicode() < 128 ? QStringView(kPositions).indexOf(c) : -1;
        if (at >= 0)
            c = QChar(kLetters[at]);
    }
    return converted;
}

void applyGermanLetters(Document& document) {
    for (Page& page : document.pages)
        convertParagraphs(page.paragraphs);
    convertParagraphs(document.header);
    convertParagraphs(document.footer);
}

QString documentText(const Document& document) {
    QString text;
    appendText(text, document.header);
    for (const Page& page : document.pages)
        appendText(text, page.paragraphs);
    appendText(text, document.footer);
    return text;
}
