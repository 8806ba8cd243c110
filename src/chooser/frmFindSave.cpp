#include "chooser/frmFindSave.h"

#include "chooser/DirectoryList.h"
#include "chooser/DocumentActions.h"
#include "chooser/DriveList.h"
#include "chooser/FileList.h"
#include "chooser/StatusBox.h"
#include "convert/PatternRule.h"
#include "convert/SaveExtension.h"
#include "document/DocumentFormats.h"
#include "help/frmFindSave_Help.h"
#include "io/DocumentService.h"
#include "io/FileLayer.h"
#include "io/ProgramSettings.h"
#include "io/RememberedFolder.h"
#include "platform/CaptionToggles.h"
#include "platform/ControlFactory.h"
#include "platform/FitCaption.h"
#include "platform/LineShape.h"
#include "platform/MessageBox.h"
#include "platform/QuestionBox.h"
#include "platform/ShowInFront.h"
#include "platform/TitledFrame.h"
#include "platform/Twips.h"
#include "platform/WidgetColors.h"
#include "platform/WindowLifetime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <memory>
#include <optional>

namespace {
// The word-processor options, each its format's in the table of document formats; the option
// chosen, or none.
const DocumentFormat* formatOfOption(int listIndex) {
    for (const DocumentFormat* format : documentFormats::chooserOptions())
        if (format->option->listIndex == listIndex)
            return format;
    return nullptr;
}

// The pattern an option lists its documents by in a folder: each of its suffixes ("*.GEO;*.CVT"
// for GeoWrite documents, which travel as CVT files too; the extension box's entry has no room
// to say so).
QString folderPatternOf(const ChooserOption& option) {
    QStringList patterns;
    for (const QString& suffix : option.suffixes)
        patterns << QStringLiteral("*.") + suffix;
    return patterns.join(QLatin1Char(';'));
}

// Whether geoWrite documents hold German letters, kept across runs: the choice's entries in
// order, as the settings store keeps them.
const QString kGermanLettersKey = QStringLiteral("chooser/germanLetters");
struct GermanChoice {
    GermanLetters value;
    const char* caption;
    const char* stored;
};
const GermanChoice kGermanChoices[] = {
    {GermanLetters::Automatic, "Automatic", "automatic"},
    {GermanLetters::Yes, "Always", "yes"},
    {GermanLetters::No, "Never", "no"},
};

const QString kSaveHint = QStringLiteral("Enter file name (no extension)");

// What each mode shows when a file button sets it. The open modes leave the hint and whether the
// name box takes typing as Done or Cancel left them; Save ASCII leaves the include box shown or
// hidden as the last mode left it.
struct ModeView {
    enum class Include { Kept, Shown, Hidden };
    ChooserMode mode;
    const char* shown; // the mode as the hidden box shows it
    const char* title;
    bool opensName;     // the save hint, and the name box enabled
    bool nameVisible;   // the name box shown
    Include include;    // the include-extension box
    int extensionIndex; // the extension box shown at this entry, or hidden when -1
    bool followsOption; // a chosen word-processor option selects the extension entry
};
const ModeView kModeViews[] = {
    {ChooserMode::SaveASCII, "1", "Save ASCII", true, true, ModeView::Include::Kept, -1, false},
    {ChooserMode::SaveSEQ, "2", "Save PETASCII/SEQ", true, true, ModeView::Include::Shown, -1,
     false},
    {ChooserMode::OpenSEQ, "3", "Open PETASCII/SEQ file...", false, false,
     ModeView::Include::Hidden, 3, true},
    {ChooserMode::OpenASCII, "4", "Open ASCII/TXT file...", false, true, ModeView::Include::Hidden,
     2, false},
    {ChooserMode::ImportDocument, "5", "Open PETASCII/SEQ file...", false, false,
     ModeView::Include::Hidden, 3, true},
    {ChooserMode::OpenDocument, "6", "Open Document...", false, false, ModeView::Include::Hidden, 3,
     true},
};
} // namespace

