#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPointer>

void showMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
    // On the heap and watched: should its owner be deleted while the box is open, the box goes
    // with it and exec() returns without touching it again.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    box->setText(text);
    box->setIcon(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
    delete box.data();
}

void showErrorMessage(QWidget* parent) {
    showMessage(parent, QStringLiteral("There is an error!"), QStringLiteral("Error"),
                MessageIcon::Warning);
}
