#include "platform/MessageBox.h"

#include <QMessageBox>

void showMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void showErrorMessage(QWidget* parent)
{
    showMessage(parent, QStringLiteral("There is an error!"), QStringLiteral("Error"),
                MessageIcon::Warning);
}
