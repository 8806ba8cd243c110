/*
 * Each command reads the source through its byte view, converts it in one go, fills the target and
 * then refreshes the count label. Conversions that can be refused finish before the target is
 * touched, so a refusal leaves its old text; the others empty the target first to save memory.
 * Source and target must therefore be different panes, or the source would be emptied before it is
 * read. The wait cursor lives in an inner block so that it has ended before a message box opens.
 */
#include "workspace/PaneConversion.h"

#include "base/Expected.h"
#include "convert/BasicProgram.h"
#include "convert/NamedCodes.h"
#include "convert/PetsciiRules.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "workspace/BytePane.h"
#include "workspace/PaneCount.h"

#include <optional>

namespace {

// The notation both ways; the reason for text that is no notation.
Expected<QByteArray, QString> namedConversion(QByteArrayView text, PaneDirection direction) {
    // This direction has no failure; only reading the notation back can be refused, and then the
    // error is reduced to its text.
    if (direction == PaneDirection::FromSEQ)
        return namedTextOf(text);
    auto petscii = petsciiOfNamedText(text);
    if (!petscii)
        return unexpected(petscii.error().text());
    return std::move(*petscii);
}

} // namespace

bool convertPane(const BytePane& source, BytePane& target, PaneDirection direction,
                 QLabel& targetCount, PaneNotation notation, QWidget* owner) {
    if (notation == PaneNotation::NamedCodes) {
        // It is declared outside the block because the result is still needed once the wait cursor
        // is gone.
        Expected<QByteArray, QString> converted = QByteArray();
        {
            WaitCursor wait;
            converted = namedConversion(source.byteView(), direction);
            // Old and new text are both in memory here, the price of keeping the target intact on
            // a refusal.
            if (converted)
                target.setBytes(*converted);
        }
        if (!converted) {
            showErrorMessage(owner, converted.error());
            return false;
        }
        showPaneCount(target, targetCount);
        return true;
    }
    // The old text goes first, so that the two never need memory at once.
    target.clearBytes();
    {
        WaitCursor wait;
        // The view stays valid through setBytes because only the target changes.
        const QByteArrayView text = source.byteView();
        target.setBytes(direction == PaneDirection::ToSEQ ? toSEQText(text) : fromSEQText(text));
    }
    showPaneCount(target, targetCount);
    return true;
}

void listBasicPane(const BytePane& source, BytePane& target, QLabel& targetCount, QWidget* owner) {
    QStringList warnings;
    {
        WaitCursor wait;
        // The old text goes first, so that the two never need memory at once.
        target.clearBytes();
        BasicListing listing = listingOfProgram(source.byteView());
        // The warnings outlive the listing so that the box can come last, over a pane and count
        // that are already up to date.
        warnings = std::move(listing.warnings);
        target.setBytes(listing.text);
    }
    showPaneCount(target, targetCount);
    if (!warnings.isEmpty())
        showMessage(owner,
                    QStringLiteral("The listing cannot keep everything of this program: making "
                                   "the program from it would give other bytes."),
                    appTitle(), MessageIcon::Warning, warnings.join(QLatin1Char('\n')));
}

bool makeBasicPane(const BytePane& source, BytePane& target, QLabel& targetCount, QWidget* owner) {
    Expected<QByteArray, NamedTextError> prg = QByteArray();
    QStringList warnings;
    {
        WaitCursor wait;
        prg = programOfListing(source.byteView(), {}, &warnings);
        if (prg)
            target.setBytes(*prg);
    }
    // The count label is left alone, as the target still holds its old bytes; warnings gathered
    // before the error are not shown.
    if (!prg) {
        showErrorMessage(owner, prg.error().text());
        return false;
    }
    showPaneCount(target, targetCount);
    if (!warnings.isEmpty())
        showMessage(owner, warnings.join(QLatin1Char('\n')), appTitle(), MessageIcon::Warning);
    return true;
}
