/*
 * Answers tool tip events for a list with the trimmed text of the entry under the pointer, and a
 * second line if the entry carries one.
 */
#include "chooser/ItemToolTip.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

bool showEntryToolTip(QListWidget* list, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QListWidgetItem* entry = list->itemAt(help->pos());
    if (!entry) {
        QToolTip::hideText();
        event->ignore();
        // Over empty space the event still counts as handled, so the caller does not pass it on.
        return true;
    }
    QString name = entry->text().trimmed();
    if (const QString detail = entry->data(kToolTipDetailRole).toString(); !detail.isEmpty())
        name += QLatin1Char('\n') + detail;
    QToolTip::showText(help->globalPos(), name, list->viewport(), list->visualItemRect(entry));
    return true;
}
