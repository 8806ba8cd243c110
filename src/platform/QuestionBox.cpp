#include "platform/QuestionBox.h"

#include <QMessageBox>
#include <QPointer>

bool askOkCancel(QWidget* parent, const QString& text, const QString& title) {
    // On the heap and watched, as every message box of the program: should its owner be deleted
    // while the box is open, the box goes with it and counts as Cancel.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    box->setText(text);
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    box->exec();
    const bool agreed = box && box->clickedButton() == box->button(QMessageBox::Ok);
    delete box.data();
    return agreed;
}
