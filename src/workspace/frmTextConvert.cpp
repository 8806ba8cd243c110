/*
 * Builds the main window around two byte panes and sends its buttons, menu entries, file drops and
 * shell arguments to the code that converts, opens, saves, counts or clears their bytes. The
 * constructor makes controls, then menus, then connections, since the later steps use pointers the
 * earlier ones set. Opening and saving go through one shared chooser, which reaches the panes by
 * the host overrides paneBytes, replacePaneBytes, documentRead and chooserDone. Beside the bytes,
 * the window remembers the folder the right pane was opened from; commands that fill or clear a
 * pane by other means call paneFromNoFile so that this memory does not outlive the bytes it
 * describes.
 */
#include "workspace/frmTextConvert.h"

#include "chooser/DirectoryList.h"
#include "chooser/frmFindSave.h"
#include "help/frmAbout.h"
#include "help/frmHelp.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/RememberedFolder.h"
#include "io/SystemError.h"
#include "platform/CaptionToggles.h"
#include "platform/ControlFactory.h"
#include "platform/FitCaption.h"
#include "platform/FontStandIns.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WidgetColors.h"
#include "platform/WindowLifetime.h"
#include "prefs/PaneFontCommands.h"
#include "prefs/frmTextConvColors.h"
#include "workspace/BytePane.h"
#include "workspace/PaneConversion.h"
#include "workspace/PaneCount.h"
#include "workspace/UnicodeTextOpen.h"
#include "workspace/frmDocument.h"
#include "workspace/frmScreen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStatusBar>

#include <cerrno>

namespace {
// These two captions are state as well as text: chkWPConvert_Click compares the button's text with
// the first to decide which one comes next, so Command6 has to start out with this very constant.
const QString kOpenSeqCaption = QStringLiteral("Open PETASCII/SEQ");
const QString kOpenDocumentCaption = QStringLiteral("Open C= Document");

// The parent owns the action. Adding it to a menu or to the bar later does not pass ownership on,
// so one action could sit in several places and still be deleted once.
QAction* menuAction(QObject* parent, const char* name, const QString& caption) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

// The file layer is kept by reference and also handed to the document service and to other
// windows, so it has to outlive this window.
frmTextConvert::frmTextConvert(FileLayer& files, QWidget* parent)
    : QMainWindow(parent), m_files(files), m_documents(files) {
    // Comes before buildControls, which asks for fonts by family name and measures a caption in
    // one of them.
    installFontStandIns();
    setObjectName(QStringLiteral("frmTextConvert"));
    setWindowTitle(QStringLiteral("Commodore PETASCII/ASCII Vostrel Text Conversion Program"));
    buildControls();
    buildMenus();
    connectCommands();
    // Needs the finished menu bar and status bar, because their size hints are part of the
    // window's height.
    placeWindow();
    runLoadStep();
}

frmTextConvert::~frmTextConvert() = default;

// Callers get a usable pointer, never null. Code that must not bring the chooser into being, such
// as paneFromNoFile, tests m_findSave itself instead of calling this.
frmFindSave* frmTextConvert::findSave() {
    // Made on first use: building its lists and controls would hold up the first paint.
    if (!m_findSave) {
        m_findSave = new frmFindSave(this, *this, m_documents);
        m_findSave->fillExtensionList(frmFindSave::extensionEntries(), 3);
    }
    return m_findSave;
}

// The QPointer becomes null by itself when the window is deleted, so callers of this and of the
// four accessors after it must be ready for a null result.
frmTextConvColors* frmTextConvert::colorsWindow() const {
    return liveWindow(m_colors);
}

frmHelp* frmTextConvert::helpWindow() const {
    return liveWindow(m_help);
}

frmAbout* frmTextConvert::aboutWindow() const {
    return liveWindow(m_about);
}

frmScreen* frmTextConvert::screenWindow() const {
    return liveWindow(m_screen);
}

frmDocument* frmTextConvert::documentWindow() const {
    return liveWindow(m_documentWindow);
}

// Places and sizes are in twips, 1440 to the inch, given as left, top, width, height. At 96 dots
// an inch 15 twips make a pixel, so Label1's 1215 by 375 comes to 81 by 25 pixels.
void frmTextConvert::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setBackgroundColor(client, colorFromBgr(kWindowBackground));
    // The window's captions are fixed: their faces are loaded without fallbacks at start-up.
    client->setFont(fixedCaptionFont(sansSerifFont(8.25)));
    setCentralWidget(client);

