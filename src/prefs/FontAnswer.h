#pragma once

#include <QString>
#include <optional>

// The value of an answer typed into an input box, read as a decimal number with blanks around it
// ignored: "2", " 2 ", "2.0", "+2", ".5" are numbers; a word, an empty answer or a number with
// other text beside it has no value.
std::optional<double> answerValue(const QString& answer);

// The face an answer to "Enter Font: 1 Arial, 2 Courier New, 3 MS Sans Serif" chooses, if any.
std::optional<QString> faceForAnswer(const QString& answer);

// The size in points an answer to "Enter a font size (5-40)" sets, if it is one of 5 to 40.
std::optional<float> sizeForAnswer(const QString& answer);
