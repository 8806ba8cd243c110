/*
 * Turns typed answers into a number and then into a font face or size. Both choices go through
 * answerValue, and nullopt means the answer chooses nothing.
 */
#include "prefs/FontAnswer.h"

#include <QRegularExpression>

std::optional<double> answerValue(const QString& answer) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = answer.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A number too large for a double matches the pattern but fails here.
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> faceForAnswer(const QString& answer) {
    const auto value = answerValue(answer);
    if (!value)
        return std::nullopt;
    // The value is compared, not the text: "2.0" and "+2" choose Courier New, while "2.5" chooses
    // nothing.
    if (*value == 1)
        return QStringLiteral("Arial");
    if (*value == 2)
        return QStringLiteral("Courier New");
    if (*value == 3)
        return QStringLiteral("MS Sans Serif");
    return std::nullopt;
}

std::optional<float> sizeForAnswer(const QString& answer) {
    const auto value = answerValue(answer);
    // Both ends count and fractions are allowed: 5, 12.5 and 40 pass, 4.9 does not.
    if (!value || *value < 5 || *value > 40)
        return std::nullopt;
    return float(*value);
}
