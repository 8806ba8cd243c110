#include "convert/PatternRule.h"

std::optional<QString> patternFromExtensionText(const QString& text) {
    // Positions count from 1; a missing character is at position 0.
    const qsizetype start = (text.indexOf(QLatin1Char('(')) + 1) + 1;
    const qsizetype end = (text.indexOf(QLatin1Char(')')) + 1) - 1;
    const qsizetype count = end - start + 1;
    if (count < 0)
        return std::nullopt;
    return text.mid(start - 1, count);
}
