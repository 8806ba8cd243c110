/*
 * The label is written from the pane's own length, after any replacement of its bytes, so it shows
 * what the pane really holds.
 */
#include "workspace/PaneCount.h"

#include "convert/NumberText.h"
#include "workspace/BytePane.h"

#include <QLabel>

void showPaneCount(const BytePane& pane, QLabel& count) {
    count.setText(ByteCountCaption(pane.byteLength()));
}

void setPaneAndCount(BytePane& pane, QLabel& count, QByteArrayView bytes) {
    pane.setBytes(bytes);
    showPaneCount(pane, count);
}
