#pragma once

#include "platform/AppTitle.h"

#include <QString>

class QWidget;

enum class MessageIcon { None, Warning };

// A modal message box with an OK button only.
void showMessage(QWidget* parent, const QString& text, const QString& title = appTitle(),
                 MessageIcon icon = MessageIcon::None);

// The one error report of the program: "There is an error!" titled "Error", warning icon.
void showErrorMessage(QWidget* parent);
