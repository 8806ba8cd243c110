#include "document/MarkedText.h"

#include "document/Document.h"

QString MakeRefusal::text() const {
    return line > 0 ? QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(what)
                    : what;
}

std::vector<MarkedChar> markedCharsOf(const QString& text, bool markdown) {
    std::vector<MarkedChar> out;
    std::uint8_t style = 0;
    int line = 1, column = 1;
    const auto push = [&](MarkedChar::Kind kind, char16_t c) {
        out.push_back({kind, c, style, line, column});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const QStringView rest = QStringView(text).mid(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // Every line end is a paragraph's, after a form feed too, so that the document
            // reads back as the text it was made from.
            push(MarkedChar::EndOfParagraph, 0);
            ++line;
            column = 1;
            continue;
        }
        if (c == u'\f') {
            push(MarkedChar::PageBreak, 0);
            ++column;
            continue;
        }
        if (markdown) {
            if (c == u'\\' && i + 1 < text.size() && text[i + 1] != u'\n' && text[i + 1] != u'\r') {
                ++column;
                ++i;
                push(MarkedChar::Text, text[i].unicode());
                ++column;
                continue;
            }
            const auto toggle = [&](std::uint8_t bit, int length) {
                style ^= bit;
                i += length - 1;
                column += length;
            };
            if (rest.startsWith(u"**")) {
                toggle(kBold, 2);
                continue;
            }
            if (c == u'*') {
                toggle(kItalic, 1);
                continue;
            }
            if (rest.startsWith(u"<u>", Qt::CaseInsensitive) && !(style & kUnderline)) {
                toggle(kUnderline, 3);
                continue;
            }
            if (rest.startsWith(u"</u>", Qt::CaseInsensitive) && (style & kUnderline)) {
                toggle(kUnderline, 4);
                continue;
            }
        }
        push(MarkedChar::Text, c);
        ++column;
    }
    return out;
}

QString cannotHold(const char* target, char16_t c) {
    return QStringLiteral("%1 cannot hold the character \"%2\" (U+%3).")
        .arg(QLatin1String(target), QChar(c),
             QString::number(c, 16).toUpper().rightJustified(4, u'0'));
}
