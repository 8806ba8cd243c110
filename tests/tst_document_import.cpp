// The chooser's word-processor import: each option's document read into the ASCII pane, the
// status line's facts, a file whose bytes are another kind of document, refusals, and what
// each option lists.
#include "Cc1541.h"
#include "ChooserDriver.h"
#include "CommodoreText.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "disk/CvtFile.h"
#include "document/MadeDocument.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

namespace {

// Drives the main window through its own controls: a test writes a document into a fresh tree,
// picks it in the chooser through import(), and compares panes, status line and boxes with exact
// texts. Most tests take their rows from the _data function of the same name, whose column names
// must match the QFETCH names. Question boxes come up while import() runs, so the answerer that
// clicks one has to exist before that call. Helpers at the top make a geoWrite file's bytes and
// answer such a box.
QByteArray geoWriteCvt(const QString& text, bool germanLetters = false) {
    MakeOptions options;
    options.germanLetters = germanLetters;
    const auto made = makeGeoWrite(text, options);
    // A document that cannot be made gives empty bytes: the function returns a value, so it cannot
    // use QVERIFY, which leaves by a bare return. The caller's later comparison fails instead.
    return made ? cvt::build(*made) : QByteArray();
}

// Answers the next question box with its Yes or No button, as a user clicks it.
class QuestionAnswerer : public QObject {
public:
    // The box keeps the test's own code waiting inside a click, so a timer has to find and press
    // the button from the event loop.
    explicit QuestionAnswerer(QMessageBox::StandardButton answer) : m_answer(answer) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No modal window yet, a modal window that is no message box, or a box without the
            // wanted button: the timer keeps running and looks again at the next tick.
            if (!box || !box->button(m_answer))
                return;
            // Stopping before the click limits the object to one box; a second box that comes up
            // later stays for another answerer. The text is copied first too, as the box may be
            // gone once its button is clicked.
            m_timer.stop();
            question = box->text();
            box->button(m_answer)->click();
        });
        m_timer.start(5);
    }
    // Empty until a box is answered, so comparing it with the expected text also proves that the
    // box came up.
    QString question;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

} // namespace

// QObject has to be the first base, as moc requires. The fixture is a private base that gives the
// tests their window and file tree.
class DocumentImportTest : public QObject, MainWindowFixture<> {
    Q_OBJECT

