#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QFileDialog;

// Answers the modal boxes and file dialogs that a command opens, in the order they appear, as a
// user does: through each one's own buttons and name box. It records what each one showed.
// Queue the answers before the command that opens the boxes.
//
// No box waits for ever: one that comes while no answer is queued for it is closed once the
// answerer has looked at it a few times (time enough for a test's own answerer to take it), and
// the test fails naming it when the answerer goes.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString kind; // "message", "input", "file" (a file dialog) or "other"
        QString text; // a message box's text, an input box's prompt, the name typed in a dialog
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        // A message box's informative text; for a file dialog the file it gave, or, when it
        // gave none, "stayed open" (it was then cancelled) or "cancelled".
        QString details;
        // For a file dialog, the file it gave; empty when it gave none.
        QString chosen;
        // Closed by the answerer because no answer was queued for it.
        bool unanswered = false;
    };

    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next message box is closed with OK (or Yes); a file dialog with its Open or Save
    // button as it stands.
    void pressOk();
    // The next message box is closed with Cancel (or No), as is an input box or a file dialog.
    void pressCancel();
    // The next input box gets this answer and OK, or Cancel when accept is false.
    void answerInput(const QString& answer, bool accept = true);
    // The next file dialog gets the path typed into its name box (the name alone when the
    // dialog already shows the path's folder) and then its Open or Save button. A question the
    // dialog asks then (whether to replace a file) takes the answer queued after this one.
    void answerFile(const QString& path);

    // From now on every box is answered without queued answers: OK for message boxes, Cancel
    // for file dialogs, and for input boxes the text the function gives, or Cancel when it gives
    // nothing.
    void answerEverything(std::function<std::optional<QString>()> inputAnswer);

    // Runs when a box is seen, before it is answered: to look at the program meanwhile.
    std::function<void()> onShown;

    // Every box seen so far.
    QList<Seen> seen;
    // Answers not used yet: a test that queued too many sees them here.
    int pending() const { return int(m_answers.size()); }

private:
    enum class Kind { Message, Input, File };
    struct Answer {
        Kind kind = Kind::Message;
        QString text;
        bool accept = true;
    };
    void poll();
    void answer(QWidget* modal, const Answer& answer);
    void answerFileDialog(QFileDialog* dialog, const Answer& answer);
    void closeUnanswered(QWidget* modal);

    QList<Answer> m_answers;
    std::function<std::optional<QString>()> m_answerEverything;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
    // The box that came with no answer for it, and how many looks it has stood so.
    QPointer<QWidget> m_waiting;
    int m_looksWaited = 0;
};
