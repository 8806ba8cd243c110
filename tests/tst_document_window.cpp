// The document window, driven as a user drives it: an import of the real GEOS disk's documents
// and File > Open Document show their pages with the import's facts; its keys, zoom and the two
// ways of showing pages; its PDF and PNG saves through the save dialog's own name box and
// button, the PDF read back by poppler; its fonts place kept across windows; Save ASCII after an
// import starting beside the disk image.
#include "ChooserDriver.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "chooser/StatusBox.h"
#include "document/PageLayout.h"
#include "io/ProgramSettings.h"
#include "render/PagePicture.h"
#include "workspace/DocumentView.h"
#include "workspace/frmDocument.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

namespace {

// Answers the next file dialog through its own controls: the name put into its name box, and its
// Open or Save button pressed, again while the dialog stays open; then, when asked, the message
// box that follows with OK. Each is looked for, and pressed, a bounded number of times: a
// dialog that will not close is cancelled, and `answered` stays false.
class FileDialogAnswer : public QObject {
public:
    explicit FileDialogAnswer(const QString& typed, bool boxAfter = false)
        : m_typed(typed), m_boxAfter(boxAfter) {
        connect(&m_timer, &QTimer::timeout, this, &FileDialogAnswer::look);
        m_timer.start(10);
    }
    bool answered = false;
    QString name;       // the dialog's object name
    QString folder;     // the folder it showed
    QString offered;    // the name its box held
    QString boxDetails; // what the message box after it said

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (++m_looks > kLooks) {
            m_timer.stop();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                answered = false;
                dialog->reject();
            }
            return;
        }
        if (m_pressed && m_boxAfter) {
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                m_timer.stop();
                boxDetails = box->informativeText();
                box->button(QMessageBox::Ok)->click();
            }
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible()) {
            if (m_pressed && !m_boxAfter)
                m_timer.stop();
            return;
        }
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QAbstractButton* accept = nullptr;
        for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept = button;
        if (!box || !accept)
            return;
        if (!m_pressed) {
            name = dialog->objectName();
            folder = dialog->directory().absolutePath();
            offered = box->text();
        }
        box->setText(m_typed);
        m_pressed = answered = true;
        accept->click();
    }

    static constexpr int kLooks = 1000;
    QString m_typed;
    bool m_boxAfter;
    bool m_pressed = false;
    QTimer m_timer;
    int m_looks = 0;
};

// A tool run to its end within a minute; its standard output.
QByteArray toolOutput(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

// A disk that fills up at the first byte once it is full.
class FillingLayer : public FileLayer {
public:
    bool full = false;

protected:
    Expected<void, QString> write(Output& output, QByteArrayView bytes) override {
        if (full)
            return unexpected(QStringLiteral("No space left on device"));
        return FileLayer::write(output, bytes);
    }
};

} // namespace

class DocumentWindowTest : public QObject, MainWindowFixture<FillingLayer> {
    Q_OBJECT

    QString m_disk;