    // "Convert a Word Processor file", "Open C= Document", the option, the file, Done.
    void import(const char* option, const QString& name) {
        // A click toggles the check box, so a second import in the same test would switch the
        // conversion off without this condition.
        if (!main->chkWPConvert->isChecked())
            user->click("chkWPConvert");
        user->click("Command6");
        user->click(option);
        // A failed check in this helper marks the test as failed but returns from the helper
        // alone; the calling test goes on to its own checks.
        QVERIFY(user->openDirectory(tree.path()));
        // A name the option's pattern does not list is picked from every file.
        if (!user->pickFile(name)) {
            user->chooser().cboExtension->setCurrentIndex(0);
            QVERIFY2(user->pickFile(name), qPrintable(name));
        }
        user->click("cmdDone");
        // This holds for refused files as well, as their test comes through here: the chooser
        // closes whether or not the document could be read.
        QVERIFY(!user->chooser().isVisible());
        // overrideCursor() is null when no override cursor is set, so a wait cursor left on after
        // a reading, a question or a refusal fails here.
        QVERIFY(!QApplication::overrideCursor());
    }
    // Gives the rows in the order shown, so comparisons with it check the sorting as well as the
    // names.
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < user->chooser().File1->count(); ++i)
            names << user->chooser().File1->item(i)->text();
        return names;
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so no
    // row sees another's files or window.
    void init() { showWindowInFreshTree(); }
    void cleanup() { closeWindowAndTree(); }

    void eachOptionPutsItsDocumentInTheAsciiPane_data() {
        // The option is a byte array because import() takes the control's name as a plain C
        // string, which constData() gives.
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("pane");
        QTest::addColumn<QString>("facts");
        // Screen codes, the commonest code that is no text ending the paragraphs.
        QTest::newRow("Fleet System 2")
            << QByteArray("Option2") << "letter.fs2"
            << screenCodesOf("Dear Sir,") + '\xff' + screenCodesOf("thank you.") + '\xff'
            << QByteArray("Dear Sir,\r\nthank you.\r\n")
            << "Fleet System 2 document, 1 page; read as screen-code text; its paragraphs end "
               "at byte $ff";
        QTest::newRow("Pocket Writer")
            << QByteArray("Option3") << "note.pwr" << petsciiOf("Hello World\rsecond line\r")
            << QByteArray("Hello World\r\nsecond line\r\n")
            << "Pocket Writer document, 1 page; read as PETSCII text; its paragraphs end at CR";
        // A program's load address dropped, a colour code shown by its name.
        QTest::newRow("PaperClip III")
            << QByteArray("Option4") << "essay.prg"
            << QByteArray("\x01\x08", 2) + petsciiOf("Red") + '\x1c' + petsciiOf(" text\r")
            << QByteArray("Red{red} text\r\n")
            << "PaperClip III document, 1 page; read as PETSCII text after a program's load "
               "address; its paragraphs end at CR, and its format codes are shown as {names}";
        // The bytes have the same shape as the Fleet System 2 row's, and the facts differ in the
        // name alone: for text of no known layout the option names the document, and the bytes
        // decide how it is read.
        QTest::newRow("Bank Street Writer")
            << QByteArray("Option5") << "story.bsw"
            << screenCodesOf("once upon a time") + '\xff' + screenCodesOf("the end") + '\xff'
            << QByteArray("once upon a time\r\nthe end\r\n")
            << "Bank Street Writer document, 1 page; read as screen-code text; its paragraphs "
               "end at byte $ff";
        // The published layouts, where the bytes fit them: PaperClip's 16 zero bytes, a format
        // command's page break and header; Bank Street Writer's load address, hard space and end.
        QTest::newRow("PaperClip III, its published layout")
            << QByteArray("Option4") << "essay.pc3"
            << QByteArray(16, '\0') + screenCodesOf("Dear Sir,") + '\x1f' + '\x7a' +
                   screenCodesOf("pg") + '\x1f' + screenCodesOf("thanks") + '\x1f' + '\x7a' +
                   screenCodesOf("hdLetter") + '\x1f'
            << QByteArray("Dear Sir,\r\n\fthanks\r\n")
            << "PaperClip document, 2 pages; read by the published PaperClip layout, not yet "
               "confirmed on a real file; the header and footer not shown";
        // The load address needs its explicit length 2, as a literal that begins with a zero byte
        // would otherwise give an empty array. The two zero bytes end the text; the facts count
        // what follows them, the 9 characters of "left over", and not the zeros themselves.
        QTest::newRow("Bank Street Writer, its published layout")
            << QByteArray("Option5") << "story.prg"
            << QByteArray("\x00\x80", 2) + petsciiOf("Once upon a") + '\x8e' + petsciiOf("time\r") +
                   QByteArray(2, '\0') + "left over"
            << QByteArray("Once upon a\xa0time\r\n")
            << "Bank Street Writer document, 1 page; read by the published Bank Street Writer "
               "layout, not yet confirmed on a real file; its paragraphs end at CR, which the "
               "layout does not give; the 9 bytes after the end of its text are not read";
        // The one form feed makes the second page and stays in the pane as it is, while each line
        // feed becomes CR LF.
        QTest::newRow("GeoWrite") << QByteArray("Option6") << "letter.cvt"
                                  << geoWriteCvt("Dear reader,\n\f\nthe end.\n")
                                  << QByteArray("Dear reader,\r\n\f\r\nthe end.\r\n")
                                  << "geoWrite V2.1 document, 2 pages";
    }
    void eachOptionPutsItsDocumentInTheAsciiPane() {
        QFETCH(QByteArray, option);
        QFETCH(QString, name);
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, pane);
        QFETCH(QString, facts);
        QVERIFY(writeFile(at(name), document));
        // Known text in the other pane, so that an import writing to the wrong side shows up
        // below.
        main->txtRightPane->setBytes("right stays");
        // No box at all: any is closed and counted.
        ModalAnswerer answerer;
        answerer.answerEverything([] { return std::nullopt; });
        import(option.constData(), name);
        QCOMPARE(answerer.seen.size(), 0);
        QCOMPARE(main->txtLeftPane->bytes(), pane);
        // The count is of the pane's bytes, not the file's: the 24 characters of the Pocket Writer
        // row become 26 bytes, as each of its two CRs turns into CR LF.
        QCOMPARE(user->asciiCount(), QString(" %1 Bytes").arg(pane.size()));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("right stays"));
        QCOMPARE(user->status(), asShown(at(name)) + "\n" + facts);
        // The pane saves as a text file at once, as "<<<" text does.
        user->click("Command3");
        user->typeName("saved");
        user->click("cmdDone");
        // The name was typed without a suffix and gets .txt. Saving adds one more CR LF after the
        // pane's bytes, so the 26 bytes of the Pocket Writer row make a file of 28.
        QCOMPARE(readFile(at("saved.txt")), pane + "\r\n");
    }

    void germanLettersFollowTheChoiceKeptAcrossRuns() {
        QVERIFY(writeFile(at("brief.cvt"), geoWriteCvt("Gr\u00fc\u00dfe f\u00fcr dich\n", true)));
        // Automatic reads the German positions as the letters the text means.
        user->click("Option6");
        // isVisibleTo() tells whether the list would show if the chooser did, so it can be asked
        // while the chooser itself is closed.
        QVERIFY(user->chooser().cboGerman->isVisibleTo(&user->chooser()));
        import("Option6", "brief.cvt");
        // The literal is split after \xdf because a hex escape takes in every hex digit that
        // follows, and the "e" of the word is one.
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("Gr\xfc\xdf"
                                                        "e f\xfcr dich\r\n"));
        user->chooser().cboGerman->setCurrentText("Never");
        import("Option6", "brief.cvt");
        // The same file read without German letters: the code for ü shows as } and the one for ß
        // as ~, the ASCII characters at those positions.
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("Gr}~e f}r dich\r\n"));
        // The choice is shown with the GeoWrite option only, and a new run keeps it.
        user->click("Option3");
        QVERIFY(!user->chooser().cboGerman->isVisibleTo(&user->chooser()));
        // Ends the first window by hand and opens a second in a new tree, so the choice can only
        // come from what was stored. Qt Test's own cleanup() then closes the second window.
        cleanup();
        tree.renew();
        init();
        QCOMPARE(user->chooser().cboGerman->currentText(), QString("Never"));
        // The choice outlives the window, so it is put back; tests that run later would otherwise
        // start with "Never".
        user->chooser().cboGerman->setCurrentText("Automatic");
    }

    void anotherKindOfDocumentIsOffered_data() {
        QTest::addColumn<bool>("yes");
        QTest::addRow("Yes reads it as what it is") << true;
        QTest::addRow("No reads it as the option") << false;
    }
    void anotherKindOfDocumentIsOffered() {
        QFETCH(bool, yes);
        const auto speedScript = makeSpeedScript("Hello there\n");
        QVERIFY(speedScript.ok());
        QVERIFY(writeFile(at("hello.prg"), *speedScript));
        QuestionAnswerer answer(yes ? QMessageBox::Yes : QMessageBox::No);
        import("Option3", "hello.prg");
        QCOMPARE(answer.question,
                 QString("This file is a SpeedScript document, not a Pocket Writer document. "
                         "Read it as a SpeedScript document?\n\nYes reads it as a SpeedScript "
                         "document; No reads it as Pocket Writer text."));
        // Both readings find the text; the status line says which was made.
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("Hello there\r\n"));
        // With No, the option gives just the name. The reading still finds the load address and
        // the $1f paragraph ends from the bytes, so the text comes out the same both ways.
        QCOMPARE(user->status(),
                 asShown(at("hello.prg")) + "\n" +
                     (yes ? "SpeedScript document, 1 page"
                          : "Pocket Writer document, 1 page; read as screen-code text after a "
                            "program's load address; its paragraphs end at byte $1f"));
    }

    // A document of a published layout opened with another option is offered as what it is, and
    // the published layouts' own options ask as they did of another kind of document: No reads
    // it as their text of unknown layout.
    void publishedLayoutsAreOfferedAndAsked_data() {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("status");
        // Sixteen zero bytes, then screen codes with $1f as the return: the form the PaperClip
        // layout is known by, here under a .seq name and another option.
        const QByteArray essay = QByteArray(16, '\0') + screenCodesOf("Dear Sir,") + '\x1f';
        QTest::newRow("PaperClip with Pocket Writer, Yes")
            << QByteArray("Option3") << "essay.seq" << essay << true
            << "This file is a PaperClip document, not a Pocket Writer document. Read it as a "
               "PaperClip document?\n\nYes reads it as a PaperClip document; No reads it as "
               "Pocket Writer text."
            << "PaperClip document, 1 page; read by the published PaperClip layout, not yet "
               "confirmed on a real file";
        const QByteArray speedScript = *makeSpeedScript("Hello there\n");
        // Each std::pair holds two const char pointers whatever the lengths of its literals, so
        // the braced list has one element type and can be looped over. arg() fills every %1 of a
        // text at once, so one call is enough for the question's two places.
        for (const auto& [option, caption] :
             {std::pair{"Option4", "PaperClip III"}, std::pair{"Option5", "Bank Street Writer"}})
            QTest::addRow("SpeedScript with %s, No", caption)
                << QByteArray(option) << "hello.prg" << speedScript << false
                << QString("This file is a SpeedScript document, not a %1 document. Read it as a "
                           "SpeedScript document?\n\nYes reads it as a SpeedScript document; No "
                           "reads it as %1 text.")
                       .arg(caption)
                << QString("%1 document, 1 page; read as screen-code text after a program's "
                           "load address; its paragraphs end at byte $1f")
                       .arg(caption);
    }
    void publishedLayoutsAreOfferedAndAsked() {
        QFETCH(QByteArray, option);
        QFETCH(QString, name);
        QFETCH(QByteArray, document);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QString, status);
        QVERIFY(writeFile(at(name), document));
        QuestionAnswerer answer(yes ? QMessageBox::Yes : QMessageBox::No);
        import(option.constData(), name);
        QCOMPARE(answer.question, question);
        QCOMPARE(user->status(), asShown(at(name)) + "\n" + status);
    }

    // Screen-code text with SpeedScript's return marks in a SEQ file is offered as SpeedScript;
    // Yes reads every byte of it as text, as no program's load address starts it.
    void aSequentialFileIsReadFromItsFirstByte() {
        // The first two bytes are already text. Skipping them as a load address would leave "ar
        // club," in the pane.
        QVERIFY(writeFile(at("club.seq"), screenCodesOf("dear club,") + '\x1f' +
                                              screenCodesOf("see you") + '\x1f'));
        QuestionAnswerer answer(QMessageBox::Yes);
        import("Option2", "club.seq");
        QVERIFY(answer.question.startsWith("This file is a SpeedScript document, not a Fleet "
                                           "System 2 document."));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("dear club,\r\nsee you\r\n"));
        QCOMPARE(user->status(), asShown(at("club.seq")) +
                                     "\nSpeedScript document, 1 page; read from its first byte, "
                                     "as the file is no program and has no load address");
    }

    void refusedFilesLeaveThePanesAsTheyWere_data() {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("reason");
        QByteArray binary;
        // Since 37 is odd, the 64 values are all different: $80, $a5, $ca, $ef, $94 and so on, all
        // from $80 up. No code comes twice, so none stands out as a paragraph end.
        for (int i = 0; i < 64; ++i)
            binary += char(0x80 + (i * 37) % 0x80);
        QTest::newRow("no text") << QByteArray("Option2") << "data.fs2" << binary << false
                                 << "This file is text neither in screen codes nor in PETSCII";
        QTest::newRow("not GEOS") << QByteArray("Option6") << "plain.geo"
                                  << petsciiOf("just text\r") << false
                                  << "This is no geoWrite document: it is neither a CVT file";
        // A SpeedScript document offered, and No: GeoWrite cannot read it.
        QTest::newRow("No to another kind")
            << QByteArray("Option6") << "story.geo" << *makeSpeedScript("Once\n") << true
            << "This is no geoWrite document";
    }
    void refusedFilesLeaveThePanesAsTheyWere() {
        QFETCH(QByteArray, option);
        QFETCH(QString, name);
        QFETCH(QByteArray, document);
        QFETCH(bool, asked);
        QFETCH(QString, reason);
        QVERIFY(writeFile(at(name), document));
        main->txtLeftPane->setBytes("left stays");
        main->txtRightPane->setBytes("right stays");
        // Held by a pointer because just one row needs it, and it has to live on past the
        // condition until import() has returned.
        std::unique_ptr<QuestionAnswerer> no;
        if (asked)
            no = std::make_unique<QuestionAnswerer>(QMessageBox::No);
        ModalAnswerer answerer;
        answerer.pressOk();
        import(option.constData(), name);
        if (asked)
            QVERIFY(no->question.startsWith("This file is a SpeedScript document"));
        // In the row with a question, the other answerer has taken that box, so the error is the
        // one box counted here in each row.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        // The row gives the start of the reason alone; the shown path before it proves that the
        // message names the file.
        QVERIFY2(answerer.seen[0].details.startsWith(asShown(at(name)) + ": " + reason),
                 qPrintable(answerer.seen[0].details));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left stays"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("right stays"));
        // Reading must not touch the source: the file still holds the very bytes written above.
        QCOMPARE(readFile(at(name)), document);
    }

    void optionsListTheirDocuments() {
        // One byte of content is enough, as files in a folder are listed by name alone. The
        // capital suffix of a.GEO checks that case does not matter.
        for (const char* name : {"a.GEO", "b.cvt", "c.seq", "d.txt"})
            QVERIFY(writeFile(at(name), "x"));
        user->click("chkWPConvert");
        user->click("Command6");
        user->click("Option6");
        QVERIFY(user->openDirectory(tree.path()));
        QCOMPARE(listed(), QStringList({"a.GEO", "b.cvt"}));
        // Inside an image the documents go by their file type, not by a suffix.
        QVERIFY(writeFile(at("text"), QByteArray("\x01\x08", 2) + petsciiOf("Hello there\r")));
        // Writes the same host file into the image three times, as a SEQ, a PRG and a USR entry,
        // so the lists below can differ by file type alone.
        CC1541(tree.path(), {"-n", "DISK", "-i", "01",   "-T", "SEQ",   "-f",      "letter",
                             "-w", "text", "-T", "PRG",  "-f", "story", "-w",      "text",
                             "-T", "USR",  "-f", "data", "-w", "text",  "disk.d64"});
        QVERIFY(user->openDirectory(at("disk.d64")));
        // The USR entry holds plain text and no geoWrite document, so its type alone does not get
        // it listed.
        QCOMPARE(listed(), QStringList());
        // GeoWrite lists a GEOS disk's geoWrite documents and no other GEOS file.
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), at("geos.d64")));
        QVERIFY(user->openDirectory(at("geos.d64")));
        QCOMPARE(listed(),
                 QStringList({"README.TXT.usr", "ass.SD2RTC.src.usr", "config.SDRTC.de.usr",
                              "config.SDRTC.en.usr", "src.geoSD2RTC.usr", "src.geoRTC2SD.usr",
                              "inc.SD2RTC.usr", "TopSym.usr", "TopSym.MP3.usr", "TopSym.SYS.usr"}));
        QVERIFY(user->openDirectory(at("disk.d64")));
        user->click("Option3");
        QCOMPARE(listed(), QStringList({"letter.seq", "story.prg"}));
        user->click("Option1");
        QCOMPARE(listed(), QStringList({"letter.seq"}));
        // A pattern of the user's own lists by names again.
        user->chooser().cboExtension->setCurrentIndex(0);
        // The first pattern brings in data.usr, which both options left out: entries of an image
        // are named with their file type as the suffix, and the pattern goes by that name.
        QCOMPARE(listed(), QStringList({"letter.seq", "story.prg", "data.usr"}));
        // A program in an image is read after its load address.
        user->click("Option3");
        // The entry begins with the two bytes $01 $08 written into the host file above; the pane
        // must show the text without them.
        QVERIFY(user->pickFile("story.prg"));
        user->click("cmdDone");
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("Hello there\r\n"));
        QCOMPARE(user->status(), at("disk.d64") +
                                     "/story.prg\nPocket Writer document, 1 page; read "
                                     "as PETSCII text after a program's load address; its "
                                     "paragraphs end at CR");
    }
};

// QTEST_MAIN makes the QApplication that the widgets need. The class has Q_OBJECT in a .cpp file,
// so moc's output for it is included after it.
QTEST_MAIN(DocumentImportTest)
#include "tst_document_import.moc"
