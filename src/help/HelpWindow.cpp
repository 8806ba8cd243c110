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
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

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

    if (const auto text = readHelpFile(files, layout.fileName))
        txtHelp->setPlainText(*text);
    else
        showErrorMessage(owner, QFileInfo(layout.fileName).absoluteFilePath() +
                                    QStringLiteral(": ") + text.error());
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
