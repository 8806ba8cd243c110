#include "help/HelpWindow.h"

#include "io/FileLayer.h"
#include "platform/CaptionButton.h"
#include "platform/ControlFactory.h"
#include "platform/MessageBox.h"
#include "platform/TabFocus.h"
#include "platform/Twips.h"
#include "platform/WidgetColors.h"
#include "platform/WindowLifetime.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>

#ifndef TEXTCONVERT_DATA_FROM_BIN
#define TEXTCONVERT_DATA_FROM_BIN "../share/textconvert"
#endif

HelpWindow::HelpWindow(QWidget* owner, const HelpWindowLayout& layout, FileLayer& files)
    : QWidget(owner, Qt::Tool) {
    setObjectName(QString::fromLatin1(layout.objectName));
    setWindowTitle(layout.caption);
    setFont(sansSerifFont(8.25));
    setBackgroundColor(this, colorFromBgr(kPaneBackground));
    if (layout.left >= 0)
        setGeometry(twipsRect(layout.left, layout.top, layout.width, layout.height));
    else
        resize(twipsToPixels(layout.width), twipsToPixels(layout.height));

    txtHelp = new QPlainTextEdit(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setGeometry(
        twipsRect(layout.textLeft, layout.textTop, layout.textWidth, layout.textHeight));
    txtHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    letTabMoveFocus(txtHelp);
    setEditBackgroundColor(txtHelp, colorFromBgr(kWindowBackground));

    m_button = placeButton(this, layout.buttonName, layout.buttonCaption,
                           twipsRect(layout.buttonLeft, layout.buttonTop, 1215, 495));
    connect(m_button, &QPushButton::clicked, this, &QWidget::hide);
    (layout.focusOnButton ? static_cast<QWidget*>(m_button) : txtHelp)->setFocus();

    // The start folder's file first, then the installed one beside the program.
    const auto text = readHelpFile(files, layout.fileName);
    if (text) {
        txtHelp->setPlainText(*text);
        return;
    }
    if (const auto installed =
            readHelpFile(files, QDir(installedDataFolder()).filePath(layout.fileName))) {
        txtHelp->setPlainText(*installed);
        return;
    }
    // The error names the file of the start folder, the first place looked in, with the
    // reason its one reading gave.
    showErrorMessage(owner, QFileInfo(layout.fileName).absoluteFilePath() + QStringLiteral(": ") +
                                text.error());
    // With nothing to show the window never appears; the next opening tries the files again.
    m_unreadable = true;
    discardWindow(this);
}

QString HelpWindow::installedDataFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(TEXTCONVERT_DATA_FROM_BIN));
}

void HelpWindow::setVisible(bool visible) {
    if (visible && m_unreadable)
        return;
    QWidget::setVisible(visible);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Escape and Ctrl+W close the window as its close box does.
    const bool ctrlW = event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier;
    if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) || ctrlW) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

Expected<QString, QString> HelpWindow::readHelpFile(FileLayer& files, const QString& fileName) {
    // A regular file only: a pipe or a device in its place could block the program.
    auto input = files.openBinary(fileName, FileLayer::IfMissing::Refuse);
    if (!input)
        return unexpected(input.error());
    const qint64 length = input->size();
    auto bytes = input->read(0, length);
    if (!bytes)
        return unexpected(bytes.error());
    if (bytes->size() != length)
        return unexpected(QStringLiteral("It could not be read whole"));
    if (auto closed = input->close(); !closed)
        return unexpected(closed.error());
    bytes->replace("\r\n", "\n");
    bytes->replace('\r', '\n');
    // One character per byte of the 8-bit code page.
    return QString::fromLatin1(*bytes);
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    // The close box discards the window; the next opening makes a new one.
    event->accept();
    discardWindow(this);
}
