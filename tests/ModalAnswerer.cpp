#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

ModalAnswerer::ModalAnswerer()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::pressOk()
{
    m_answers.append({false, {}, true});
    m_timer.start();
}

void ModalAnswerer::answerInput(const QString& answer, bool accept)
{
    m_answers.append({true, answer, accept});
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_answers.isEmpty() || m_handled.contains(modal))
        return;
    m_handled.append(modal);
    const Answer answer = m_answers.takeFirst();
    if (m_answers.isEmpty())
        m_timer.stop();
    if (onShown)
        onShown();

    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Seen s{QStringLiteral("message"), box->text(), box->windowTitle(), box->icon(), {}};
        for (QAbstractButton* b : box->buttons())
            s.buttons << b->text();
        seen.append(s);
        box->accept();
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        seen.append({QStringLiteral("input"), input->labelText(), input->windowTitle(),
                     QMessageBox::NoIcon, {}});
        if (auto* edit = input->findChild<QLineEdit*>()) {
            edit->clear();
            QTest::keyClicks(edit, answer.text);
        }
        if (answer.accept)
            input->accept();
        else
            input->reject();
        return;
    }
    seen.append({QStringLiteral("other"), modal->windowTitle(), modal->windowTitle(),
                 QMessageBox::NoIcon, {}});
    modal->close();
}