    Label1 = placeControl<QLabel>(client, "Label1", twipsRect(120, 240, 1215, 375));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(QStringLiteral("ASCII"));
    Label1->setFont(fixedCaptionFont(fontOf(QStringLiteral("Courier New"), 14.25)));

    lblASCIIBytes = placeControl<QLabel>(client, "lblASCIIBytes", twipsRect(4680, 240, 1455, 255));
    Label2 = placeControl<QLabel>(client, "Label2", twipsRect(7800, 360, 1575, 375));
    Label2->setText(QStringLiteral("PETASCII"));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setFont(fixedCaptionFont(fontOf(QStringLiteral("Commodore 64"), 12)));
    // The label's own width is the limit here, so the label must already be placed and its text
    // and font set.
    shrinkFontToFit(Label2, {Label2->text()}, Label2->width());
    lblPETBytes = placeControl<QLabel>(client, "lblPETBytes", twipsRect(13320, 240, 1455, 255));
    for (QLabel* count : {lblASCIIBytes, lblPETBytes}) {
        setBackgroundColor(count, colorFromBgr(kPaneBackground));
        count->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    txtLeftPane = placeControl<BytePane>(client, "txtLeftPane", twipsRect(120, 600, 6135, 7455));
    txtRightPane = placeControl<BytePane>(client, "txtRightPane", twipsRect(7800, 600, 7095, 7455));
    for (BytePane* pane : {txtLeftPane, txtRightPane}) {
        // The panes show any byte: their face takes others' characters where it lacks them.
        QFont paneFont = client->font();
        // The copy begins with the client area's caption font and would otherwise keep that font's
        // strategy.
        paneFont.setStyleStrategy(QFont::PreferDefault);
        pane->setPaneFont(paneFont);
        pane->setBackgroundValue(ColorValue::fromBgr(kPaneBackground));
        pane->setTextValue(ColorValue::fromBgr(kWhite));
    }

    const QFont boldSmall = fixedCaptionFont(sansSerifFont(8.25, true));
    cmdFromSEQ =
        placeButton(client, "cmdFromSEQ", QStringLiteral("<<<"), twipsRect(6360, 2760, 1335, 495));
    cmdFromSEQ->setFont(boldSmall);
    cmdToSEQ =
        placeButton(client, "cmdToSEQ", QStringLiteral(">>>"), twipsRect(6360, 3480, 1335, 495));
    cmdToSEQ->setFont(boldSmall);
    cmdExit = placeButton(client, "cmdExit", QStringLiteral("E&xit Program"),
                          twipsRect(6360, 6600, 1335, 615));
    cmdExit->setFont(fixedCaptionFont(fontOf(QStringLiteral("Myriad Roman"), 12, true)));
    Command5 = placeButton(client, "Command5", QStringLiteral("Open ASCII/TXT"),
                           twipsRect(120, 8280, 1215, 495));
    Command3 = placeButton(client, "Command3", QStringLiteral("Save ASCII/TXT"),
                           twipsRect(1560, 8280, 1215, 495));
    cmdClearLeft = placeButton(client, "cmdClearLeft", QStringLiteral("Clear Left Pane"),
                               twipsRect(5040, 8280, 1215, 495));
    cmdClearAll = placeButton(client, "cmdClearAll", QStringLiteral("Clear All Text"),
                              twipsRect(6360, 8280, 1335, 495));
    cmdClearRight = placeButton(client, "cmdClearRight", QStringLiteral("Clear Right Pane"),
                                twipsRect(7800, 8280, 1215, 495));
    Command4 = placeButton(client, "Command4", QStringLiteral("Save PETASCII/SEQ"),
                           twipsRect(12000, 8280, 1335, 495));
    Command6 = placeButton(client, "Command6", kOpenSeqCaption, twipsRect(13560, 8280, 1335, 495));
    cmdPaneBytes = placeButton(client, "cmdPaneBytes", QStringLiteral("# Of Characters"),
                               twipsRect(6360, 4800, 1335, 495));
    chkWPConvert =
        placeControl<CaptionCheckBox>(client, "chkWPConvert", twipsRect(12240, 8880, 2655, 495));
    chkWPConvert->setText(QStringLiteral("Convert a Word Processor file"));

    // QMainWindow makes its status bar on the first call of statusBar(), so from here on the bar
    // takes its share of the window's height.
    staMain = statusBar();
    staMain->setObjectName(QStringLiteral("staMain"));
    staMain->setSizeGripEnabled(false);
    lblStatus = new QLabel(staMain);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setWordWrap(true);
    // The filter lets the window refit the label's height whenever its width changes; see
    // eventFilter.
    lblStatus->installEventFilter(this);
    staMain->addWidget(lblStatus, 1);

    // Tab order is a chain of neighbouring pairs, which must be set from front to back. The loop
    // starts at 1 so that i - 1 is valid: 14 widgets give 13 pairs.
    const QList<QWidget*> focusOrder = {
        txtLeftPane,  txtRightPane, cmdFromSEQ,    cmdToSEQ, cmdExit,  Command5,     Command3,
        cmdClearLeft, cmdClearAll,  cmdClearRight, Command4, Command6, cmdPaneBytes, chkWPConvert};
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    txtLeftPane->setFocus();
}

void frmTextConvert::placeWindow() {
    // The client area below the menu bar measures 15240 by 9465 twips and sits at 60, 1230
    // twips on the screen; the status line is below it.
    const int menuHeight = menuBar()->sizeHint().height();
    // The top is raised by the menu's height so that the client area, not the window, lands at
    // 1230 twips. At 15 twips a pixel with a menu 22 pixels high, the top is 82 - 22 = 60 and the
    // height 631 + 22 plus the status line.
    setGeometry(twipsToPixels(60), twipsToPixels(1230) - menuHeight, twipsToPixels(15240),
                twipsToPixels(9465) + menuHeight + staMain->sizeHint().height());
}

// The text must not be empty: fitStatusLine leaves the height alone for an empty one, and the sum
// below relies on the height it has just fixed. documentRead passes a text that holds at least a
// colon.
void frmTextConvert::showStatus(const QString& text) {
    // Read before the text changes, as the old height is needed to tell how much the line grows.
    const int before = lblStatus->height();
    lblStatus->setText(text);
    fitStatusLine();
    // The status line takes its new height from the client area above it, which the window
    // grows to keep whole, so that no control at its foot is covered.
    const int client = centralWidget()->height() - (lblStatus->maximumHeight() - before);
    // The client area's height is worked out ahead of the layout. With 631 pixels wanted and a
    // line growing from 16 to 48, the client would fall to 599, so the window grows by 32. A
    // shorter text gives no positive shortfall, and the window keeps its size.
    if (const int shortBy = twipsToPixels(9465) - client; shortBy > 0)
        resize(width(), height() + shortBy);
}

// Runs after a new text and after a resize of the label. The height it sets depends on the width
// and text alone, so the resize it causes itself leads to the same height and the exchange
// settles.
void frmTextConvert::fitStatusLine() {
    // A text longer than the line wraps: the line is as tall as its lines at its width.
    if (!lblStatus->text().isEmpty())
        lblStatus->setFixedHeight(lblStatus->heightForWidth(lblStatus->width()));
}

void frmTextConvert::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    File = bar->addMenu(QStringLiteral("&File"));
    File->setObjectName(QStringLiteral("File"));
    // A menu and the action that opens it are separate objects; both carry the name, so a lookup
    // by name works for either type.
    File->menuAction()->setObjectName(QStringLiteral("File"));

