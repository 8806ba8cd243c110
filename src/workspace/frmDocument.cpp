/*
 * Shows a laid-out document in a window of its own, lets the user page, zoom and change where
 * fonts are looked for, and saves the pages as PDF or PNG. A document or a new fonts place leads
 * to layOutPages, which finds fonts, lays out the pages and gives the view their sizes with a
 * callback that draws a page on request. That callback and both save methods read the same
 * m_document, m_fonts and m_pages, so these three must always belong to one layout. Menu actions
 * change the view, and its placeChanged signal brings showPlace to update the labels, check marks
 * and enabled actions. Files are written through the file layer, and a refusal is shown once the
 * wait is over.
 */
#include "workspace/frmDocument.h"

#include "io/DocumentFiles.h"
#include "io/DocumentFonts.h"
#include "io/FileLayer.h"
#include "io/ProgramSettings.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/WindowLifetime.h"
#include "render/DocumentPages.h"
#include "render/PagePicture.h"
#include "workspace/DocumentView.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>

#include <cmath>

namespace {

// The settings key under which the fonts place is kept across runs; the constructor reads it and
// setFontsPlace writes it, so a changed key loses the place already stored.
const QString kFontsPlaceKey = QStringLiteral("document/fontsPlace");

// The parent owns the action. With no keys given, the empty list leaves the action without a
// shortcut.
QAction* menuAction(QObject* parent, const char* name, const QString& caption,
                    const QList<QKeySequence>& keys = {}) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    return action;
}

// The menu and the action that stands for it in the bar are separate objects, so both get the name
// and either can be found by it.
QMenu* menuNamed(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The scales Zoom In and Zoom Out step through.
constexpr double kSteps[] = {0.5, 1, 1.5, 2, 3, 4, 6, 8};

} // namespace

// The page view and labels are made before the menus and the signal connection, because the menu
// handlers and showPlace use them. Nothing is laid out here: the window has no pages until
// showDocument is called.
frmDocument::frmDocument(QWidget* owner, FileLayer& files)
    : QMainWindow(owner, Qt::Window), m_files(files) {
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("Document"));
    picPages = new DocumentView(this);
    picPages->setObjectName(QStringLiteral("picPages"));
    setCentralWidget(picPages);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("staDocument"));
    lblFacts = new QLabel(bar);
    lblFacts->setObjectName(QStringLiteral("lblFacts"));
    lblFacts->setWordWrap(true);
    lblFacts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPage = new QLabel(bar);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblZoom = new QLabel(bar);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    bar->addWidget(lblFacts, 1);
    bar->addPermanentWidget(lblPage);
    bar->addPermanentWidget(lblZoom);

    buildMenus();
    // Read straight into the member rather than through setFontsPlace, which would write the
    // setting back and lay out a document that is not there yet. It has to follow buildMenus,
    // which creates mnuFontsPlace.
    m_fontsPlace = programSettings()->value(kFontsPlaceKey).toString();
    mnuFontsPlace->setStatusTip(m_fontsPlace);
    connect(picPages, &DocumentView::placeChanged, this, &frmDocument::showPlace);
    resize(560, 760);
    picPages->setFocus();
}

frmDocument::~frmDocument() = default;

