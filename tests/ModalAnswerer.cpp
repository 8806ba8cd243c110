/*
 * Answers modal boxes from a timer, because the command under test is blocked in the box's own
 * event loop while the timer still fires. Queuing an answer starts the timer, and each tick looks
 * at the active modal widget, picks its answer, records what it showed and closes it. Answers must
 * therefore be queued before the command runs.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

ModalAnswerer::ModalAnswerer() {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::pressOk() {
    m_answers.append({false, {}, true});
    m_timer.start();
}

void ModalAnswerer::pressCancel() {
    m_answers.append({false, {}, false});
    m_timer.start();
}

void ModalAnswerer::answerInput(const QString& answer, bool accept) {
    m_answers.append({true, answer, accept});
    m_timer.start();
}

void ModalAnswerer::answerEverything(std::function<std::optional<QString>()> inputAnswer) {
    m_answerEverything = std::move(inputAnswer);
    // With a zero interval the timer fires whenever the event loop has no other events waiting.
    m_timer.setInterval(0);
    m_timer.start();
}

void ModalAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    const bool answering = !m_answers.isEmpty() || m_answerEverything;
    if (!modal || !answering || m_handled.contains(modal))
        return;
    // A box stays active until it has closed, so it is marked before the callback or a click can
    // run events; a nested tick then cannot spend a second answer on it. Pointers to destroyed
    // boxes have become null and are dropped here.
    m_handled.removeAll(nullptr);
    m_handled.append(modal);
    Answer answer;
    // Queued answers go first, even when everything is answered. With none queued, a message box
    // keeps the default answer, which accepts.
    if (!m_answers.isEmpty()) {
        answer = m_answers.takeFirst();
    } else if (qobject_cast<QInputDialog*>(modal)) {
        const std::optional<QString> text = m_answerEverything();
        answer = {true, text.value_or(QString()), text.has_value()};
    }
    if (m_answers.isEmpty() && !m_answerEverything)
        m_timer.stop();
    if (onShown)
        onShown();

    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Seen s{QStringLiteral("message"), box->text(), box->windowTitle(), box->icon(), {},
               box->informativeText()};
        for (QAbstractButton* b : box->buttons())
            s.buttons << b->text();
        seen.append(s);
        // OK (or Yes) for an answer that accepts, Cancel (or No) for one that does not, so
        // that a question learns which was pressed.
        QAbstractButton* pressed = nullptr;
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
        seen.append({QStringLiteral("input"),
                     input->labelText(),
                     input->windowTitle(),
                     QMessageBox::NoIcon,
                     {},
                     {}});
        if (auto* edit = input->findChild<QLineEdit*>()) {
            edit->clear();
            // The two encodings agree only for pure ASCII: "é" is one byte in Latin-1 but two in
            // UTF-8, so it is inserted whole, not typed key by key.
            if (answer.text.toLatin1() == answer.text.toUtf8())
                QTest::keyClicks(edit, answer.text);
            else
                edit->insert(answer.text);
        }
        if (answer.accept)
            input->accept();
        else
            input->reject();
        return;
    }
    // Any other modal widget is closed, and a queued answer taken for it is spent.
    seen.append({QStringLiteral("other"),
                 modal->windowTitle(),
                 modal->windowTitle(),
                 QMessageBox::NoIcon,
                 {},
                 {}});
    modal->close();
}