    Prefs = File->addMenu(QStringLiteral("&Preferences"));
    Prefs->setObjectName(QStringLiteral("Prefs"));
    Prefs->menuAction()->setObjectName(QStringLiteral("Prefs"));
    mnuColors = menuAction(this, "mnuColors", QStringLiteral("&Adjust Colors"));
    Prefs->addAction(mnuColors);

    Font = Prefs->addMenu(QStringLiteral("&Font"));
    Font->setObjectName(QStringLiteral("Font"));
    Font->menuAction()->setObjectName(QStringLiteral("Font"));
    FontLeft = menuAction(this, "FontLeft", QStringLiteral("&Left Pane"));
    FontRight = menuAction(this, "FontRight", QStringLiteral("&Right Pane"));
    FSLeftPane = menuAction(this, "FSLeftPane", QStringLiteral("Font Size - Left Pane"));
    FSRightPane = menuAction(this, "FSRightPane", QStringLiteral("Font Size - Right Pane"));
    Font->addActions({FontLeft, FontRight, FSLeftPane, FSRightPane});
    mnuNamedCodes = menuAction(this, "mnuNamedCodes", QStringLiteral("Keep &Codes as {Names}"));
    // No handler is connected to this entry: notation() reads its check mark when a conversion
    // starts.
    mnuNamedCodes->setCheckable(true);
    Prefs->addAction(mnuNamedCodes);

