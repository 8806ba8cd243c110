#include "chooser/ShownListing.h"

#include "platform/WaitCursor.h"

#include <QSignalBlocker>

ShownListing::ShownListing(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line: the list need not measure each of a big folder's entries.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ShownListing::ensureListed() {
    if (m_listed)
        return;
    m_listed = true;
    // A big folder takes a while to read and show.
    const WaitCursor wait;
    list();
}

void ShownListing::changed() {
    m_listed = false;
    if (isVisible()) {
        ensureListed();
    } else {
        const QSignalBlocker quiet(this);
        clear();
    }
}

void ShownListing::showEvent(QShowEvent* event) {
    m_listed = false;
    ensureListed();
    QListWidget::showEvent(event);
}

void ShownListing::hideEvent(QHideEvent* event) {
    QListWidget::hideEvent(event);
    m_listed = false;
    const QSignalBlocker quiet(this);
    clear();
}
