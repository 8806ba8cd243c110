/*
 * Formats numbers for captions; zero counts as non-negative, so it reads " 0 Bytes".
 */
#include "convert/NumberText.h"

QString NumberText(long long value) {
    const QString digits = QString::number(value);
    return value < 0 ? digits : QStringLiteral(" ") + digits;
}

QString ByteCountCaption(long long count) {
    return NumberText(count) + QStringLiteral(" Bytes");
}
