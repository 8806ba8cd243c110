#include "prefs/PaneFontCommands.h"

#include "platform/AppTitle.h"
#include "prefs/FontAnswer.h"
#include "workspace/BytePane.h"

#include <QInputDialog>

namespace {
QString ask(QWidget* parent, const QString& question) {
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("inputBox"));
    box.setWindowTitle(appTitle());
    box.setLabelText(question);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(QString());
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}
} // namespace

void askPaneFace(QWidget* parent, BytePane& pane) {
    const auto face = faceForAnswer(
        ask(parent, QStringLiteral("Enter Font: 1 Arial, 2 Courier New, 3 MS Sans Serif")));
    if (!face)
        return;
    QFont font = pane.paneFont();
    font.setFamily(*face);
    pane.setPaneFont(font);
}

void askPaneFontSize(QWidget* parent, BytePane& pane) {
    const auto size = sizeForAnswer(ask(parent, QStringLiteral("Enter a font size (5-40)")));
    if (!size)
        return;
    QFont font = pane.paneFont();
    font.setPointSizeF(*size);
    pane.setPaneFont(font);
}