// Builds the actions, puts them in their menus and then connects them. The handlers use
// `triggered`, which Qt emits when the user activates an action but not on setChecked; showPlace
// can therefore set the check marks without changing the zoom again.
void frmDocument::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    File = menuNamed(bar, "File", QStringLiteral("&File"));
    mnuOpenDocument = menuAction(this, "mnuOpenDocument", QStringLiteral("&Open Document..."),
                                 {QKeySequence::Open});
    mnuSavePdf = menuAction(this, "mnuSavePdf", QStringLiteral("Save Pages as P&DF..."),
                            {QKeySequence(Qt::CTRL | Qt::Key_S)});
    mnuSavePng = menuAction(this, "mnuSavePng", QStringLiteral("Save Page as P&NG..."));
    mnuFontsPlace = menuAction(this, "mnuFontsPlace", QStringLiteral("&Fonts Folder..."));
    mnuClose = menuAction(this, "mnuClose", QStringLiteral("&Close"));
    File->addActions({mnuOpenDocument, mnuSavePdf, mnuSavePng});
    File->addSeparator();
    File->addAction(mnuFontsPlace);
    File->addSeparator();
    File->addAction(mnuClose);

    View = menuNamed(bar, "View", QStringLiteral("&View"));
    mnuScrolled = menuAction(this, "mnuScrolled", QStringLiteral("&Scrolled"));
    mnuPageByPage = menuAction(this, "mnuPageByPage", QStringLiteral("&Page by Page"));
    auto* modes = new QActionGroup(this);
    for (QAction* mode : {mnuScrolled, mnuPageByPage}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    mnuScrolled->setChecked(true);
    mnuZoom100 = menuAction(this, "mnuZoom100", QStringLiteral("&100 %"),
                            {QKeySequence(Qt::CTRL | Qt::Key_0)});
    mnuZoom200 = menuAction(this, "mnuZoom200", QStringLiteral("&200 %"));
    mnuFitWidth = menuAction(this, "mnuFitWidth", QStringLiteral("Fit &Width"));
    m_zooms = new QActionGroup(this);
    // Optional exclusion allows none of the three to be checked, which is the state at a stepped
    // scale such as 150 %.
    m_zooms->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* zoom : {mnuZoom100, mnuZoom200, mnuFitWidth}) {
        zoom->setCheckable(true);
        m_zooms->addAction(zoom);
    }
    mnuZoom100->setChecked(true);
    // Ctrl+= is added so that zooming in needs no Shift on keyboards where plus shares the key
    // with the equals sign.
    mnuZoomIn = menuAction(this, "mnuZoomIn", QStringLiteral("Zoom &In"),
                           {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuZoomOut =
        menuAction(this, "mnuZoomOut", QStringLiteral("Zoom &Out"), {QKeySequence::ZoomOut});
    View->addActions({mnuScrolled, mnuPageByPage});
    View->addSeparator();
    View->addActions({mnuZoom100, mnuZoom200, mnuFitWidth});
    View->addSeparator();
    View->addActions({mnuZoomIn, mnuZoomOut});

    Go = menuNamed(bar, "Go", QStringLiteral("&Go"));
    mnuPreviousPage = menuAction(this, "mnuPreviousPage", QStringLiteral("&Previous Page"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    mnuNextPage = menuAction(this, "mnuNextPage", QStringLiteral("&Next Page"),
                             {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    mnuFirstPage = menuAction(this, "mnuFirstPage", QStringLiteral("&First Page"),
                              {QKeySequence(Qt::CTRL | Qt::Key_Home)});
    mnuLastPage = menuAction(this, "mnuLastPage", QStringLiteral("&Last Page"),
                             {QKeySequence(Qt::CTRL | Qt::Key_End)});
    Go->addActions({mnuPreviousPage, mnuNextPage, mnuFirstPage, mnuLastPage});

    // One signal passed on as another: the window reads no documents itself, and whoever listens
    // to openDocumentAsked answers by calling showDocument.
    connect(mnuOpenDocument, &QAction::triggered, this, &frmDocument::openDocumentAsked);
    connect(mnuSavePdf, &QAction::triggered, this, &frmDocument::savePdf);
    connect(mnuSavePng, &QAction::triggered, this, &frmDocument::savePng);
    connect(mnuFontsPlace, &QAction::triggered, this, &frmDocument::chooseFontsPlace);
    connect(mnuClose, &QAction::triggered, this, &QWidget::close);
    connect(mnuScrolled, &QAction::triggered, this, [this] { picPages->setPageByPage(false); });
    connect(mnuPageByPage, &QAction::triggered, this, [this] { picPages->setPageByPage(true); });
    connect(mnuZoom100, &QAction::triggered, this, [this] { picPages->setScale(1); });
    connect(mnuZoom200, &QAction::triggered, this, [this] { picPages->setScale(2); });
    connect(mnuFitWidth, &QAction::triggered, this, [this] { picPages->setFitWidth(true); });
    connect(mnuZoomIn, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(mnuZoomOut, &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(mnuPreviousPage, &QAction::triggered, this,
            [this] { picPages->showPage(currentPage() - 1); });
    connect(mnuNextPage, &QAction::triggered, this,
            [this] { picPages->showPage(currentPage() + 1); });
    connect(mnuFirstPage, &QAction::triggered, this, [this] { picPages->showPage(0); });
    connect(mnuLastPage, &QAction::triggered, this,
            [this] { picPages->showPage(picPages->pageCount() - 1); });
}

int frmDocument::currentPage() const {
    return picPages->currentPage();
}

// The members are set before anything uses them: documentName takes the title from m_where, and
// layOutPages looks for fonts from m_where and puts m_facts first in the status text.
void frmDocument::showDocument(const Location& where, Document document, const QString& facts) {
    m_where = where;
    m_document = std::move(document);
    m_facts = facts;
    setWindowTitle(QStringLiteral("%1 - Document").arg(documentName()));
    layOutPages(0);
}

// Stores the place, writes it to the settings at once with sync, and lays the document out again.
// The page number is what is kept, not the place in the text: with other fonts, different text may
// stand on that page.
void frmDocument::setFontsPlace(const QString& place) {
    m_fontsPlace = place;
    mnuFontsPlace->setStatusTip(place);
    const auto settings = programSettings();
    settings->setValue(kFontsPlaceKey, place);
    settings->sync();
    layOutPages(currentPage());
}

// The order matters: the fonts found decide the layout, the layout gives the page sizes, and the
// view needs those before a page can be shown. The inner block limits the wait cursor to this
// work.
void frmDocument::layOutPages(int page) {
    {
        WaitCursor wait;
        FoundFonts found = findFonts(m_files, m_where, m_fontsPlace, fontIdsOf(m_document));
        m_fonts = std::move(found.book);
        m_fontNotes = std::move(found.notes);
        m_pages = layout::layOut(m_document, m_fonts);
        std::vector<QSize> sizes;
        for (const layout::Page& laid : m_pages.pages)
            sizes.emplace_back(laid.width, laid.height);
        // The view gets sizes now and pictures later. The callback looks page n up in m_pages at
        // the time it is called, so whoever replaces m_pages must call setPages again, or the view
        // could ask for an index that the new layout does not have.
        picPages->setPages(std::move(sizes), [this](int n) {
            WaitCursor drawing;
            return pagePicture::image(
                pagePicture::draw(m_pages.pages[std::size_t(n)], m_document, m_fonts));
        });
    }
    QStringList facts{m_facts};
    facts << m_fontNotes;
    if (const QString note = layout::standInNote(m_pages, m_fonts); !note.isEmpty())
        facts << note;
    facts.removeAll(QString());
    lblFacts->setText(facts.join(QLatin1Char('\n')));
    picPages->showPage(page);
    // Called directly as well as through placeChanged, so that the labels and actions fit the new
    // layout even if the view's place did not change.
    showPlace();
}

// Brings the labels, check marks and enabled actions into line with the view. Pages count from 0
// inside and from 1 on the label: page 0 of 5 reads "Page 1 of 5", with Previous Page disabled and
// Next Page enabled.
void frmDocument::showPlace() {
    const int count = picPages->pageCount();
    lblPage->setText(count ? QStringLiteral("Page %1 of %2").arg(currentPage() + 1).arg(count)
                           : QStringLiteral("No pages"));
    // A scale of 1.5 reads "150 %"; a fitted scale of 1.334 is rounded to "133 %".
    lblZoom->setText(QStringLiteral("%1 %").arg(std::lround(picPages->scale() * 100)));
    const bool fit = picPages->fitsWidth();
    mnuFitWidth->setChecked(fit);
    // Fit Width wins over the fixed scales: when the fitted scale happens to be exactly 1, only
    // Fit Width is checked.
    mnuZoom100->setChecked(!fit && picPages->scale() == 1.0);
    mnuZoom200->setChecked(!fit && picPages->scale() == 2.0);
    if (!mnuZoom100->isChecked() && !mnuZoom200->isChecked() && !fit && m_zooms->checkedAction())
        m_zooms->checkedAction()->setChecked(false);
    // These limits keep the handlers, which pass currentPage() - 1 and + 1 unchecked, from asking
    // for a page before the first or after the last.
    mnuPreviousPage->setEnabled(currentPage() > 0);
    mnuNextPage->setEnabled(currentPage() + 1 < count);
    mnuSavePdf->setEnabled(count > 0);
    mnuSavePng->setEnabled(count > 0);
}

void frmDocument::zoomBy(int steps) {
    const double now = picPages->scale();
    double next = now;
    if (steps > 0) {
        for (double step : kSteps)
            if (step > now + 1e-9) {
                next = step;
                break;
            }
    } else {
        // Runs through the whole ascending table without a break, so the last match, the largest
        // entry below the present scale, is the one kept.
        for (double step : kSteps)
            if (step < now - 1e-9)
                next = step;
    }
    picPages->setScale(next);
}

QString frmDocument::documentName() const {
    return m_where.stem();
}

// Returns an empty string when the dialog is cancelled, which both callers take as "do nothing".
// The suffix is added by the dialog when the name typed has none.
QString frmDocument::askSavePath(const char* name, const QString& title, const QString& filter,
                                 const QString& suffix, const QString& fileName) {
    // Beside the document: the folder it is in, or the one that holds its disk image.
    QFileDialog dialog(this, title, QFileInfo(m_where.path()).absolutePath());
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void frmDocument::savePdf() {
    const QString path = askSavePath("savePdfDialog", QStringLiteral("Save Pages as PDF"),
                                     QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"),
                                     documentName() + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    // Written through the safe save once the file is whole: an existing file is replaced only
    // by a complete PDF.
    std::optional<FileRefusal> refused;
    {
        WaitCursor wait;
        const QByteArray pdf =
            documentPages::pdfFile(m_document, m_pages, m_fonts, 1, documentName());
        if (auto written = writeFileExactly(m_files, Location::file(path), pdf); !written)
            refused = written.error();
    }
    // The message waits until the block above has ended, so that the wait cursor is gone before
    // the box opens. savePng does the same.
    if (refused)
        showErrorMessage(this, refused->text());
}

// Saves the page shown when the command was given: the page and scale are read before the dialog
// opens. The offered name counts from 1, so page 0 of "letter" becomes "letter-1.png".
void frmDocument::savePng() {
    const int page = currentPage();
    // At the scale shown, in whole pixels.
    const int scale =
        std::clamp(int(std::lround(picPages->scale())), 1, pagePicture::kLargestScale);
    const QString path = askSavePath("savePngDialog", QStringLiteral("Save Page as PNG"),
                                     QStringLiteral("PNG pictures (*.png)"), QStringLiteral("png"),
                                     QStringLiteral("%1-%2.png").arg(documentName()).arg(page + 1));
    if (path.isEmpty())
        return;
    std::optional<FileRefusal> refused;
    {
        WaitCursor wait;
        QString failure;
        const QByteArray png = pagePicture::png(
            pagePicture::draw(m_pages.pages[std::size_t(page)], m_document, m_fonts), scale,
            &failure);
        // An empty result means the picture could not be made; the reason in `failure` is then
        // shown against the chosen path, and nothing is written.
        if (png.isEmpty())
            refused = FileRefusal{path, failure};
        else if (auto written = writeFileExactly(m_files, Location::file(path), png); !written)
            refused = written.error();
    }
    if (refused)
        showErrorMessage(this, refused->text());
}

// Cancelling leaves the fonts place as it was. Choosing /fonts/a.cvt or /fonts/A.CVT stores
// /fonts, while /disks/b.d64 is stored as it stands, as is any other file picked under "All
// files".
void frmDocument::chooseFontsPlace() {
    // A font's CVT file names the folder it is in; a disk image names itself.
    QFileDialog dialog(this, QStringLiteral("Fonts Folder: a Font File or a Disk Image"),
                       m_fontsPlace.isEmpty() ? QFileInfo(m_where.path()).absolutePath()
                                              : QFileInfo(m_fontsPlace).absolutePath());
    dialog.setObjectName(QStringLiteral("fontsPlaceDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("GEOS fonts and disk images (*.cvt *.CVT *.d64 *.D64 "
                                          "*.d71 *.D71 *.d81 *.D81)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    setFontsPlace(chosen.endsWith(QLatin1String(".cvt"), Qt::CaseInsensitive)
                      ? QFileInfo(chosen).absolutePath()
                      : chosen);
}

// The keypad flag is masked out so that it cannot spoil the comparison. Other modifiers do count:
// Shift+Escape goes on to the base class.
void frmDocument::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) ||
        (event->key() == Qt::Key_W && modifiers == Qt::ControlModifier)) {
        // Returns straight after close(), because closeEvent hands the window to discardWindow and
        // nothing of it should be used afterwards.
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The close box, File > Close and the closing keys all arrive here through close(), so the window
// is discarded in this one place.
void frmDocument::closeEvent(QCloseEvent* event) {
    event->accept();
    discardWindow(this);
}
