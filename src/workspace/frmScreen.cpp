/*
 * Draws the bytes a ScreenSource supplies as a printed Commodore screen, and can replay them at a
 * chosen speed or export the picture. A change in the source passes through sourceChanged and a
 * single-shot timer to refresh, which prints the whole stream anew; the copy and save commands
 * take whatever picScreen holds at that moment. Whether m_play is set tells the two modes apart:
 * while it is, playFrame feeds the view bit by bit and refresh only ends the replay. Showing the
 * window draws the screen, and hiding it drops a replay.
 */
#include "workspace/frmScreen.h"

#include "convert/C64ColorNames.h"
#include "convert/CommodoreScreen.h"
#include "convert/ScreenPlay.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/ProgramSettings.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/WindowLifetime.h"
#include "render/ScreenPicture.h"
#include "workspace/ScreenSource.h"
#include "workspace/ScreenView.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString kBackgroundKey = QStringLiteral("screen/background");
const QString kBorderKey = QStringLiteral("screen/border");

// The sixteen colours, each with a swatch as it shows on the screen and its name.
void fillColors(QComboBox* box) {
    // Items go in by colour number, so a box's index is the colour itself; look and the stored
    // settings rely on that.
    for (int color = 0; color < 16; ++color) {
        QPixmap swatch(16, 12);
        swatch.fill(QColor::fromRgb(kC64Rgb[std::size_t(color)]));
        QString name = QString(colorName(std::uint8_t(color)));
        name[0] = name[0].toUpper();
        box->addItem(QIcon(swatch), name);
    }
}

// A stored value counts only if it reads as a number from 0 to 15: a missing key or a stored 16
// gives the fallback.
std::uint8_t storedColor(const QSettings& settings, const QString& key, std::uint8_t fallback) {
    bool ok = false;
    const int color = settings.value(key).toInt(&ok);
    return ok && color >= 0 && color <= 15 ? std::uint8_t(color) : fallback;
}

QLabel* labelFor(QWidget* owner, const QString& text, const char* name, QWidget* buddy) {
    auto* label = new QLabel(text, owner);
    label->setObjectName(QLatin1String(name));
    // The buddy takes the focus when the label's access key is pressed.
    label->setBuddy(buddy);
    return label;
}

} // namespace

