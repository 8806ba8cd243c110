#include "prefs/PaneFontCommands.h"

#include "platform/AppTitle.h"
#include "prefs/FontAnswer.h"
#include "prefs/PaneStyle.h"

#include <QInputDialog>
#include <QPointer>

namespace {
QString ask(QWidget* parent, const QString& question) {
    // On the heap and watched, as the message boxes are: an owner deleted while the box is open
    // takes the box with it, and exec() returns without touching it again.
    QPointer<QInputDialog> box = new QInputDialog(parent);
    box->setObjectName(QStringLiteral("inputBox"));
    box->setWindowTitle(appTitle());
    box->setLabelText(question);
    box->setInputMode(QInputDialog::TextInput);
    box->setTextValue(QString());
    const bool accepted = box->exec() == QDialog::Accepted && box;
    const QString answer = accepted ? box->textValue() : QString();
    delete box.data();
    return answer;
}
} // namespace

void askPaneFace(QWidget* parent, PaneStyle& pane) {
    const auto face = faceForAnswer(
        ask(parent, QStringLiteral("Enter Font: 1 Arial, 2 Courier New, 3 MS Sans Serif")));
    if (!face)
        return;
    QFont font = pane.paneFont();
    font.setFamily(*face);
    pane.setPaneFont(font);
}

void askPaneFontSize(QWidget* parent, PaneStyle& pane) {
    const auto size = sizeForAnswer(ask(parent, QStringLiteral("Enter a font size (5-40)")));
    if (!size)
        return;
    QFont font = pane.paneFont();
    font.setPointSizeF(*size);
    pane.setPaneFont(font);
}
