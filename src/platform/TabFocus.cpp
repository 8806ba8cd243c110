/*
 * Sorts Tab key presses into focus moves and typed tabs. The box's own setTabChangesFocus handles
 * the focus moves, while an event filter installed on the box uses tabKeyOf to catch Ctrl+Tab
 * before the box sees it.
 */
#include "platform/TabFocus.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

TabKey tabKeyOf(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return TabKey::None;
    // Alt rules a key out first, and Control is tested before Shift, so Ctrl+Shift+Tab is None and
    // not Previous.
    if (mods & Qt::AltModifier)
        return TabKey::None;
    if (mods & Qt::ControlModifier)
        return key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier) ? TabKey::TypeTab
                                                                        : TabKey::None;
    // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift is accepted as well.
    return key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? TabKey::Previous
                                                                       : TabKey::Next;
}

namespace {
// Must be installed on a QPlainTextEdit only, since the filter casts the watched object without a
// check.
class CtrlTabTypesTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            tabKeyOf(static_cast<QKeyEvent*>(event)) == TabKey::TypeTab) {
            auto* box = static_cast<QPlainTextEdit*>(watched);
            if (!box->isReadOnly())
                box->insertPlainText(QStringLiteral("\t"));
            // The key is consumed even in a read-only box, so it has no other effect there.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void letTabMoveFocus(QPlainTextEdit* box) {
    box->setTabChangesFocus(true);
    // The box is the filter's parent, so the filter is deleted with it.
    box->installEventFilter(new CtrlTabTypesTab(box));
}