    mnuScreen = menuAction(this, "mnuScreen", QStringLiteral("Commodore &Screen"));
    mnuScreen->setShortcut(Qt::Key_F5);
    File->addAction(mnuScreen);
    mnuListBasic = menuAction(this, "mnuListBasic", QStringLiteral("&List BASIC Program"));
    mnuMakeBasic = menuAction(this, "mnuMakeBasic", QStringLiteral("&Make BASIC Program"));
    File->addActions({mnuListBasic, mnuMakeBasic});
    mnuOpenUnicode = menuAction(this, "mnuOpenUnicode", QStringLiteral("Open &Unicode Text..."));
    File->addAction(mnuOpenUnicode);
    mnuOpenDocument = menuAction(this, "mnuOpenDocument", QStringLiteral("Open &Document..."));
    File->addAction(mnuOpenDocument);

    PrintFile = menuAction(this, "PrintFile", QStringLiteral("Prin&t"));
    File->addAction(PrintFile);
    mnuSep1 = File->addSeparator();
    mnuSep1->setObjectName(QStringLiteral("mnuSep1"));
    mnuExit = menuAction(this, "mnuExit", QStringLiteral("E&xit Program"));
    File->addAction(mnuExit);

    // An entry without text that runLoadStep disables, so it takes a place on the bar ahead of
    // Help but cannot be chosen.
    mnuSpace = menuAction(this, "mnuSpace", QString());
    Help = menuAction(this, "Help", QStringLiteral("&Help"));
    mnuAbout = menuAction(this, "mnuAbout", QStringLiteral("&About"));
    bar->addActions({mnuSpace, Help, mnuAbout});
    // The access keys of the two top-level commands run them at once, as their clicks do.
    bar->installEventFilter(this);
}

