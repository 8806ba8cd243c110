/*
 * Shows the window first, because a hidden window cannot be raised into view or activated.
 */
#include "platform/ShowInFront.h"

#include <QWidget>

void showInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
