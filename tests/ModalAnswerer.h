#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// Answers the modal message and input boxes that a command opens, in the order they appear, and
// records what each one showed. Queue the answers before the command that opens the boxes.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString kind; // "message" or "input"
        QString text; // a message box's text, an input box's prompt
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        QString details; // a message box's informative text
    };

    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next message box is closed with OK.
    void pressOk();
    // The next message box is closed with Cancel (or No).
    void pressCancel();
    // The next input box gets this answer and OK, or Cancel when accept is false.
    void answerInput(const QString& answer, bool accept = true);

    // From now on every box is answered without queued answers: OK for message boxes, and for
    // input boxes the text the function gives, or Cancel when it gives nothing.
    void answerEverything(std::function<std::optional<QString>()> inputAnswer);

    // Runs when a box is seen, before it is answered: to look at the program meanwhile.
    std::function<void()> onShown;

    // Every box seen so far.
    QList<Seen> seen;
    // Answers not used yet: a test that queued too many sees them here.
    int pending() const { return int(m_answers.size()); }

private:
    struct Answer {
        bool input = false;
        QString text;
        bool accept = true;
    };
    void poll();

    QList<Answer> m_answers;
    std::function<std::optional<QString>()> m_answerEverything;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
};