frmFindSave::frmFindSave(QWidget* owner, ChooserHost& host, const DocumentService& documents)
    : QWidget(owner, Qt::Tool), m_host(host), m_documents(documents), m_visit(documents.files()) {
    setObjectName(QStringLiteral("frmFindSave"));
    setWindowTitle(QString());
    setBackgroundColor(this, colorFromBgr(kWindowBackground));
    setFont(sansSerifFont(8.25));
    resize(twipsToPixels(8505), twipsToPixels(7710));
    buildControls();
    enterRememberedFolder();
    connectRules();
    runLoadRule();
}

void frmFindSave::enterRememberedFolder() {
    const QString folder = chooserRememberedFolder();
    // A folder that is gone or cannot be entered leaves the list where it starts, in the
    // current directory, as a folder that cannot be entered always does.
    if (!folder.isEmpty() && Dir1->setPath(folder)) {
        File1->setPath(Dir1->path());
        Drive1->showDriveOf(Dir1->path());
    }
}

frmFindSave::~frmFindSave() = default;

void frmFindSave::buildControls() {
    lblFiles =
        placeLabel(this, "lblFiles", QStringLiteral("Files"), twipsRect(120, 240, 1215, 255));
    lblFiles->setFont(sansSerifFont(9.75, false, true));
    File1 = new FileList(m_visit, this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(twipsRect(120, 480, 3615, 2625));
    lblDirectories = placeLabel(this, "lblDirectories", QStringLiteral("Directories:"),
                                twipsRect(3600, 240, 1215, 255));
    lblDirectories->setFont(sansSerifFont(9.75, false, true));
    lblDir = placeLabel(this, "lblDir", QString(), twipsRect(4680, 0, 3735, 495));
    setBackgroundColor(lblDir, colorFromBgr(0x00C0C0C0));
    lblDir->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblDir->setWordWrap(true);
    Dir1 = new DirectoryList(m_visit, this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(twipsRect(3840, 480, 4575, 2565));
    File1->setPath(Dir1->path());
    lblSave = placeLabel(this, "lblSave", QString(), twipsRect(0, 3120, 3495, 375));
    txtSave = placeControl<QLineEdit>(this, "txtSave", twipsRect(120, 3360, 2535, 375));
    txtSave->setEnabled(false);
    lblDrive =
        placeLabel(this, "lblDrive", QStringLiteral("Drive:"), twipsRect(5280, 3120, 1215, 255));
    lblDrive->setFont(sansSerifFont(9.75, false, true));
    Drive1 = placeControl<DriveList>(this, "Drive1", twipsRect(5280, 3360, 3135, 315));
    txtTmp = placeControl<StatusBox>(this, "txtTmp", twipsRect(5280, 3720, 3135, 855));
    txtUtilBox = placeControl<QLineEdit>(this, "txtUtilBox", twipsRect(4560, 3720, 495, 285));
    txtUtilBox->setVisible(false);
    auto* include =
        placeControl<CaptionCheckBox>(this, "chkInclude", twipsRect(0, 4080, 1695, 495));
    include->setText(QStringLiteral("Include extension"));
    // The extension box, when shown, covers the check box's right end.
    include->setCaptionRightInset(twipsToPixels(1695 - 1560));
    chkInclude = include;
    cboExtension = placeControl<QComboBox>(this, "cboExtension", twipsRect(1560, 4200, 975, 315));
    cboExtension->setEditable(true);
    cboExtension->setInsertPolicy(QComboBox::NoInsert);
    cmdDone =
        placeButton(this, "cmdDone", QStringLiteral("&Done"), twipsRect(2640, 4080, 1215, 495));
    cmdCancel =
        placeButton(this, "cmdCancel", QStringLiteral("&Cancel"), twipsRect(3960, 4080, 1215, 495));
    Line1 = placeLine(this, "Line1", 240, 4920, 8280, 4920, colorFromBgr(0x00C00000));

    Frame1 = placeControl<TitledFrame>(this, "Frame1", twipsRect(360, 5640, 5655, 2055));
    Frame1->setTitle(QStringLiteral("Commodore Word Processor"));
    Frame1->setFont(fontOf(QStringLiteral("Myriad Roman"), 12, true, true));

    m_options = new QButtonGroup(this);
    QRadioButton** optionMembers[] = {&Option1, &Option2, &Option3, &Option4, &Option5, &Option6};
    for (int i = 0; i < int(std::size(optionMembers)); ++i) {
        const DocumentFormat* format =
            documentFormats::ofOption(QStringLiteral("Option%1").arg(i + 1));
        if (!format)
            continue;
        const ChooserOption& entry = *format->option;
        auto* option = placeControl<CaptionRadioButton>(
            this, qPrintable(entry.name), twipsRect(entry.left, entry.top, entry.width, 495));
        option->setText(entry.caption);
        option->raise();
        m_options->addButton(option, entry.listIndex);
        *optionMembers[i] = option;
    }
    // The German letters of geoWrite documents, a choice shown only beside the GeoWrite option.
    lblGerman = placeLabel(this, "lblGerman", QStringLiteral("German letters:"),
                           twipsRect(3420, 7080, 1215, 255));
    cboGerman = placeControl<QComboBox>(this, "cboGerman", twipsRect(4680, 7020, 1215, 315));
    for (const GermanChoice& choice : kGermanChoices)
        cboGerman->addItem(QString::fromLatin1(choice.caption));
    const QString storedGerman = programSettings()->value(kGermanLettersKey).toString();
    for (int i = 0; i < int(std::size(kGermanChoices)); ++i)
        if (storedGerman == QLatin1String(kGermanChoices[i].stored))
            cboGerman->setCurrentIndex(i);
    lblGerman->setVisible(false);
    cboGerman->setVisible(false);

    cmdHelp =
        placeButton(this, "cmdHelp", QStringLiteral("&Help"), twipsRect(7320, 6960, 975, 495));
    cmdHelp->setFont(sansSerifFont(9.75));

    // The options follow the other controls, in the order of their names.
    QList<QWidget*> focusOrder = {Drive1,  cmdDone,    cmdCancel,    Dir1,   File1,
                                  txtSave, chkInclude, cboExtension, cmdHelp};
    for (QRadioButton** member : optionMembers)
        if (*member)
            focusOrder << *member;
    focusOrder << cboGerman;
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    Drive1->setFocus();
}

void frmFindSave::connectRules() {
    connect(cmdDone, &QPushButton::clicked, this, &frmFindSave::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindSave::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmFindSave::cmdHelp_Click);
    connect(Drive1, &DriveList::driveChosen, this, &frmFindSave::Drive1_Change);
    connect(Dir1, &DirectoryList::pathChanged, this, &frmFindSave::Dir1_Change);
    // A directory that cannot be opened is reported as a drive that cannot be entered is; the
    // list stays where it was.
    connect(Dir1, &DirectoryList::enterFailed, this, &frmFindSave::showFolderRefusal);
    connect(File1, &FileList::fileSelected, this, &frmFindSave::File1_Click);
    // A double-click or Return on a file chooses it and is Done.
    connect(File1, &FileList::fileActivated, this, [this](const QString& name) {
        File1_Click(name);
        cmdDone->click();
    });
    connect(cboExtension, &QComboBox::currentIndexChanged, this, &frmFindSave::applyPatternRule);
    connect(cboExtension, &QComboBox::editTextChanged, this, &frmFindSave::applyPatternRule);
    // A change of state, by a click or from code, shows the extension box.
    connect(chkInclude, &QCheckBox::toggled, cboExtension, &QWidget::show);
    connect(m_options, &QButtonGroup::idToggled, this, [this](int listIndex, bool checked) {
        if (checked)
            cboExtension->setCurrentIndex(listIndex);
        const DocumentFormat* chosen = formatOfOption(m_options->checkedId());
        const bool german = chosen && chosen->germanLetters;
        lblGerman->setVisible(german);
        cboGerman->setVisible(german);
        applyPatternRule();
    });
    connect(cboGerman, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index < 0 || index >= int(std::size(kGermanChoices)))
            return;
        const auto settings = programSettings();
        settings->setValue(kGermanLettersKey, QString::fromLatin1(kGermanChoices[index].stored));
        settings->sync();
    });
}

