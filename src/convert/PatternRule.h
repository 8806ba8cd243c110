#pragma once

#include <QString>
#include <optional>

// The file pattern held by an extension box text such as "(*.SEQ)": the characters after the
// first "(" up to the first ")". Without "(" it is the text before the first ")". A text without
// ")" or with its first ")" before its first "(" holds none, and the previous pattern stays.
std::optional<QString> patternFromExtensionText(const QString& text);
