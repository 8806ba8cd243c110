#pragma once

#include "platform/AppTitle.h"

#include <QString>

class QWidget;

// A modal question in the program's message style, with OK and Cancel, Cancel the default so
// that Return does not agree by accident; whether OK was pressed. Closing the box is Cancel.
bool askOkCancel(QWidget* parent, const QString& text, const QString& title = appTitle());