void frmFindSave::runLoadRule() {
    cboExtension->hide();
    lblDir->setText(Dir1->path());
    txtTmp->appendStatusText(QStringLiteral(" "));
}

Expected<void, QString> frmFindSave::enterFolder(const QString& path) {
    return Dir1->setPath(path);
}

void frmFindSave::openPlace(QWidget* window, PaneSide side, const Location& where,
                            bool importDocument) {
    if (side == PaneSide::Right && importDocument)
        importDocumentFrom(window, where);
    else
        openFrom(window, side, where);
}

void frmFindSave::openFrom(QWidget* window, PaneSide side, const Location& where) {
    if (const auto read = openIntoPane(window, m_documents, m_host, *txtTmp, side, where)) {
        m_cuts.loaded(side, where, read->readLength, read->fileLength);
        if (side == PaneSide::Left)
            m_imported.reset();
    }
}

void frmFindSave::importDocumentFrom(QWidget* window, const Location& where) {
    if (const auto read = importIntoPane(window, m_documents, m_host, *txtTmp, where))
        m_cuts.loaded(PaneSide::Right, where, read->readLength, read->fileLength);
}

void frmFindSave::saveTo(PaneSide side, const Location& where) {
    // A pane read from a longer file holds only its start: writing it back over that file
    // loses the rest, so the user is asked first, and Cancel writes nothing.
    if (const auto cut = m_cuts.cutAt(side, where);
        cut && !askOkCancel(this, cutSaveQuestion(*cut)))
        return;
    // A name that writes an entry of the image names it as the image lists it.
    txtTmp->setStatusText(
        where.entry()
            ? Location::inImage(where.path(), where.entry()->listedName, where.folder()).shown()
            : where.shown());
    if (savePane(this, m_documents, m_host, side, where) && m_cuts.cutAt(side, where))
        m_cuts.forget(side);
}

