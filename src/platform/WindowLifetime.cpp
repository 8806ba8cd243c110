/*
 * A dynamic property marks a window from discardWindow until its deferred deletion; a window
 * without the property reads as not discarded.
 */
#include "platform/WindowLifetime.h"

namespace {
constexpr char kDiscarded[] = "textconvertDiscarded";
}

void discardWindow(QWidget* window) {
    window->setProperty(kDiscarded, true);
    window->hide();
    window->deleteLater();
}

bool isDiscarded(const QWidget* window) {
    return window->property(kDiscarded).toBool();
}
