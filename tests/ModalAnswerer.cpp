/*
 * A timer running in the event loop of whatever box is open lets this code work while the test
 * itself is blocked inside the command that opened it. Each tick looks at the active modal widget,
 * pairs a new one with the next queued answer, and hands the pair on through a queued call that
 * records the box in seen and then operates its widgets. A box with no answer is counted over
 * successive ticks and finally closed with a mark, which the destructor turns into a test failure.
 * Ticks need a running event loop on this object's thread, so answers are queued before the
 * command starts.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

namespace {

// Looks a box may stand with no answer queued before the answerer closes it: enough for an
// answerer of the test's own, looking as often, to have taken it first.
constexpr int kLooksBeforeClosing = 20;

// Gives the first button of that role, or null when there is no such button or no button box at
// all, so callers can pass an unchecked findChild result.
QAbstractButton* buttonOfRole(const QDialogButtonBox* buttons, QDialogButtonBox::ButtonRole role) {
    if (!buttons)
        return nullptr;
    for (QAbstractButton* b : buttons->buttons())
        if (buttons->buttonRole(b) == role)
            return b;
    return nullptr;
}

// What a box shows, as the record keeps it.
ModalAnswerer::Seen seenOf(const QWidget* modal) {
    ModalAnswerer::Seen s;
    s.kind = QStringLiteral("other");
    s.text = modal->windowTitle();
    s.title = modal->windowTitle();
    if (const auto* box = qobject_cast<const QMessageBox*>(modal)) {
        s.kind = QStringLiteral("message");
        s.text = box->text();
        s.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            s.buttons << b->text();
        s.details = box->informativeText();
    } else if (const auto* input = qobject_cast<const QInputDialog*>(modal)) {
        s.kind = QStringLiteral("input");
        s.text = input->labelText();
    } else if (qobject_cast<const QFileDialog*>(modal)) {
        s.kind = QStringLiteral("file");
        // Stays empty unless a name is typed later; the window title is kept in title alone.
        s.text.clear();
    }
    return s;
}

} // namespace

ModalAnswerer::ModalAnswerer() {
    // At 5 ms a look, the 20 looks allowed to an unanswered box come to about 100 ms.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() {
    // Only the first unanswered box is reported, though seen holds them all.
    for (const Seen& s : std::as_const(seen)) {
        if (!s.unanswered)
            continue;
        const QString what = QStringLiteral("a %1 box came with no answer queued for it and was "
                                            "closed: \"%2\" (%3)")
                                 .arg(s.kind, s.text, s.title);
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        break;
    }
}

// The Message kind also matters for a file dialog: with it no name is typed, and the dialog is
// accepted with what it already holds.
void ModalAnswerer::pressOk() {
    m_answers.append({Kind::Message, {}, true});
}

void ModalAnswerer::pressCancel() {
    m_answers.append({Kind::Message, {}, false});
}

void ModalAnswerer::answerInput(const QString& answer, bool accept) {
    m_answers.append({Kind::Input, answer, accept});
}

void ModalAnswerer::answerFile(const QString& path) {
    m_answers.append({Kind::File, path, true});
}

// Answers still in the queue are used up before the function is asked. With an interval of 0 the
// look comes round whenever the event loop has nothing else to do.
void ModalAnswerer::answerEverything(std::function<std::optional<QString>()> inputAnswer) {
    m_answerEverything = std::move(inputAnswer);
    m_timer.setInterval(0);
}

void ModalAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A box stays the active one until its queued answer has run, so without the handled list the
    // next tick would spend a second answer on it.
    if (!modal || !modal->isVisible() || m_handled.contains(modal))
        return;
    std::optional<Answer> next;
    if (!m_answers.isEmpty()) {
        // The first answer goes to whichever box is up, whatever kind it was queued as.
        next = m_answers.takeFirst();
    } else if (m_answerEverything) {
        if (qobject_cast<QInputDialog*>(modal)) {
            const std::optional<QString> text = m_answerEverything();
            next = Answer{Kind::Input, text.value_or(QString()), text.has_value()};
        } else {
            // OK for a message box; a file dialog is cancelled.
            next = Answer{Kind::Message, {}, !qobject_cast<QFileDialog*>(modal)};
        }
    }
    // A QPointer turns null when its box is destroyed, so this drops the entries of boxes that are
    // gone.
    m_handled.removeAll(nullptr);
    if (!next) {
        // A different box starts its own count; the same one keeps counting, and is closed on its
        // 20th look unless an answer arrives first.
        if (modal != m_waiting) {
            m_waiting = modal;
            m_looksWaited = 0;
        }
        if (++m_looksWaited >= kLooksBeforeClosing) {
            m_handled.append(modal);
            closeUnanswered(modal);
        }
        return;
    }
    m_handled.append(modal);
    // Answered once this look is over: an answer may open a box of its own (a file dialog's
    // question whether to replace a file), and the answerer must look on meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(modal), given = *next] {
            // The box may have been destroyed between the look and this call.
            if (target)
                answer(target, given);
        },
        Qt::QueuedConnection);
}

void ModalAnswerer::answer(QWidget* modal, const Answer& answer) {
    if (onShown)
        onShown();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.append(seenOf(box));
        // OK (or Yes) for an answer that accepts, Cancel (or No) for one that does not, so
        // that a question learns which was pressed.
        QAbstractButton* pressed = nullptr;
        // The first fitting button wins. A box with only OK has none that fits a refusal, so it is
        // rejected directly below.
        for (QAbstractButton* b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            const bool fits = answer.accept
                                  ? role == QMessageBox::AcceptRole || role == QMessageBox::YesRole
                                  : role == QMessageBox::RejectRole || role == QMessageBox::NoRole;
            if (fits && !pressed)
                pressed = b;
        }
        if (pressed)
            pressed->click();
        else if (answer.accept)
            box->accept();
        else
            box->reject();
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        seen.append(seenOf(input));
        if (auto* edit = input->findChild<QLineEdit*>()) {
            edit->clear();
            // The two encodings agree only for pure ASCII, which is typed key by key. An "é" is
            // one byte in Latin-1 and two in UTF-8, so such text is inserted whole.
            if (answer.text.toLatin1() == answer.text.toUtf8())
                QTest::keyClicks(edit, answer.text);
            else
                edit->insert(answer.text);
        }
        const auto* buttons = input->findChild<QDialogButtonBox*>();
        if (QAbstractButton* b =
                buttonOfRole(buttons, answer.accept ? QDialogButtonBox::AcceptRole
                                                    : QDialogButtonBox::RejectRole))
            b->click();
        else if (answer.accept)
            input->accept();
        else
            input->reject();
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        answerFileDialog(dialog, answer);
        return;
    }
    seen.append(seenOf(modal));
    modal->close();
}

void ModalAnswerer::answerFileDialog(QFileDialog* dialog, const Answer& answer) {
    seen.append(seenOf(dialog));
    // An index, not a reference: a question opened by the click below appends its own record,
    // which may move the list's elements.
    const qsizetype at = seen.size() - 1;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QAbstractButton* accept = buttonOfRole(buttons, QDialogButtonBox::AcceptRole);
    QAbstractButton* cancel = buttonOfRole(buttons, QDialogButtonBox::RejectRole);
    if (!name || !accept || !cancel) {
        seen[at].details = QStringLiteral("has no name box or buttons");
        dialog->reject();
        return;
    }
    if (!answer.accept) {
        seen[at].details = QStringLiteral("cancelled");
        cancel->click();
        return;
    }
    if (answer.kind == Kind::File) {
        // The user clicks into the name box and types the name over what it holds.
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
        name->setFocus(Qt::MouseFocusReason);
        const QFileInfo target(answer.text);
        // With the dialog showing /tmp/t, the path /tmp/t/a.prg is typed as a.prg; from any other
        // folder the whole path is typed.
        const bool inShownFolder = target.absolutePath() ==
                                   QFileInfo(dialog->directory().absolutePath()).absoluteFilePath();
        const QString typed = inShownFolder ? target.fileName() : answer.text;
        seen[at].text = typed;
        name->selectAll();
        QTest::keyClicks(name, typed);
    }
    // The click can run a nested event loop and return after the dialog has been deleted, so it is
    // checked before being touched again.
    const QPointer<QFileDialog> watched(dialog);
    accept->click();
    if (!watched)
        return;
    if (!dialog->isVisible() && dialog->result() == QDialog::Accepted) {
        seen[at].chosen = dialog->selectedFiles().value(0);
        seen[at].details = seen[at].chosen;
        return;
    }
    // Still open (it went into a folder of that name, or the name was refused): cancelled, so
    // that the command goes on; the record says so.
    seen[at].details = QStringLiteral("stayed open");
    if (dialog->isVisible())
        cancel->click();
}

// Called straight from the look, so onShown does not run for such a box.
void ModalAnswerer::closeUnanswered(QWidget* modal) {
    Seen s = seenOf(modal);
    s.unanswered = true;
    seen.append(s);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}
