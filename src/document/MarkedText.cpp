/*
 * Splits a text into characters, paragraph ends and page breaks, one a call, and words the
 * refusals. Each call resumes at the stored position and loops past Markdown marks, which only
 * flip bits of the running style. That style outlasts line ends and page breaks, so an unclosed
 * mark reaches into later paragraphs.
 */
#include "document/MarkedText.h"

#include "document/Document.h"

QString MakeRefusal::text() const {
    return line > 0 ? QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(what)
                    : what;
}

bool MarkedChars::next(MarkedChar& out) {
    const auto give = [&](MarkedChar::Kind kind, char16_t c) {
        out = {kind, c, m_style, m_line, m_column};
        return true;
    };
    while (m_at < m_text.size()) {
        const qsizetype i = m_at++;
        const char16_t c = m_text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && m_at < m_text.size() && m_text[m_at] == u'\n')
                ++m_at;
            // Every line end is a paragraph's, after a form feed too, so that the document
            // reads back as the text it was made from.
            give(MarkedChar::EndOfParagraph, 0);
            ++m_line;
            m_column = 1;
            return true;
        }
        if (c == u'\f') {
            give(MarkedChar::PageBreak, 0);
            ++m_column;
            return true;
        }
        if (m_markdown) {
            // A backslash before a line end, or last in the text, stays as text.
            if (c == u'\\' && m_at < m_text.size() && m_text[m_at] != u'\n' &&
                m_text[m_at] != u'\r') {
                ++m_column;
                give(MarkedChar::Text, m_text[m_at++].unicode());
                ++m_column;
                return true;
            }
            const QStringView rest = m_text.mid(i);
            const auto toggle = [&](std::uint8_t bit, int length) {
                m_style ^= bit;
                m_at = i + length;
                m_column += length;
            };
            // Tested before the single star, which would otherwise flip italic twice; "***" flips
            // bold, then italic.
            if (rest.startsWith(u"**")) {
                toggle(kBold, 2);
                continue;
            }
            if (c == u'*') {
                toggle(kItalic, 1);
                continue;
            }
            // A tag that would change nothing, such as a second <u>, is given as text.
            if (rest.startsWith(u"<u>", Qt::CaseInsensitive) && !(m_style & kUnderline)) {
                toggle(kUnderline, 3);
                continue;
            }
            if (rest.startsWith(u"</u>", Qt::CaseInsensitive) && (m_style & kUnderline)) {
                toggle(kUnderline, 4);
                continue;
            }
        }
        // One UTF-16 unit: a character above U+FFFF takes two calls and two columns.
        give(MarkedChar::Text, c);
        ++m_column;
        return true;
    }
    return false;
}

QString cannotHold(const char* target, char16_t c) {
    // The hex is padded to four digits: a TAB reads U+0009.
    return QStringLiteral("%1 cannot hold the character \"%2\" (U+%3).")
        .arg(QLatin1String(target), QChar(c),
             QString::number(c, 16).toUpper().rightJustified(4, u'0'));
}
