/*
 * Runs the modal message boxes. Each function builds a box, blocks in exec() until it is answered
 * and then deletes it; showErrorMessage logs its details and hands over to showMessage. Because
 * exec() runs an event loop, the parent may be gone when it returns, so the box is held in a
 * QPointer.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPointer>

void showMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon,
                 const QString& details) {
    // On the heap and watched: should its owner be deleted while the box is open, the box goes
    // with it and exec() returns without touching it again.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    box->setText(text);
    box->setInformativeText(details);
    box->setIcon(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
    // If the box went with its owner the pointer is null by now, and deleting null does nothing.
    delete box.data();
}

bool askYesNo(QWidget* parent, const QString& text, const QString& title) {
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("questionBox"));
    box->setWindowTitle(title);
    box->setText(text);
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    box->exec();
    // The box is tested before its buttons are read. No, closing the box and losing it with its
    // owner all give false.
    const bool yes = box && box->clickedButton() == box->button(QMessageBox::Yes);
    // The answer has been copied out, as the buttons die with the box.
    delete box.data();
    return yes;
}

void showErrorMessage(QWidget* parent, const QString& details) {
    // Logged before the box opens, so the entry is there while the box still waits. The "%s" keeps
    // percent signs in the details from being read as formats.
    if (!details.isEmpty())
        qWarning("%s", qUtf8Printable(details));
    showMessage(parent, QStringLiteral("There is an error!"), QStringLiteral("Error"),
                MessageIcon::Warning, details);
}