QString frmFindSave::FindSaveMode() const {
    return txtUtilBox->text();
}

frmFindSave_Help* frmFindSave::helpWindow() const {
    return liveWindow(m_help);
}

void frmFindSave::fillExtensionList(const QStringList& entries, int current) {
    cboExtension->addItems(entries);
    cboExtension->setCurrentIndex(current);
    // Measuring the entries loads the fonts they are tried in; the box is fitted when the
    // chooser first shows.
    m_extensionsFitted = false;
}

QStringList frmFindSave::extensionEntries() {
    QStringList entries = {QStringLiteral("(*.*)"), QString(), QStringLiteral("(*.TXT)"),
                           QStringLiteral("(*.SEQ)")};
    for (const DocumentFormat* format : documentFormats::chooserOptions()) {
        const ChooserOption& option = *format->option;
        if (entries.size() <= option.listIndex)
            entries.resize(option.listIndex + 1);
        entries[option.listIndex] = QStringLiteral("(*.%1)").arg(option.suffixes.value(0));
    }
    return entries;
}

void frmFindSave::showEvent(QShowEvent* event) {
    if (!m_extensionsFitted) {
        m_extensionsFitted = true;
        shrinkComboToFit(cboExtension);
    }
    QWidget::showEvent(event);
}

void frmFindSave::configure(ChooserMode mode) {
    const ModeView* view = nullptr;
    for (const ModeView& known : kModeViews)
        if (known.mode == mode)
            view = &known;
    if (!view)
        return;
    setWindowTitle(QString::fromLatin1(view->title));
    if (view->opensName) {
        lblSave->setText(kSaveHint);
        txtSave->setEnabled(true);
    }
    txtSave->setVisible(view->nameVisible);
    chkInclude->setChecked(false);
    if (view->include != ModeView::Include::Kept)
        chkInclude->setVisible(view->include == ModeView::Include::Shown);
    cboExtension->setVisible(view->extensionIndex >= 0);
    if (view->extensionIndex >= 0)
        cboExtension->setCurrentIndex(view->extensionIndex);
    // A word-processor option chosen before selects its own entry over the mode's.
    if (view->followsOption && m_options->checkedId() >= 0)
        cboExtension->setCurrentIndex(m_options->checkedId());
    setMode(mode, QString::fromLatin1(view->shown));
    // Text saved from an imported document starts beside the file it came from (never inside
    // the disk image that holds it), under the document's name.
    if (mode == ChooserMode::SaveASCII && m_imported) {
        const QString folder = QFileInfo(m_imported->path()).absolutePath();
        if (Dir1->path() != QDir::toNativeSeparators(folder))
            static_cast<void>(Dir1->setPath(QDir::toNativeSeparators(folder)));
        txtSave->setText(m_imported->stem());
    }
    ::showInFront(this);
}