frmScreen::frmScreen(QWidget* owner, const ScreenSource& source, FileLayer& files)
    : QWidget(owner, Qt::Tool), m_source(source), m_files(files) {
    setObjectName(QStringLiteral("frmScreen"));
    setWindowTitle(QStringLiteral("Commodore Screen"));

    picScreen = new ScreenView(this);
    picScreen->setObjectName(QStringLiteral("picScreen"));
    optAuto = new QRadioButton(QStringLiteral("Automatic"), this);
    optAuto->setObjectName(QStringLiteral("optAuto"));
    // Checked before the toggled signals are connected further down, so nothing is drawn while the
    // window is still being built.
    optAuto->setChecked(true);
    optUpper = new QRadioButton(QStringLiteral("Upper case / graphics"), this);
    optUpper->setObjectName(QStringLiteral("optUpper"));
    optLower = new QRadioButton(QStringLiteral("Lower / upper case"), this);
    optLower->setObjectName(QStringLiteral("optLower"));
    cmdCopyUnicode = new QPushButton(QStringLiteral("Copy as &Unicode"), this);
    cmdCopyUnicode->setObjectName(QStringLiteral("cmdCopyUnicode"));
    cmdCopyPicture = new QPushButton(QStringLiteral("Copy as &Picture"), this);
    cmdCopyPicture->setObjectName(QStringLiteral("cmdCopyPicture"));
    cmdSavePicture = new QPushButton(QStringLiteral("Save Picture..."), this);
    cmdSavePicture->setObjectName(QStringLiteral("cmdSavePicture"));

    cboBackground = new QComboBox(this);
    cboBackground->setObjectName(QStringLiteral("cboBackground"));
    fillColors(cboBackground);
    lblBackground = labelFor(this, QStringLiteral("&Background:"), "lblBackground", cboBackground);
    cboBorder = new QComboBox(this);
    cboBorder->setObjectName(QStringLiteral("cboBorder"));
    fillColors(cboBorder);
    lblBorder = labelFor(this, QStringLiteral("Bor&der:"), "lblBorder", cboBorder);
    const auto settings = programSettings();
    // Set before colorsChosen is connected, so loading the stored colours neither writes them back
    // nor draws.
    cboBackground->setCurrentIndex(
        storedColor(*settings, kBackgroundKey, CommodoreScreen::kBackground));
    cboBorder->setCurrentIndex(storedColor(*settings, kBorderKey, CommodoreScreen::kBorder));
    cboSpeed = new QComboBox(this);
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    // playSpeed casts the box's index straight to PlaySpeed, so these items must stand in the
    // order of that enum's values.
    for (const char* speed : {"300 baud", "1200 baud", "2400 baud", "9600 baud"})
        cboSpeed->addItem(QLatin1String(speed));
    cboSpeed->addItem(QStringLiteral("As fast as drawn"));
    cboSpeed->setCurrentIndex(int(PlaySpeed::Baud2400));
    lblSpeed = labelFor(this, QStringLiteral("Sp&eed:"), "lblSpeed", cboSpeed);
    cmdPlay = new QPushButton(QStringLiteral("Pla&y"), this);
    cmdPlay->setObjectName(QStringLiteral("cmdPlay"));

    auto* sets = new QHBoxLayout;
    sets->addWidget(optAuto);
    sets->addWidget(optUpper);
    sets->addWidget(optLower);
    sets->addStretch(1);
    auto* colors = new QHBoxLayout;
    colors->addWidget(lblBackground);
    colors->addWidget(cboBackground);
    colors->addSpacing(8);
    colors->addWidget(lblBorder);
    colors->addWidget(cboBorder);
    colors->addStretch(1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(lblSpeed);
    commands->addWidget(cboSpeed);
    commands->addWidget(cmdPlay);
    commands->addStretch(1);
    commands->addWidget(cmdCopyUnicode);
    commands->addWidget(cmdCopyPicture);
    commands->addWidget(cmdSavePicture);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    // The only stretch in the column: extra height goes to the picture, and the controls keep
    // theirs.
    layout->addWidget(picScreen, 1);
    auto* controlsMargin = new QVBoxLayout;
    controlsMargin->setContentsMargins(8, 0, 8, 0);
    controlsMargin->addLayout(sets);
    controlsMargin->addLayout(colors);
    controlsMargin->addLayout(commands);
    layout->addLayout(controlsMargin);

    // Opens at two pixels per screen pixel, however small a share of the desktop that leaves.
    resize(layout->sizeHint());

    setTabOrder(optAuto, optUpper);
    setTabOrder(optUpper, optLower);
    setTabOrder(optLower, cboBackground);
    setTabOrder(cboBackground, cboBorder);
    setTabOrder(cboBorder, cboSpeed);
    setTabOrder(cboSpeed, cmdPlay);
    setTabOrder(cmdPlay, cmdCopyUnicode);
    setTabOrder(cmdCopyUnicode, cmdCopyPicture);
    setTabOrder(cmdCopyPicture, cmdSavePicture);
    setTabOrder(cmdSavePicture, picScreen);
    optAuto->setFocus();

    // Started before m_clock can read it. It measures elapsed time and gives no time of day.
    m_monotonic.start();
    m_clock = [this] { return m_monotonic.elapsed(); };
    // One shot for each wait: followIfDue starts it again itself when time is still left.
    m_follow.setSingleShot(true);
    m_follow.setInterval(kFollowDelayMs);
    connect(&m_follow, &QTimer::timeout, this, &frmScreen::followIfDue);
    m_frame.setTimerType(Qt::PreciseTimer);
    m_frame.setInterval(kFrameMs);
    connect(&m_frame, &QTimer::timeout, this, &frmScreen::playFrame);
    for (QRadioButton* option : {optAuto, optUpper, optLower})
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            // A new choice toggles two buttons, one off and one on; acting only on the one going
            // on draws once.
            if (checked)
                refresh();
        });
    connect(cboBackground, &QComboBox::currentIndexChanged, this, &frmScreen::colorsChosen);
    connect(cboBorder, &QComboBox::currentIndexChanged, this, &frmScreen::colorsChosen);
    connect(cmdPlay, &QPushButton::clicked, this, [this] {
        if (isPlaying())
            stopPlaying();
        else
            play();
    });
    connect(cmdCopyUnicode, &QPushButton::clicked, this, &frmScreen::copyUnicode);
    connect(cmdCopyPicture, &QPushButton::clicked, this, &frmScreen::copyPicture);
    connect(cmdSavePicture, &QPushButton::clicked, this, &frmScreen::savePicture);
    // The first showing draws the screen.
}

