#pragma once

#include "platform/AppTitle.h"

#include <QString>

class QWidget;

enum class MessageIcon { None, Warning };

// A modal message box with an OK button only.
void showMessage(QWidget* parent, const QString& text, const QString& title = appTitle(),
                 MessageIcon icon = MessageIcon::None, const QString& details = QString());

// A modal question with Yes and No buttons, No the default; true for Yes.
bool askYesNo(QWidget* parent, const QString& text, const QString& title = appTitle());

// The one error report of the program: "There is an error!" titled "Error", warning icon. The
// details, when given, say what failed and why; they are shown below the text and logged.
void showErrorMessage(QWidget* parent, const QString& details = QString());
