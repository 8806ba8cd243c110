#include "workspace/frmScreen.h"

#include "convert/CommodoreScreen.h"
#include "files/DocumentFiles.h"
#include "platform/FileLayer.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/WindowLifetime.h"
#include "workspace/ScreenPicture.h"
#include "workspace/ScreenSource.h"
#include "workspace/ScreenView.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmScreen::frmScreen(QWidget* owner, const ScreenSource& source)
    : QWidget(owner, Qt::Tool), m_source(source) {
    setObjectName(QStringLiteral("frmScreen"));
    setWindowTitle(QStringLiteral("Commodore Screen"));

    picScreen = new ScreenView(this);
    picScreen->setObjectName(QStringLiteral("picScreen"));
    optUpper = new QRadioButton(QStringLiteral("Upper case / graphics"), this);
    optUpper->setObjectName(QStringLiteral("optUpper"));
    optUpper->setChecked(true);
    optLower = new QRadioButton(QStringLiteral("Lower / upper case"), this);
    optLower->setObjectName(QStringLiteral("optLower"));
    cmdCopyUnicode = new QPushButton(QStringLiteral("Copy as &Unicode"), this);
    cmdCopyUnicode->setObjectName(QStringLiteral("cmdCopyUnicode"));
    cmdCopyPicture = new QPushButton(QStringLiteral("Copy as &Picture"), this);
    cmdCopyPicture->setObjectName(QStringLiteral("cmdCopyPicture"));
    cmdSavePicture = new QPushButton(QStringLiteral("Save Picture..."), this);
    cmdSavePicture->setObjectName(QStringLiteral("cmdSavePicture"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(optUpper);
    controls->addWidget(optLower);
    controls->addStretch(1);
    controls->addWidget(cmdCopyUnicode);
    controls->addWidget(cmdCopyPicture);
    controls->addWidget(cmdSavePicture);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picScreen, 1);
    auto* controlsMargin = new QHBoxLayout;
    controlsMargin->setContentsMargins(8, 0, 8, 0);
    controlsMargin->addLayout(controls);
    layout->addLayout(controlsMargin);

    // Opens at two pixels per screen pixel, however small a share of the desktop that leaves.
    resize(layout->sizeHint());

    setTabOrder(optUpper, optLower);
    setTabOrder(optLower, cmdCopyUnicode);
    setTabOrder(cmdCopyUnicode, cmdCopyPicture);
    setTabOrder(cmdCopyPicture, cmdSavePicture);
    setTabOrder(cmdSavePicture, picScreen);
    optUpper->setFocus();

    m_follow.setSingleShot(true);
    m_follow.setInterval(kFollowDelayMs);
    connect(&m_follow, &QTimer::timeout, this, &frmScreen::refresh);
    connect(optUpper, &QRadioButton::toggled, this, &frmScreen::refresh);
    connect(cmdCopyUnicode, &QPushButton::clicked, this, &frmScreen::copyUnicode);
    connect(cmdCopyPicture, &QPushButton::clicked, this, &frmScreen::copyPicture);
    connect(cmdSavePicture, &QPushButton::clicked, this, &frmScreen::savePicture);
    // The first showing draws the screen.
}

CharSet frmScreen::startSet() const {
    return optLower->isChecked() ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

void frmScreen::sourceChanged() {
    // A timer already running takes this change too; it is never pushed back, so steady typing
    // still sees the screen follow.
    if (isVisible() && !m_follow.isActive())
        m_follow.start();
}

void frmScreen::refresh() {
    m_follow.stop();
    CommodoreScreen screen(startSet());
    screen.print(m_source.screenBytes());
    picScreen->setScreen(std::move(screen));
}

void frmScreen::copyUnicode() {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(picScreen->screen().unicodeRows()));
}

QImage frmScreen::picture() const {
    return screenPicture::whole(picScreen->screen(), 1);
}

void frmScreen::copyPicture() {
    if (const auto refused = screenPicture::refusalOf(picScreen->screen()))
        return showErrorMessage(this, *refused);
    QImage copy;
    {
        WaitCursor wait;
        copy = picture();
    }
    if (copy.isNull())
        return showErrorMessage(this, QStringLiteral("There is not enough memory for the picture"));
    QGuiApplication::clipboard()->setImage(copy);
}

void frmScreen::savePicture() {
    // A screen that cannot be a picture is refused before a name is asked for.
    if (const auto refused = screenPicture::refusalOf(picScreen->screen()))
        return showErrorMessage(this, *refused);
    QFileDialog dialog(this, QStringLiteral("Save Picture"));
    dialog.setObjectName(QStringLiteral("savePictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // Written through the safe save, and only once the picture is whole: an existing file is
    // replaced only by a complete PNG.
    std::optional<FileRefusal> refused;
    {
        WaitCursor wait;
        const screenPicture::Png png = screenPicture::pngOf(picScreen->screen());
        if (!png.failure.isEmpty())
            refused = FileRefusal{path, png.failure};
        else
            refused = writeFileExactly(FileLayer::system(), path, png.bytes);
    }
    if (refused)
        showErrorMessage(this, refused->text());
}

void frmScreen::showEvent(QShowEvent* event) {
    // While hidden the screen does not follow; showing it again catches up.
    refresh();
    QWidget::showEvent(event);
}

void frmScreen::closeEvent(QCloseEvent* event) {
    event->accept();
    discardWindow(this);
}
