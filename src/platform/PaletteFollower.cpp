/*
 * Filters the application's events for palette changes and calls the stored function, with the
 * filter installed only while follow was last given true.
 */
#include "platform/PaletteFollower.h"

#include <QCoreApplication>
#include <QEvent>

PaletteFollower::PaletteFollower(QObject* parent, std::function<void()> changed)
    : QObject(parent), m_changed(std::move(changed)) {}

void PaletteFollower::follow(bool systemColorShows) {
    // Repeated calls are harmless: Qt keeps one entry per filter object, and removing a filter
    // that is not installed does nothing.
    if (systemColorShows)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool PaletteFollower::eventFilter(QObject* watched, QEvent* event) {
    // An application filter sees the events of all objects, so the target is compared too; the
    // event is then passed on, not consumed.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        m_changed();
    return QObject::eventFilter(watched, event);
}
