/*
 * Builds the About box and connects its two buttons. The constructor sets the window's font,
 * colour and fixed size, then buildControls places the picture, labels, separator and buttons. OK
 * goes through reject, which discards the window, while the other button runs StartSysInfo with
 * the registry, existence test and launcher held as members. Those start as the real machine's and
 * can be replaced through setSysInfoPlatform before the button is used.
 */
#include "help/frmAbout.h"

#include "help/CommodoreLogo.h"
#include "platform/AppTitle.h"
#include "platform/CaptionButton.h"
#include "platform/ControlFactory.h"
#include "platform/LineShape.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WidgetColors.h"
#include "platform/WindowLifetime.h"

#include <QLabel>
#include <QPixmap>

namespace {
// Places a word-wrapped label. With black false the text keeps the colour placeLabel gave it, as
// the version line does.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry,
              bool black = true) {
    QLabel* l = placeLabel(parent, name, text, geometry);
    l->setWordWrap(true);
    if (black)
        setTextColor(l, QColor(Qt::black));
    return l;
}
} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_registry(RegistryApi::system()), m_fileExists(ordinaryFileExists),
      m_launch(launchDetached) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(false);
    setWindowTitle(QStringLiteral("About ") + appTitle());
    setBackgroundColor(this, colorFromBgr(kWindowBackground));
    setFont(sansSerifFont(8.25));
    setGeometry(twipsRect(2340, 1935, 5730, 3555));
    // Must follow setGeometry, since it freezes the size set there.
    setFixedSize(size());
    buildControls();
}

frmAbout::~frmAbout() = default;

void frmAbout::buildControls() {
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    const QPixmap logo = QPixmap::fromImage(commodoreLogo());
    picIcon->setPixmap(logo);
    // The twips rectangle supplies only the corner; the size is the picture's own in pixels, so
    // the label neither crops nor stretches it.
    picIcon->setGeometry(QRect(twipsRect(240, 240, 0, 0).topLeft(), logo.size()));

    lblTitle = label(this, "lblTitle", QStringLiteral("Vostrel Text Conversion Program"),
                     twipsRect(1560, 240, 2805, 480));
    lblVersion = label(this, "lblVersion", QStringLiteral("Version:  1.0"),
                       twipsRect(1560, 780, 1965, 225), false);
    lblDescription = label(
        this, "lblDescription",
        QStringLiteral("This program was designed for the purpose of converting Commodore "
                       "PETASCII files to and from ASCII text format. This version handles "
                       "SEQ files, ASCII text, D64/D71/D81 disk images, codes as {names}, the "
                       "Commodore screen, the command line and a simple Word Writer 5 "
                       "conversion."),
        twipsRect(1440, 1125, 3885, 1170));

    // Grey above white, one pixel apart: an etched separator.
    Line1[1] = placeLine(this, "Line1", 90, 2445, 5654, 2445, colorFromBgr(0x00808080), 1);
    Line1[0] = placeLine(this, "Line1", 105, 2460, 5654, 2460, colorFromBgr(0x00FFFFFF), 2);
    // Both lines share the object name "Line1", so the index property is what tells them apart.
    for (int index : {0, 1})
        Line1[index]->setProperty("index", index);

    lblDisclaimer = label(
        this, "lblDisclaimer",
        QStringLiteral("Warning: this program is provided as is, without any warranty, direct or "
                       "implied. By using it you accept all responsibilities for its use. This "
                       "program is protected by copyright law."),
        twipsRect(255, 2625, 3870, 825));

    cmdOK = placeButton(this, "cmdOK", QStringLiteral("OK"), twipsRect(4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = placeButton(this, "cmdSysInfo", QStringLiteral("&System Info..."),
                             twipsRect(4260, 3075, 1245, 345));
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();

    // OK ends the dialog with the Rejected result, the same as Escape does.
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::reject);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

void frmAbout::reject() {
    // OK, Escape and the close box all come here: the box is unloaded.
    QDialog::reject();
    // Comes after QDialog::reject, so the dialog is hidden and its result signals are sent before
    // the window is discarded.
    discardWindow(this);
}

// Takes ownership of the registry, which must not be null because StartSysInfo dereferences it.
void frmAbout::setSysInfoPlatform(std::function<bool(const QString&)> fileExists,
                                  std::function<bool(const QString&)> launch,
                                  std::unique_ptr<RegistryApi> registry) {
    m_fileExists = std::move(fileExists);
    m_launch = std::move(launch);
    m_registry = std::move(registry);
}

void frmAbout::StartSysInfo() {
    // The platform refers to the registry without owning it, so it is made afresh for each call
    // and picks up replaced members.
    const SysInfoPlatform platform{*m_registry, m_fileExists, m_launch};
    // The leading :: selects the free function; without it the name would find this method.
    if (!::StartSysInfo(platform))
        showMessage(this, QStringLiteral("System Information Is Unavailable At This Time"));
}
