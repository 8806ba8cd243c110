#include "workspace/PaneConversion.h"

#include "convert/NamedCodes.h"
#include "convert/PetsciiRules.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "workspace/BytePane.h"
#include "workspace/PaneCount.h"

#include <optional>

namespace {

// The notation both ways; nothing, with the reason, for text that is no notation.
std::optional<QByteArray> namedConversion(QByteArrayView text, PaneDirection direction,
                                          QString* reason) {
    if (direction == PaneDirection::FromSEQ)
        return namedTextOf(text);
    NamedTextError error;
    auto petscii = petsciiOfNamedText(text, &error);
    if (!petscii)
        *reason = error.text();
    return petscii;
}

} // namespace

void convertPane(const BytePane& source, BytePane& target, PaneDirection direction,
                 QLabel& targetCount, PaneNotation notation, QWidget* owner) {
    if (notation == PaneNotation::NamedCodes) {
        QString reason;
        std::optional<QByteArray> converted;
        {
            WaitCursor wait;
            converted = namedConversion(source.byteView(), direction, &reason);
            if (converted)
                target.setBytes(*converted);
        }
        if (!converted) {
            showErrorMessage(owner, reason);
            return;
        }
        showPaneCount(target, targetCount);
        return;
    }
    // The old text goes first, so that the two never need memory at once.
    target.clearBytes();
    {
        WaitCursor wait;
        const QByteArrayView text = source.byteView();
        target.setBytes(direction == PaneDirection::ToSEQ ? toSEQText(text) : fromSEQText(text));
    }
    showPaneCount(target, targetCount);
}