    // "Convert a Word Processor file", "Open C= Document", GeoWrite, the entry in the disk, Done.
    frmDocument* importFromDisk(const QString& entry) {
        if (!main->chkWPConvert->isChecked())
            user->click("chkWPConvert");
        user->click("Command6");
        user->click("Option6");
        if (!user->openDirectory(m_disk) || !user->pickFile(entry))
            return nullptr;
        user->click("cmdDone");
        return main->documentWindow();
    }
    frmDocument* window() const { return main->documentWindow(); }
    QString pageLabel() const { return window()->lblPage->text(); }
    QString zoomLabel() const { return window()->lblZoom->text(); }

private slots:
    void init() {
        programSettings()->remove(QStringLiteral("document/fontsPlace"));
        showWindowInFreshTree();
        m_disk = at("geos.d64");
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), m_disk));
        QFile::setPermissions(m_disk, QFile::ReadOwner | QFile::WriteOwner);
    }
    void cleanup() { closeWindowAndTree(); }

    // An import shows the pages, and its facts whole on both status lines; the ASCII pane takes
    // CR LF line ends, and Save ASCII starts beside the disk image with the document's name.
    void importShowsPagesAndFacts() {
        const QByteArray diskBefore = readFile(m_disk);
        frmDocument* shown = importFromDisk("ass.SD2RTC.src.usr");
        QVERIFY(shown && shown->isVisible());
        const QString facts = user->status().section('\n', 1);
        QVERIFY2(facts.startsWith("geoWrite V2.1 document, "), qPrintable(facts));
        QVERIFY(shown->lblFacts->text().startsWith(facts + "\n"));
        QVERIFY2(shown->lblFacts->text().contains("in place of: "),
                 qPrintable(shown->lblFacts->text()));
        QCOMPARE(main->lblStatus->text(), asShown(m_disk + "/ass.SD2RTC.src.usr") + ": " + facts);
        const int pages = int(shown->pages().pages.size());
        QVERIFY(pages >= 1);
        QCOMPARE(pageLabel(), QString("Page 1 of %1").arg(pages));
        QCOMPARE(shown->windowTitle(), QString("ass.SD2RTC.src - Document"));

        const QByteArray pane = main->txtLeftPane->bytes();
        QVERIFY(pane.endsWith("\r\n"));
        QCOMPARE(pane.count('\r'), pane.count("\r\n"));
        QCOMPARE(pane.count('\n'), pane.count("\r\n"));

        user->click("Command3");
        QCOMPARE(user->chooser().Dir1->path(), QDir::toNativeSeparators(tree.path()));
        QCOMPARE(user->chooser().txtSave->text(), QString("ass.SD2RTC.src"));
        user->click("cmdDone");
        QCOMPARE(readFile(at("ass.SD2RTC.src.txt")), pane + "\r\n");
        QCOMPARE(readFile(m_disk), diskBefore);
        // Once the pane holds other text, Save ASCII starts where the chooser is.
        user->click("cmdClearLeft");
        QVERIFY(user->openDirectory(m_disk));
        user->click("Command3");
        QCOMPARE(user->chooser().Dir1->path(), QDir::toNativeSeparators(m_disk));
        user->click("cmdCancel");
    }

    // File > Open Document shows a document's pages and leaves both panes as they are; the
    // document window's own Open Document asks the same chooser.
    void openDocumentLeavesThePanes() {
        main->txtLeftPane->setBytes("left");
        main->txtRightPane->setBytes("right");
        main->mnuOpenDocument->trigger();
        QCOMPARE(user->chooser().windowTitle(), QString("Open Document..."));
        QCOMPARE(user->chooser().FindSaveMode(), QString("6"));
        QVERIFY(user->chooser().Option6->isChecked());
        QVERIFY(user->openDirectory(m_disk));
        QVERIFY(user->pickFile("README.TXT.usr"));
        user->click("cmdDone");
        QVERIFY(!user->chooser().isVisible());
        QVERIFY(window() && window()->isVisible());
        QCOMPARE(window()->windowTitle(), QString("README.TXT - Document"));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("right"));
        QVERIFY(main->lblStatus->text().contains("geoWrite V2.0 document, "));

        window()->mnuOpenDocument->trigger();
        QVERIFY(user->chooser().isVisible());
        QCOMPARE(user->chooser().FindSaveMode(), QString("6"));
        QVERIFY(user->pickFile("TopSym.usr"));
        user->click("cmdDone");
        QCOMPARE(window()->windowTitle(), QString("TopSym - Document"));
        QCOMPARE(pageLabel(), QString("Page 1 of %1").arg(window()->pages().pages.size()));

        // A file that is no geoWrite document is refused, and the window keeps its document.
        QVERIFY(writeFile(at("plain.cvt"), "just text"));
        ModalAnswerer answerer;
        answerer.pressOk();
        main->mnuOpenDocument->trigger();
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(user->pickFile("plain.cvt"));
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen[0].details.contains("no geoWrite document"),
                 qPrintable(answerer.seen[0].details));
        QCOMPARE(window()->windowTitle(), QString("TopSym - Document"));
    }

    // A geoPaint picture holds no text for the pane, but Open Document shows it as its one page
    // of 640 x 720 pixels, which Save Page as PNG writes as any page.
    void openDocumentShowsAPicture() {
        QVERIFY(QFile::copy(QFINDTESTDATA("data/paint/pic.FileIcons.cvt"), at("icons.cvt")));
        main->mnuOpenDocument->trigger();
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(user->pickFile("icons.cvt"));
        user->click("cmdDone");
        QVERIFY(window() && window()->isVisible());
        QCOMPARE(window()->pages().pages.size(), std::size_t(1));
        QCOMPARE(window()->pages().pages[0].width, 640);
        QCOMPARE(window()->pages().pages[0].height, 720);
        QVERIFY2(window()->lblFacts->text().startsWith("geoPaint picture"),
                 qPrintable(window()->lblFacts->text()));
        QCOMPARE(pageLabel(), QString("Page 1 of 1"));
    }

    // The keys a page viewer has: Page Down and Up a screen at a time, Home and End the first
    // and last page, Ctrl++ and Ctrl+- the zoom; and the View menu's zooms and modes.
    void keysZoomAndModes() {
        QVERIFY(importFromDisk("TopSym.usr"));
        frmDocument* shown = window();
        shown->resize(600, 500);
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        DocumentView* view = shown->picPages;
        view->setFocus();
        const int pages = view->pageCount();
        QVERIFY(pages > 3);
        QScrollBar* bar = view->verticalScrollBar();

        // A screen at a time: each page shows before the next.
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QCOMPARE(pageLabel(), QString("Page 1 of %1").arg(pages));
        for (int page = 2; page <= 3; ++page) {
            for (int presses = 0;
                 presses < 10 && pageLabel().startsWith(QString("Page %1 ").arg(page - 1));
                 ++presses)
                QTest::keyClick(view, Qt::Key_PageDown);
            QCOMPARE(pageLabel(), QString("Page %1 of %2").arg(page).arg(pages));
        }
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(pageLabel(), QString("Page %1 of %1").arg(pages));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(pageLabel(), QString("Page 1 of %1").arg(pages));
        QCOMPARE(bar->value(), 0);

        QCOMPARE(zoomLabel(), QString("100 %"));
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(zoomLabel(), QString("150 %"));
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(zoomLabel(), QString("200 %"));
        QVERIFY(shown->mnuZoom200->isChecked());
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(zoomLabel(), QString("100 %"));
        QVERIFY(shown->mnuZoom100->isChecked());
        // At 200 % the page is twice as tall, and the view keeps the page it was on.
        shown->mnuNextPage->trigger();
        shown->mnuZoom200->trigger();
        QCOMPARE(pageLabel(), QString("Page 2 of %1").arg(pages));
        QCOMPARE(view->scale(), 2.0);
        // Fit Width follows the window's width.
        shown->mnuFitWidth->trigger();
        const double fitted = view->scale();
        QCOMPARE(fitted, double(view->viewport()->width() - 24) / shown->pages().pages[0].width);
        shown->resize(900, 500);
        QTRY_VERIFY_WITH_TIMEOUT(view->scale() > fitted, 5000);
        QCOMPARE(zoomLabel(), QString("%1 %").arg(std::lround(view->scale() * 100)));
        QVERIFY(shown->mnuFitWidth->isChecked() && !shown->mnuZoom100->isChecked());

        // A page at a time: Page Down goes through the page, then on to the next one; Page Up
        // at a page's top goes back to the end of the one before.
        shown->mnuZoom100->trigger();
        shown->mnuPageByPage->trigger();
        shown->mnuFirstPage->trigger();
        QCOMPARE(bar->maximum(), shown->pages().pages[0].height + 24 - view->viewport()->height());
        int presses = 0;
        while (pageLabel().startsWith("Page 1 ") && presses < 20) {
            QTest::keyClick(view, Qt::Key_PageDown);
            ++presses;
        }
        QCOMPARE(pageLabel(), QString("Page 2 of %1").arg(pages));
        QVERIFY2(presses > 1, "the first page's end was shown before the next page");
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(pageLabel(), QString("Page 1 of %1").arg(pages));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(!shown->mnuPreviousPage->isEnabled());

        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!window());
    }

    // The pages saved as one PDF and a page as PNG through the save dialog, starting beside
    // the disk image; poppler reads the PDF's text and draws its page as the PNG shows it.
    void savesPdfAndPng() {
        QVERIFY(importFromDisk("README.TXT.usr"));
        frmDocument* shown = window();
        shown->mnuNextPage->trigger();
        {
            FileDialogAnswer answer(at("page.png"));
            shown->mnuSavePng->trigger();
            QVERIFY(answer.answered);
            QCOMPARE(answer.name, QString("savePngDialog"));
            QCOMPARE(answer.folder, tree.path());
            QCOMPARE(answer.offered, QString("README.TXT-2.png"));
        }
        const QImage png(at("page.png"));
        const QImage expected = pagePicture::image(
            pagePicture::draw(shown->pages().pages[1], shown->document(), shown->fonts()));
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        {
            FileDialogAnswer answer(at("readme.pdf"));
            shown->mnuSavePdf->trigger();
            QVERIFY(answer.answered);
            QCOMPARE(answer.offered, QString("README.TXT.pdf"));
        }
        QVERIFY(readFile(at("readme.pdf")).startsWith("%PDF-"));
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        if (pdftotext.isEmpty() || pdftoppm.isEmpty())
            QSKIP("poppler-utils is not installed");
        bool ok = false;
        const QString text = QString::fromUtf8(toolOutput(pdftotext, {at("readme.pdf"), "-"}, &ok));
        QVERIFY(ok);
        for (const layout::Line& line : shown->pages().pages[0].body)
            if (!line.runs.empty())
                QVERIFY2(text.contains(line.text().simplified()), qPrintable(line.text()));
        // A page pixel a point: at four times the points' resolution, each is 4 pixels square.
        toolOutput(pdftoppm,
                   {"-png", "-r", "288", "-f", "2", "-l", "2", at("readme.pdf"), at("poppler")},
                   &ok);
        QVERIFY(ok);
        QDir folder(tree.path());
        const QStringList drawn = folder.entryList({"poppler*.png"});
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(QImage(at(drawn[0])).convertToFormat(QImage::Format_RGB32),
                 expected.scaled(expected.size() * 4).convertToFormat(QImage::Format_RGB32));

        // A disk that takes no more: the reason is told, and the old file stays as it was.
        const QByteArray before = readFile(at("readme.pdf"));
        fileLayer.full = true;
        shown->mnuFirstPage->trigger();
        {
            FileDialogAnswer answer(at("page-1.png"), true);
            shown->mnuSavePng->trigger();
            QVERIFY(answer.answered);
            QCOMPARE(answer.boxDetails, asShown(at("page-1.png")) + ": No space left on device");
        }
        QVERIFY(!QFile::exists(at("page-1.png")));
        QCOMPARE(readFile(at("readme.pdf")), before);
        QCOMPARE(QDir(tree.path()).entryList({"*.png"}).size(), 2);
        fileLayer.full = false;
    }

    // The fonts place chosen in the window (a font's CVT names its folder) lays the pages out
    // in the fonts found, and the next window starts with it.
    void fontsPlaceIsChosenAndKept() {
        QVERIFY(importFromDisk("ass.SD2RTC.src.usr"));
        QVERIFY2(window()->lblFacts->text().contains("in place of: font 129 at "),
                 qPrintable(window()->lblFacts->text()));
        const QString fonts = QFINDTESTDATA("data/fonts");
        {
            FileDialogAnswer answer(fonts + "/81_Assembler.cvt");
            window()->mnuFontsPlace->trigger();
            QVERIFY(answer.answered);
            QCOMPARE(answer.name, QString("fontsPlaceDialog"));
        }
        QCOMPARE(window()->fontsPlace(), fonts);
        QVERIFY2(!window()->lblFacts->text().contains("font 129"),
                 qPrintable(window()->lblFacts->text()));
        QVERIFY(window()->fonts().font(129));
        window()->close();
        QVERIFY(!window());
        QTest::qWait(0);
        QVERIFY(importFromDisk("ass.SD2RTC.src.usr"));
        QCOMPARE(window()->fontsPlace(), fonts);
        QVERIFY(window()->fonts().font(129));
    }
};

QTEST_MAIN(DocumentWindowTest)
#include "tst_document_window.moc"
