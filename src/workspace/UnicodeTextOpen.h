#pragma once

#include "io/Location.h"

#include <QString>

class BytePane;
class FileLayer;
class QLabel;
class QWidget;

// "Open Unicode Text...": asks for a text file, starting in `folder`, and opens it as
// openUnicodeTextIntoPane does; the path opened, or empty when none was.
QString askUnicodeTextIntoPane(QWidget* owner, FileLayer& files, const QString& folder,
                               BytePane& target, QLabel& targetCount);

// A UTF-8 text file's characters as PETSCII in the pane, under the hourglass, and the pane's
// length on its count label. What has no PETSCII form becomes a question mark, and a message
// lists those characters with where each first came; a file that is no UTF-8 text, or that
// cannot be read, is refused in the error box and changes nothing. Whether the pane took it.
bool openUnicodeTextIntoPane(QWidget* owner, FileLayer& files, const Location& where,
                             BytePane& target, QLabel& targetCount);
