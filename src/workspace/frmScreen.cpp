#include "workspace/frmScreen.h"

#include "convert/CommodoreScreen.h"
#include "platform/WindowLifetime.h"
#include "workspace/ScreenSource.h"
#include "workspace/ScreenView.h"

#include <QClipboard>
#include <QCloseEvent>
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

    auto* controls = new QHBoxLayout;
    controls->addWidget(optUpper);
    controls->addWidget(optLower);
    controls->addStretch(1);
    controls->addWidget(cmdCopyUnicode);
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
    setTabOrder(cmdCopyUnicode, picScreen);
    optUpper->setFocus();

    m_follow.setSingleShot(true);
    m_follow.setInterval(kFollowDelayMs);
    connect(&m_follow, &QTimer::timeout, this, &frmScreen::refresh);
    connect(optUpper, &QRadioButton::toggled, this, &frmScreen::refresh);
    connect(cmdCopyUnicode, &QPushButton::clicked, this, &frmScreen::copyUnicode);
    refresh();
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

void frmScreen::showEvent(QShowEvent* event) {
    // While hidden the screen does not follow; showing it again catches up.
    refresh();
    QWidget::showEvent(event);
}

void frmScreen::closeEvent(QCloseEvent* event) {
    event->accept();
    discardWindow(this);
}