// Watches two objects: the status label, set up in buildControls, and the menu bar, set up in
// buildMenus. The resize branch does not return, so the label still handles its own resize.
bool frmTextConvert::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblStatus && event->type() == QEvent::Resize)
        fitStatusLine();
    if (watched == menuBar() && event->type() == QEvent::Shortcut) {
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (QAction* command : {Help, mnuAbout}) {
            // QKeySequence::mnemonic turns "&Help" into Alt+H, which is compared with the key that
            // arrived. A key that fits neither command, such as Alt+F for the File menu, or one
            // whose command is disabled, falls through to the usual handling.
            if (key == QKeySequence::mnemonic(command->text()) && command->isEnabled()) {
                command->trigger();
                // Returning true ends the event here, so the bar does not act on the same key as
                // well.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Must run after buildControls and buildMenus, as connect needs the sender objects to exist. The
// lambdas read the pane pointers when they run, with this window as context, so they are
// disconnected when it goes.
void frmTextConvert::connectCommands() {
    connect(cmdToSEQ, &QPushButton::clicked, this, &frmTextConvert::cmdToSEQ_Click);
    connect(cmdFromSEQ, &QPushButton::clicked, this, &frmTextConvert::cmdFromSEQ_Click);
    connect(cmdPaneBytes, &QPushButton::clicked, this, &frmTextConvert::cmdPaneBytes_Click);
    connect(cmdClearLeft, &QPushButton::clicked, this, &frmTextConvert::cmdClearLeft_Click);
    connect(cmdClearRight, &QPushButton::clicked, this, &frmTextConvert::cmdClearRight_Click);
    connect(cmdClearAll, &QPushButton::clicked, this, &frmTextConvert::cmdClearAll_Click);
    // Toggled fires on every change of state, the program's as well as the user's.
    connect(chkWPConvert, &QCheckBox::toggled, this, &frmTextConvert::chkWPConvert_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmTextConvert::exitProgram);
    connect(mnuExit, &QAction::triggered, this, &frmTextConvert::exitProgram);
    connect(PrintFile, &QAction::triggered, this, &frmTextConvert::PrintFile_Click);
    connect(Command3, &QPushButton::clicked, this, &frmTextConvert::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmTextConvert::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmTextConvert::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmTextConvert::Command6_Click);
    connect(mnuColors, &QAction::triggered, this, &frmTextConvert::showColors);
    connect(FontLeft, &QAction::triggered, this, [this] { askPaneFace(this, *txtLeftPane); });
    connect(FontRight, &QAction::triggered, this, [this] { askPaneFace(this, *txtRightPane); });
    connect(FSLeftPane, &QAction::triggered, this, [this] { askPaneFontSize(this, *txtLeftPane); });
    connect(FSRightPane, &QAction::triggered, this,
            [this] { askPaneFontSize(this, *txtRightPane); });
    connect(Help, &QAction::triggered, this, &frmTextConvert::showHelp);
    connect(mnuAbout, &QAction::triggered, this, &frmTextConvert::showAbout);
    connect(mnuScreen, &QAction::triggered, this, &frmTextConvert::showScreen);
    connect(mnuListBasic, &QAction::triggered, this, [this] {
        listBasicPane(*txtRightPane, *txtLeftPane, *lblASCIIBytes, this);
        paneFromNoFile(PaneSide::Left);
    });
    // The right pane loses its remembered folder only if makeBasicPane returns true; otherwise the
    // folder still belongs to the bytes shown.
    connect(mnuMakeBasic, &QAction::triggered, this, [this] {
        if (makeBasicPane(*txtLeftPane, *txtRightPane, *lblPETBytes, this))
            paneFromNoFile(PaneSide::Right);
    });
    connect(mnuOpenUnicode, &QAction::triggered, this, &frmTextConvert::openUnicodeText);
    connect(mnuOpenDocument, &QAction::triggered, this, &frmTextConvert::openDocument);
    connect(txtLeftPane, &BytePane::filesDropped, this,
            [this](const QStringList& paths) { openDropped(PaneSide::Left, paths); });
    connect(txtRightPane, &BytePane::filesDropped, this,
            [this](const QStringList& paths) { openDropped(PaneSide::Right, paths); });
    // The signal comes for changes made by the program too, so conversions, opened files and
    // clearing all reach the screen window. With no such window open there is nothing to tell.
    connect(txtRightPane, &QsciScintilla::textChanged, this, [this] {
        if (frmScreen* screen = liveWindow(m_screen))
            screen->sourceChanged();
    });
}

void frmTextConvert::runLoadStep() {
    setTextColor(lblASCIIBytes, colorFromBgr(kWhite));
    setTextColor(lblPETBytes, colorFromBgr(kWhite));
    mnuSpace->setEnabled(false);
}

// Read anew for each conversion, so a changed check mark counts from the next conversion on and
// leaves the text already in the panes as it is.
PaneNotation frmTextConvert::notation() const {
    return mnuNamedCodes->isChecked() ? PaneNotation::NamedCodes : PaneNotation::Characters;
}

// Source, target and the target's count label go in together. When convertPane returns false, the
// right pane's remembered folder and the chooser's record for that side stay as they were.
void frmTextConvert::cmdToSEQ_Click() {
    if (convertPane(*txtLeftPane, *txtRightPane, PaneDirection::ToSEQ, *lblPETBytes, notation(),
                    this))
        paneFromNoFile(PaneSide::Right);
}

// The mirror of cmdToSEQ_Click: the right pane is the source, and the left pane and its label are
// the target.
void frmTextConvert::cmdFromSEQ_Click() {
    if (convertPane(*txtRightPane, *txtLeftPane, PaneDirection::FromSEQ, *lblASCIIBytes, notation(),
                    this))
        paneFromNoFile(PaneSide::Left);
}

void frmTextConvert::cmdPaneBytes_Click() {
    showPaneCount(*txtLeftPane, *lblASCIIBytes);
    showPaneCount(*txtRightPane, *lblPETBytes);
}

void frmTextConvert::cmdClearLeft_Click() {
    txtLeftPane->clearBytes();
    // The count is written as fixed text here, where the other two clear commands leave the
    // wording to the shared count helpers.
    lblASCIIBytes->setText(QStringLiteral("0 Bytes"));
    paneFromNoFile(PaneSide::Left);
}

void frmTextConvert::cmdClearRight_Click() {
    setPaneAndCount(*txtRightPane, *lblPETBytes, QByteArrayView());
    paneFromNoFile(PaneSide::Right);
}

void frmTextConvert::cmdClearAll_Click() {
    txtRightPane->clearBytes();
    setPaneAndCount(*txtLeftPane, *lblASCIIBytes, QByteArrayView());
    // Taken after the right pane has been emptied above, so the label counts the cleared pane.
    showPaneCount(*txtRightPane, *lblPETBytes);
    paneFromNoFile(PaneSide::Left);
    paneFromNoFile(PaneSide::Right);
}

// Called after a pane's bytes were cleared or came from somewhere other than the chooser. Only the
// right side has a folder to forget.
void frmTextConvert::paneFromNoFile(PaneSide side) {
    if (side == PaneSide::Right)
        m_rightPaneFolder.clear();
    // Tested directly, since findSave() would build the whole chooser just to tell it to forget
    // something it cannot yet hold.
    if (m_findSave)
        m_findSave->forgetCut(side);
}

// Flips the caption by looking at the caption, not at the check box. The two stay in step because
// the box starts unchecked with the SEQ caption, and the toggled signal comes exactly once for
// each real change of state.
void frmTextConvert::chkWPConvert_Click() {
    Command6->setText(Command6->text() == kOpenSeqCaption ? kOpenDocumentCaption : kOpenSeqCaption);
}

void frmTextConvert::PrintFile_Click() {
    showMessage(this, QStringLiteral("This option not yet available"));
}

// Asks the event loop to end and then returns, so the rest of the calling handler still runs.
void frmTextConvert::exitProgram() {
    QCoreApplication::quit();
}

void frmTextConvert::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, as Exit does.
    event->accept();
    exitProgram();
}

// This handler and the three after it only set the shared chooser up for a task. The bytes
// themselves move later, when the chooser calls paneBytes or replacePaneBytes.
void frmTextConvert::Command3_Click() {
    findSave()->configureSaveASCII();
}

void frmTextConvert::Command4_Click() {
    findSave()->configureSaveSEQ();
}

void frmTextConvert::Command5_Click() {
    findSave()->configureOpenASCII();
}

// The check box is read at the moment of the click, and chooserDone clears it afterwards, so the
// choice holds for one use of the chooser. openImageInChooser calls this too.
void frmTextConvert::Command6_Click() {
    findSave()->configureOpenSEQ(chkWPConvert->isChecked());
}

// The result is a view, not a copy: take what is needed from it before the pane changes.
QByteArrayView frmTextConvert::paneBytes(PaneSide side) const {
    return (side == PaneSide::Left ? txtLeftPane : txtRightPane)->byteView();
}

void frmTextConvert::replacePaneBytes(PaneSide side, QByteArrayView bytes) {
    if (side == PaneSide::Left) {
        setPaneAndCount(*txtLeftPane, *lblASCIIBytes, bytes);
        return;
    }
    setPaneAndCount(*txtRightPane, *lblPETBytes, bytes);
    // Read from a file dropped or given, or else from the folder (or image) the chooser is in.
    const QString from = m_openingFolder.isEmpty() ? findSave()->Dir1->path() : m_openingFolder;
    // A place that is not a folder is replaced by the folder holding it: for an image at
    // /c64/games.d64, /c64 is kept.
    m_rightPaneFolder = m_files.status(from).isFolder() ? from : QFileInfo(from).absolutePath();
}

void frmTextConvert::documentRead(const Location& where, Document document, const QString& facts,
                                  const QString& pageFacts) {
    // The two-argument form of arg fills both places in one pass, so a file name that happens to
    // contain "%2" is shown as it is and does not swallow the facts.
    showStatus(QStringLiteral("%1: %2").arg(where.shown(), facts));
    frmDocument* window = openWindowMadeBy(m_documentWindow, [this] {
        auto* made = new frmDocument(this, m_files);
        // Connected where the window is made, so the link comes once with each window. Connected
        // after the call, a reused window would gain another link with each document, and one
        // request would run openDocument several times.
        connect(made, &frmDocument::openDocumentAsked, this, &frmTextConvert::openDocument);
        return made;
    });
    // The document is moved into the window, so nothing after this may read it.
    window->showDocument(where, std::move(document), pageFacts);
}

void frmTextConvert::openDocument() {
    findSave()->configureOpenDocument();
}

void frmTextConvert::chooserDone() {
    // Unchecking a checked box fires toggled, which puts Command6's caption back. If the box is
    // already clear no signal comes, and the caption rightly stays put.
    chkWPConvert->setChecked(false);
    showPaneCount(*txtLeftPane, *lblASCIIBytes);
}
void frmTextConvert::showColors() {
    openWindowMadeBy(m_colors,
                     [this] { return new frmTextConvColors(this, *txtLeftPane, *txtRightPane); });
}
void frmTextConvert::showHelp() {
    openWindowMadeBy(m_help, [this] { return new frmHelp(this, m_files); });
}
void frmTextConvert::showAbout() {
    openWindow(m_about, this);
}
void frmTextConvert::showScreen() {
    // F5 in the screen window itself closes it, as its Escape does.
    if (m_screen && m_screen->isVisible() && m_screen->isActiveWindow()) {
        m_screen->close();
        return;
    }
    // This window is passed twice: as the parent, and as the source from which the screen gets its
    // bytes and its picture folder.
    openWindowMadeBy(m_screen, [this] { return new frmScreen(this, *this, m_files); });
}

// The list must not be empty, as its first entry is taken unchecked; openFromShell tests for that
// before it calls.
void frmTextConvert::openDropped(PaneSide side, const QStringList& paths) {
    const QString& path = paths.constFirst();
    // Read as the pane's open command reads, with the same status line, hourglass and
    // refusals; the status line is the chooser's.
    const Location where = Location::ofPath(path, m_files);
    // Set just for the span of openPlace, so that replacePaneBytes, called from within it, records
    // the dropped file's folder and not the chooser's. Left set, it would give a wrong folder to
    // later files opened through the chooser.
    m_openingFolder = QFileInfo(where.path()).absolutePath();
    findSave()->openPlace(this, side, where, chkWPConvert->isChecked());
    m_openingFolder.clear();
    if (paths.size() > 1)
        showMessage(this, QStringLiteral("Only one file is opened at a time: %1 was opened.")
                              .arg(QDir::toNativeSeparators(path)));
}

// Sorts the arguments into three lists before opening anything, so a bad name is reported without
// stopping the rest. Given a.seq, b.prg and c.txt, the left pane gets c.txt, the right pane gets
// a.seq, and a message says that only a.seq was opened of its pair.
void frmTextConvert::openFromShell(const QStringList& paths) {
    QStringList left, right, images;
    for (const QString& given : paths) {
        // An absolute path passes through unchanged; a relative one is joined to the current
        // folder.
        const QString path = QDir::fromNativeSeparators(QDir::current().absoluteFilePath(given));
        // A disk image, a tape or an archive, or a folder in one, is entered as the chooser
        // enters it, never read as text.
        if (isFolderLikeName(path) || namesFolderInImage(m_files, path)) {
            images << path;
            continue;
        }
        const Location where = Location::ofPath(path, m_files);
        // A name typed wrong is told, not made: the readers would create a missing file.
        if (!where.inDiskImage() && !m_files.status(path).exists()) {
            showErrorMessage(this, FileRefusal{where.shown(), systemErrorText(ENOENT)}.text());
            continue;
        }
        static const QStringList petsciiSuffixes = {QStringLiteral("seq"), QStringLiteral("prg"),
                                                    QStringLiteral("usr")};
        // The suffix is what follows the last dot, in any case: GAME.PRG goes right, notes.txt
        // goes left. A place in an image or a PC64 file goes right whatever its suffix.
        const bool petscii =
            where.inDiskImage() || where.isPc64File() ||
            petsciiSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
        (petscii ? right : left) << path;
    }
    if (!left.isEmpty())
        openDropped(PaneSide::Left, left);
    if (!right.isEmpty())
        openDropped(PaneSide::Right, right);
    // The chooser last, in front of the panes it fills.
    if (images.isEmpty())
        return;
    openImageInChooser(images.constFirst());
    if (images.size() > 1)
        showMessage(this, QStringLiteral("Only one disk image is entered at a time: %1 was "
                                         "entered.")
                              .arg(QDir::toNativeSeparators(images.constFirst())));
}

void frmTextConvert::openImageInChooser(const QString& image) {
    // Entered first, so that the chooser lists only the image when it shows; an image it cannot
    // enter is refused in the words the chooser uses for it.
    const QString shown = QDir::toNativeSeparators(image);
    // On failure the chooser is not set up for opening; the message is all the user sees.
    if (const auto entered = findSave()->enterFolder(shown); !entered) {
        showErrorMessage(this, FileRefusal{shown, entered.error()}.text());
        return;
    }
    // Goes through the button's own handler, so a checked word processor box counts here as well.
    Command6_Click();
}

// The same bytes paneBytes gives for the right side, again as a view that a change to the pane may
// end.
QByteArrayView frmTextConvert::screenBytes() const {
    return txtRightPane->byteView();
}

QString frmTextConvert::pictureFolder() const {
    // The right pane's own folder is tried first, then the chooser's; the first that leads to a
    // real folder wins. A remembered place that has since gone and lies in no image is passed
    // over.
    for (const QString& place : {m_rightPaneFolder, chooserRememberedFolder()}) {
        if (place.isEmpty())
            continue;
        // The chooser may be inside a disk image, or a folder in one: the folder the image is in.
        const FileStatus status = m_files.status(place);
        if (status.isFolder())
            return place;
        // A place that is itself an image is a file: /c64/games.d64 gives /c64. A folder inside
        // one, such as /c64/games.d81/sub, is neither file nor folder on the disk and is resolved
        // by imagePlaceOf below to the folder of its image.
        if (status.isFile())
            return QFileInfo(place).absolutePath();
        if (const auto inImage = imagePlaceOf(place, m_files))
            return QFileInfo(inImage->image).absolutePath();
    }
    return QDir::homePath();
}

// An empty result means no file was opened, and the right pane's folder is then left alone.
void frmTextConvert::openUnicodeText() {
    const QString start = m_rightPaneFolder.isEmpty() ? pictureFolder() : m_rightPaneFolder;
    const QString opened =
        askUnicodeTextIntoPane(this, m_files, start, *txtRightPane, *lblPETBytes);
    if (!opened.isEmpty()) {
        // Must come before the next line, because it clears m_rightPaneFolder: in the other order
        // the new folder would be lost at once.
        paneFromNoFile(PaneSide::Right);
        m_rightPaneFolder = QFileInfo(opened).absolutePath();
    }
}