void frmFindSave::configureOpenDocument() {
    if (m_options->checkedId() < 0)
        Option6->setChecked(true);
    configure(ChooserMode::OpenDocument);
}

void frmFindSave::setMode(ChooserMode mode, const QString& shown) {
    m_mode = mode;
    txtUtilBox->setText(shown);
}

void frmFindSave::cmdDone_Click() {
    if (txtSave->text().isEmpty()) {
        setMode(ChooserMode::None, QStringLiteral("0"));
        hide();
    }
    switch (m_mode) {
    case ChooserMode::SaveASCII:
        subSaveASCII();
        break;
    case ChooserMode::SaveSEQ:
        subSaveSEQ();
        break;
    case ChooserMode::OpenSEQ:
        subSmallFile();
        break;
    case ChooserMode::OpenASCII:
        subOpenASCII();
        break;
    case ChooserMode::ImportDocument:
        if (const DocumentFormat* format = formatOfOption(m_options->checkedId())) {
            if (format->option->byteRule)
                ConvertWW5();
            else
                importDocument(*format);
        }
        break;
    case ChooserMode::OpenDocument:
        openDocument();
        break;
    case ChooserMode::None:
        break;
    }

    closeNameControls();
    setMode(ChooserMode::None, QString());
    hide();
    m_host.chooserDone();
}

void frmFindSave::closeEvent(QCloseEvent* event) {
    // The close box hides the chooser as Cancel does, with the same reset of its name controls.
    closeNameControls();
    QWidget::closeEvent(event);
}

void frmFindSave::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmFindSave::hideEvent(QHideEvent* event) {
    m_visit.end();
    QWidget::hideEvent(event);
}

void frmFindSave::cmdCancel_Click() {
    closeNameControls();
    hide();
}

void frmFindSave::closeNameControls() {
    lblSave->setText(QString());
    txtSave->setEnabled(false);
    cboExtension->hide();
}

void frmFindSave::cmdHelp_Click() {
    openWindowMadeBy(m_help, [this] { return new frmFindSave_Help(this, m_documents.files()); });
}

void frmFindSave::Drive1_Change(const QString& drive) {
    const auto entered = Dir1->setPath(drive);
    if (entered)
        return;
    showFolderRefusal(drive, entered.error());
    Drive1->showDriveOf(Dir1->path());
}

void frmFindSave::Dir1_Change() {
    lblDir->setText(Dir1->path());
    // The drive box names the drive the folder is on, however the folder was reached.
    Drive1->showDriveOf(Dir1->path());
    File1->setPath(Dir1->path());
    const auto settings = programSettings();
    settings->setValue(chooserFolderKey(), Dir1->path());
    // Written at once: the program may end without closing the chooser.
    settings->sync();
}

void frmFindSave::showFolderRefusal(const QString& path, const QString& reason) {
    showErrorMessage(this, FileRefusal{path, reason}.text());
}

void frmFindSave::File1_Click(const QString& name) {
    txtSave->setText(name);
    // The status box names the file chosen, in a folder, an image or an archive alike.
    txtTmp->setStatusText(chosenPlace().shown());
}

