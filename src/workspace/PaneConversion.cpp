#include "workspace/PaneConversion.h"

#include "convert/PetsciiRules.h"
#include "platform/WaitCursor.h"
#include "workspace/BytePane.h"
#include "workspace/PaneCount.h"

void convertPane(const BytePane& source, BytePane& target, PaneDirection direction,
                 QLabel& targetCount) {
    // The old text goes first, so that the two never need memory at once.
    target.clearBytes();
    {
        WaitCursor wait;
        const QByteArrayView text = source.byteView();
        target.setBytes(direction == PaneDirection::ToSEQ ? toSEQText(text) : fromSEQText(text));
    }
    showPaneCount(target, targetCount);
}
