/*
 * Converts one pane's bytes into another in the direction asked for, then shows the new length in
 * the label. The target is cleared before the source is read, so the two must be different panes.
 */
#include "convert/PaneConversion.h"

#include "convert/PetsciiRules.h"
#include "platform/WaitCursor.h"
#include "workspace/BytePane.h"
#include "workspace/CountCaption.h"

#include <QLabel>

void convertPane(const BytePane& source, BytePane& target, PaneDirection direction,
                 QLabel& targetCount) {
    target.clearBytes();
    {
        WaitCursor wait;
        const QByteArrayView text = source.byteView();
        const PaneText converted = direction == PaneDirection::ToSEQ
                                       ? toSEQText(text.data(), text.size())
                                       : fromSEQText(text.data(), text.size());
        target.setBytes(converted);
    }
    targetCount.setText(ByteCountCaption(target.byteLength()));
}