void frmFindSave::applyPatternRule() {
    const DocumentFormat* format = formatOfOption(m_options->checkedId());
    const ChooserOption* option = format ? &*format->option : nullptr;
    // The option's own entry chosen in the box: the option's pattern, which may be wider.
    const bool optionEntry =
        option && cboExtension->currentIndex() == option->listIndex &&
        cboExtension->currentText() == cboExtension->itemText(option->listIndex);
    // A text that holds no pattern leaves the file list as it is.
    if (optionEntry)
        File1->setPattern(folderPatternOf(*option));
    else if (const auto pattern = patternFromExtensionText(cboExtension->currentText()))
        File1->setPattern(*pattern);
    // Inside an image, while the list goes by the chosen word processor's pattern, it lists
    // that word processor's documents by their file type, as they have no PC suffix there.
    const bool byType = option && File1->pattern() == folderPatternOf(*option);
    const auto listedAs = byType ? format->storedAs : nullptr;
    if (listedAs == m_listedAs)
        return;
    m_listedAs = listedAs;
    if (!listedAs) {
        File1->setEntryTest({});
        return;
    }
    File1->setEntryTest(listedAs);
}

GermanLetters frmFindSave::germanLetters() const {
    const int index = cboGerman->currentIndex();
    return index >= 0 && index < int(std::size(kGermanChoices)) ? kGermanChoices[index].value
                                                                : GermanLetters::Automatic;
}

Location frmFindSave::chosenPlace(const QString& suffix) {
    const QString folder = QDir::fromNativeSeparators(Dir1->path());
    // A name that already ends in the suffix a save appends keeps its own.
    const Location place = Location::ofPath(
        joinPath(folder, withSaveSuffix(txtSave->text(), suffix)), m_documents.files());
    // A name in the image, or the folder in it, the chooser is in is the entry this visit
    // listed.
    if (place.inDiskImage() && place.imagePlace() == folder)
        return m_visit.place(folder, place.name());
    return place;
}

// The four readers and writers and the Word Writer 5 import that Done runs.
void frmFindSave::subSaveASCII() {
    const QString extension = chkInclude->isChecked()
                                  ? saveExtensionFromBox(cboExtension->currentText())
                                  : QStringLiteral(".txt");
    saveTo(PaneSide::Left, chosenPlace(extension));
}

void frmFindSave::subSaveSEQ() {
    saveTo(PaneSide::Right,
           chosenPlace(chkInclude->isChecked() ? QString() : QStringLiteral(".seq")));
}

void frmFindSave::subOpenASCII() {
    openFrom(this, PaneSide::Left, chosenPlace());
}

void frmFindSave::subSmallFile() {
    openFrom(this, PaneSide::Right, chosenPlace());
}

void frmFindSave::importDocument(const DocumentFormat& format) {
    if (txtSave->text().isEmpty()) {
        showMessage(this, QStringLiteral("You must first select a file"));
        return;
    }
    const Location where = chosenPlace();
    if (importDocumentIntoPane(this, m_documents, m_host, *txtTmp, where, format,
                               germanLetters())) {
        m_cuts.forget(PaneSide::Left);
        m_imported = where;
    }
}

void frmFindSave::openDocument() {
    if (txtSave->text().isEmpty()) {
        showMessage(this, QStringLiteral("You must first select a file"));
        return;
    }
    // Word Writer 5's option filters bytes into the PETSCII pane and reads no document: its
    // documents are shown as what their bytes are.
    const DocumentFormat* format = formatOfOption(m_options->checkedId());
    if (format && format->option->byteRule)
        format = nullptr;
    showDocument(this, m_documents, m_host, *txtTmp, chosenPlace(), format, germanLetters());
}

void frmFindSave::ConvertWW5() {
    if (txtSave->text().isEmpty()) {
        showMessage(this, QStringLiteral("You must first select a file"));
        return;
    }
    importDocumentFrom(this, chosenPlace());
}