frmScreen::~frmScreen() = default;

// The three buttons share a parent, which makes them exclude one another, so when neither of the
// two tested is checked the choice is Automatic.
SetChoice frmScreen::setChoice() const {
    if (optUpper->isChecked())
        return SetChoice::Upper;
    if (optLower->isChecked())
        return SetChoice::Lower;
    return SetChoice::Automatic;
}

CharSet frmScreen::startSet() const {
    return startSetOf(setChoice(), m_source.screenBytes());
}

ScreenLook frmScreen::look() const {
    return ScreenLook{setChoice(), std::uint8_t(cboBackground->currentIndex()),
                      std::uint8_t(cboBorder->currentIndex())};
}

PlaySpeed frmScreen::playSpeed() const {
    return PlaySpeed(cboSpeed->currentIndex());
}

void frmScreen::sourceChanged() {
    // A change already waiting takes this one too; its time is never pushed back, so steady
    // typing still sees the screen follow. A replay goes on with the bytes it started with;
    // stopping it shows the new ones.
    if (isVisible() && !isPlaying() && !m_changeWaits) {
        m_changeWaits = true;
        // The time of the first change is the one that counts: changes at 0, 20 and 40 ms are all
        // shown by one refresh at about 50.
        m_changedAt = m_clock();
        m_follow.start(kFollowDelayMs);
    }
}

void frmScreen::followIfDue() {
    if (!m_changeWaits)
        return;
    // A timer may fire a little early, and a test's clock moves only when the test moves it.
    const qint64 waited = m_clock() - m_changedAt;
    // If the timer fires with 48 ms gone by the clock, it is started again for the remaining 2.
    if (waited < kFollowDelayMs) {
        m_follow.start(int(kFollowDelayMs - waited));
        return;
    }
    refresh();
}

// Two clocks may count from different starting points, so a time taken by the old one means
// nothing to the new; the waiting change is stamped afresh.
void frmScreen::setClock(std::function<qint64()> clock) {
    m_clock = std::move(clock);
    m_changedAt = m_clock();
}

void frmScreen::refresh() {
    // This call shows whatever was waiting, so the wait is over however refresh was reached.
    m_follow.stop();
    m_changeWaits = false;
    if (isPlaying()) {
        // stopPlaying clears m_play and calls refresh again, and that second call does the drawing
        // below; this one has nothing left to do.
        stopPlaying();
        return;
    }
    const QByteArrayView bytes = m_source.screenBytes();
    CommodoreScreen screen = startScreenOf(bytes, look());
    showChosenSet(suggestedSet(bytes));
    // Printed into a local screen and then moved into the view, which so goes from the old picture
    // to the finished new one.
    screen.print(bytes);
    picScreen->setScreen(std::move(screen));
}

void frmScreen::showChosenSet(CharSet set) {
    // The suggested set is named only while Automatic is the choice; with a set chosen by hand the
    // caption goes back to the bare word.
    optAuto->setText(setChoice() != SetChoice::Automatic ? QStringLiteral("Automatic")
                     : set == CharSet::LowerUpper
                         ? QStringLiteral("Automatic: lower / upper case")
                         : QStringLiteral("Automatic: upper case / graphics"));
}

// Both colours are stored whichever box changed. The refresh also ends a replay, since its screen
// was started in the old colours.
void frmScreen::colorsChosen() {
    const auto settings = programSettings();
    settings->setValue(kBackgroundKey, cboBackground->currentIndex());
    settings->setValue(kBorderKey, cboBorder->currentIndex());
    refresh();
}

void frmScreen::play() {
    // The replay takes the source's bytes as they are now, so a change still waiting is included
    // and needs no refresh, which would stop the replay.
    m_follow.stop();
    m_changeWaits = false;
    // A copy of the bytes and not a view of them: the source may change while the replay runs.
    QByteArray stream(m_source.screenBytes().data(), m_source.screenBytes().size());
    CommodoreScreen screen = startScreenOf(stream, look());
    showChosenSet(suggestedSet(stream));
    // The view must hold the start screen before the first frame, because printMore adds to the
    // screen already there.
    picScreen->setScreen(std::move(screen));
    // The stream is moved away here, so the start screen and the suggested set have to be worked
    // out from it first.
    m_play = std::make_unique<ScreenPlay>(std::move(stream), playSpeed());
    m_playStart = m_clock();
    m_frame.start();
    cmdPlay->setText(QStringLiteral("&Stop"));
    // The first frame is drawn at once, not after the first interval. It comes last because it may
    // already end the replay, and stopPlaying must then find the timer running and the caption at
    // Stop to set them back.
    playFrame();
}

void frmScreen::playFrame() {
    if (!isPlaying())
        return;
    // What has arrived is reckoned from the clock and not from the number of frames, so a late
    // frame prints all that came in meanwhile and the speed holds.
    const qint64 elapsed = m_clock() - m_playStart;
    picScreen->printMore(m_play->arrivedBy(elapsed));
    if (m_play->finished()) {
        // This destroys m_play and puts the whole screen in the view, so the frame must end here
        // and not go on to the cursor.
        stopPlaying();
        return;
    }
    picScreen->setCursorShown(ScreenPlay::cursorShownAt(elapsed));
}

void frmScreen::stopPlaying() {
    m_frame.stop();
    // Must come before refresh: with m_play still set, refresh would call stopPlaying again and
    // the two would never end.
    m_play.reset();
    cmdPlay->setText(QStringLiteral("Pla&y"));
    refresh();
}

void frmScreen::copyUnicode() {
    // Takes the rows from the view, so during a replay only what has been printed so far is
    // copied.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(picScreen->screen().unicodeRows()));
}

QImage frmScreen::picture() const {
    return screenPicture::whole(picScreen->screen(), 1);
}

void frmScreen::copyPicture() {
    // Asked before the picture is made, so that a screen that cannot be one costs no memory.
    if (const auto refused = screenPicture::refusalOf(picScreen->screen()))
        return showErrorMessage(this, *refused);
    QImage copy;
    {
        WaitCursor wait;
        copy = picture();
    }
    // picture gives a null image when memory runs out; the clipboard then keeps what it had.
    if (copy.isNull())
        return showErrorMessage(this, QStringLiteral("There is not enough memory for the picture"));
    QGuiApplication::clipboard()->setImage(copy);
}

void frmScreen::savePicture() {
    // A screen that cannot be a picture is refused before a name is asked for.
    if (const auto refused = screenPicture::refusalOf(picScreen->screen()))
        return showErrorMessage(this, *refused);
    QFileDialog dialog(this, QStringLiteral("Save Picture"), m_source.pictureFolder());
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
        // The hourglass lasts to the end of this block. A refusal is only noted inside it and
        // shown after it, when the usual pointer is back.
        WaitCursor wait;
        const screenPicture::Png png = screenPicture::pngOf(picScreen->screen());
        // A picture that could not be made whole stops here, before the file layer is asked to
        // write anything.
        if (!png.failure.isEmpty()) {
            refused = FileRefusal{path, png.failure};
        } else if (auto written =
                       writeFileExactly(m_files, Location::ofPath(path, m_files), png.bytes);
                   !written) {
            refused = written.error();
        }
    }
    if (refused)
        showErrorMessage(this, refused->text());
}

void frmScreen::showEvent(QShowEvent* event) {
    // While hidden the screen does not follow; showing it again catches up.
    refresh();
    QWidget::showEvent(event);
}

void frmScreen::hideEvent(QHideEvent* event) {
    // A replay ends with the window; showing it again shows the whole screen.
    m_frame.stop();
    // Cleared by hand and not through stopPlaying, whose refresh would print the whole screen for
    // a window going out of sight.
    m_play.reset();
    cmdPlay->setText(QStringLiteral("Pla&y"));
    QWidget::hideEvent(event);
}

void frmScreen::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that a key counts the same from either part of the keyboard.
    // Any other modifier still matters: Shift+Escape is not plain and goes on to the base class.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    if ((plain && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F5)) ||
        (event->key() == Qt::Key_W && modifiers == Qt::ControlModifier)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmScreen::closeEvent(QCloseEvent* event) {
    event->accept();
    // The keys in keyPressEvent arrive here too, through close, so every way of closing discards
    // the window alike.
    discardWindow(this);
}
