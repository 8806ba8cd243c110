// Drives the whole program at random, as a user might, and checks after every step what must
// always hold. The seed is printed; TEXTCONVERT_SEED replays a run, TEXTCONVERT_STEPS sets its
// length. The tree holds a D64 made by cc1541 (when it is installed), which the run enters,
// lists, reads and writes while it keeps its own record of what each of the image's files holds.
#include "Cbmconvert.h"
#include "Cc1541.h"
#include "ModalAnswerer.h"
#include "WindowDriver.h"
#include "chooser/DirectoryList.h"
#include "chooser/DriveList.h"
#include "chooser/FileList.h"
#include "chooser/frmFindSave.h"
#include "convert/BasicProgram.h"
#include "convert/CommodoreScreen.h"
#include "convert/NamedCodes.h"
#include "convert/NumberText.h"
#include "convert/SaveExtension.h"
#include "convert/WW5Filter.h"
#include "disk/DiskImage.h"
#include "help/frmAbout.h"
#include "help/frmFindSave_Help.h"
#include "help/frmHelp.h"
#include "io/FileLayer.h"
#include "io/Location.h"
#include "prefs/frmTextConvColors.h"
#include "workspace/BytePane.h"
#include "workspace/ScreenView.h"
#include "workspace/frmScreen.h"
#include "workspace/frmTextConvert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {
// A file that cannot be opened gives the same empty bytes as an empty file. Callers that must tell
// the two apart ask QFileInfo first, as readableStart does with isFile().
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One test slot, randomUse, picks an action per step. Each action names itself in step, notes
// panes, labels, files and error count, works the real widgets and compares the result with what
// those notes allow; checkAlways then runs. Random choices come from one seeded generator through
// pick, so adding, removing or reordering a pick call changes the rest of a replayed run. The
// tree, the image record and the windows carry over from step to step.
class RandomUseTest : public QObject {
    Q_OBJECT
    QRandomGenerator random;
    std::unique_ptr<QTemporaryDir> sandbox;
    QString tree;
    QStringList directories;
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> main;
    std::unique_ptr<ModalAnswerer> answerer;
    // Counts the error boxes since the answerer was made. The number by itself says little: an
    // action takes it before and after and goes by the difference, so a box from an earlier step
    // does not count against it.
    int errorsSeen() const {
        int n = 0;
        for (const ModalAnswerer::Seen& box : answerer->seen)
            n += box.text == QLatin1String("There is an error!");
        return n;
    }
    // Set by the action as early as it can, since fail() puts it in its message. The loop adds the
    // step number after the action returns, so a failure inside an action reads "type" and one
    // from checkAlways reads "12 (type)".
    QString step;
    QMap<QString, int> verified; // what the run checked, for its summary line

    // The disk image in the tree (none without cc1541) and the run's record of it: every file's
    // listed name and bytes in directory order, and the image's bytes as the last write left them.
    struct ImageFile {
        QString listed;
        QByteArray bytes;
        // Compares name and bytes, and QList compares its elements in order, so one == between two
        // lists checks names, contents and directory order together.
        bool operator==(const ImageFile&) const = default;
    };
    // Stays empty until makeImage has succeeded; an empty path is what the other methods take as
    // "this run has no image".
    QString image;
    QList<ImageFile> imageFiles;
    // Set by makeImage and by checkImageWrite. checkAlways compares the file with it after each
    // step, so a change to the image that did not pass through checkImageWrite ends the run.
    QByteArray imageBytes;

    // The slash keeps the image file itself out: "games/disk.d64" is an ordinary file here, and
    // "games/disk.d64/hello" is a file inside the image.
    bool inImage(const QString& path) const {
        return !image.isEmpty() && path.startsWith(image + QLatin1Char('/'));
    }
    // What a read of the path must give: the first 32,767 bytes of the file, of the image's
    // file by the record (the name as listed, in any case; a name without a type suffix is
    // the SEQ file's, as a write of it makes one), or nothing when there is no such file. The
    // names the run writes list as they are typed, so the listed name is all it goes by. A read
    // of a file that is not there outside an image makes it empty, as the Commodore's open did,
    // where the folder takes it.
    // The file of the image a name names, as the program looks names up: the one listed as the
    // name (a name without a type suffix being a SEQ file's), else the one file that lists as
    // the name and a type suffix; none where several do.
    const ImageFile* imageFileNamed(const QString& name) const {
        // The result points into imageFiles and is good only until that list is next assigned.
        const QString suffix = name.right(4).toLower();
        // The length test keeps a bare ".seq" from counting as a typed name: a suffix needs at
        // least one character before it.
        const bool typed =
            name.size() > 4 && (suffix == ".seq" || suffix == ".prg" || suffix == ".usr");
        // The name as it stands is tried on the whole record before the name with ".seq". "HELLO"
        // finds no entry listed so, then finds "hello.seq". For a typed name both turns look for
        // the same thing.
        for (const QString& listed : {name, typed ? name : name + ".seq"})
            for (const ImageFile& file : imageFiles)
                if (file.listed.compare(listed, Qt::CaseInsensitive) == 0)
                    return &file;
        // Reached when neither spelling is listed. "game" is not there as "game" or "game.seq", so
        // the five types are tried and "game.prg" is the one match.
        const ImageFile* withType = nullptr;
        for (const ImageFile& file : imageFiles)
            for (const char* type : {".seq", ".prg", ".usr", ".rel", ".del"})
                if (file.listed.compare(name + type, Qt::CaseInsensitive) == 0) {
                    // A second match makes the name ambiguous: with "notes.prg" and "notes.usr"
                    // both listed, "notes" names neither. Had "notes.seq" been there too, the loop
                    // above would have returned it already.
                    if (withType)
                        return nullptr;
                    withType = &file;
                }
        return withType;
    }
    // No value means that there is no such file, which is different from an empty value for an
    // empty file; the callers demand a refusal or an empty new file for the first and an empty
    // pane for the second.
    std::optional<QByteArray> readableStart(const QString& path) const {
        if (inImage(path)) {
            // Skips the image's path and the slash after it, leaving the name inside the image.
            if (const ImageFile* file = imageFileNamed(path.mid(image.size() + 1)))
                return file->bytes.left(32767);
            return std::nullopt;
        }
        // A folder fails this test too, so "shelf.seq" counts as unreadable although the path
        // exists.
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        return fileBytes(path).left(32767);
    }
    // True lets a read of a missing file succeed but does not demand it, because the file system
    // may still refuse the name, as it does one of 300 letters. A folder exists, so for it the
    // answer is false and a read has to be refused.
    bool readMakesFile(const QString& path) const {
        return !inImage(path) && !QFileInfo::exists(path);
    }

    // Gives 0 to n - 1, so pick(4) == 0 holds one time in four. The count n must be above zero;
    // callers that pick from a list that may be empty test it first.
    int pick(int n) { return int(random.bounded(n)); }
    // The + 1 lets the length reach maxLength itself as well as zero, and the bytes cover all 256
    // values, zero and line ends included.
    QByteArray randomBytes(int maxLength) {
        QByteArray bytes(pick(maxLength + 1), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(pick(256));
        return bytes;
    }
    // Names for files in the image: some of its own (of the same or another type, or case),
    // new ones, and the longest name a disk takes and one longer.
    QString imageName() {
        // The 9 in the pick below is the length of this table, so the two change together.
        static const char* names[] = {
            "hello", "hello.seq", "Letter.SEQ",       "game.prg",         "HELLO",
            "notes", "Notes.usr", "sixteen-chars-ok", "seventeen-chars-x"};
        return QString::fromLatin1(names[pick(9)]);
    }
    // Each special case gets its own draw, so an ordinary name uses three draws before its length.
    // An ordinary name starts with 1 to 10 characters and is never empty.
    QString randomName() {
#ifdef Q_OS_WIN
        // Windows holds no name with * or : (a colon names a stream of a file there); its
        // refusals of such names are the Windows file test's.
        static const QString alphabet = QStringLiteral("abcXYZ019 ._-()#%;,'\u00e9");
#else
        // The last letter is outside ASCII, which makes useChooser take its other way of entering
        // a name.
        static const QString alphabet = QStringLiteral("abcXYZ019 ._-()*#%:;,'\u00e9");
#endif
        if (pick(15) == 0)
            return QString(300, QLatin1Char('n')); // longer than the file system allows
        if (pick(15) == 0)
            return QStringLiteral("shelf"); // "shelf.txt" and "shelf.seq" are directories
        if (pick(15) == 0)
            return QStringLiteral("docs"); // a directory where a file is expected
        QString name;
        for (int i = 1 + pick(10); i > 0; --i)
            name += alphabet.at(pick(int(alphabet.size())));
#ifdef Q_OS_WIN
        // Nor one that ends in a dot or a blank.
        if (name.endsWith('.') || name.endsWith(' '))
            name += 'x';
#endif
        return name;
    }
    // QFAIL records the failure and returns from this method alone, so the caller runs on. A
    // caller that cannot go on must return or break itself; the loop in randomUse stops the run
    // once the step is over.
    void fail(const QString& what) {
        QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step, what)));
    }

    // Callers use the pointer without a null test, so the main window must have its chooser
    // whether or not it is showing.
    frmFindSave* chooser() const {
        return main->findSave();
    }

    // After a write into the image that the program reported done: the image is whole, its file
    // of the written name and type holds what was written (when that is known beforehand), and
    // every other file is as the record has it. Gives the written file's bytes.
    QByteArray checkImageWrite(const QString& path, const std::optional<QByteArray>& expected) {
        ++verified["image write"];
        // The new bytes become the reference for checkAlways before anything is checked, so a
        // fault found below is reported here and not a second time as an unexplained change.
        imageBytes = fileBytes(image);
        const auto disk = DiskImage::fromBytes(imageBytes, DiskImage::Kind::D64);
        // Folds opening, listing, the structure check and the block map check into one result.
        // Whichever fails first gives its text to the single report below, and the entries come
        // back only when all four succeed.
        const auto entries = [&]() -> Expected<QList<DiskImage::Entry>, QString> {
            if (!disk)
                return unexpected(disk.error());
            auto listed = disk->files();
            if (!listed)
                return listed;
            if (const auto checked = disk->check(); !checked)
                return unexpected(checked.error());
            if (const auto agrees = disk->bamAgrees(); !agrees)
                return unexpected(agrees.error());
            return listed;
        }();
        if (!entries) {
            fail("the image after a write into it: " + entries.error());
            return {};
        }
        // A name that names an entry (as a read finds it) replaces that entry; any other name is
        // a new file of the PETSCII name and type it gives.
        const QString writtenName = path.mid(image.size() + 1);
        const QString typeSuffix = writtenName.right(4).toLower();
        // Must be looked up while imageFiles still holds the state before the write, since it
        // decides whether the name replaced an entry or made a new one.
        const ImageFile* replaced = imageFileNamed(writtenName);
        // With "Notes.usr" on record and no "notes.seq", writing "notes" must land in "Notes.usr".
        // With neither on record it must make "notes.seq", while "notes.usr" is listed as typed.
        const QString listedAs =
            replaced ? replaced->listed
            : writtenName.size() > 4 &&
                    (typeSuffix == ".seq" || typeSuffix == ".prg" || typeSuffix == ".usr")
                ? writtenName
                : writtenName + ".seq";
        const auto nameAndType = commodoreNames::nameAndTypeOf(writtenName);
        if (!nameAndType) {
            fail("a name written into the image is no name: " + nameAndType.error());
            return {};
        }
        const auto [name, type] = *nameAndType;
        QList<ImageFile> now;
        // Two ways to find the written file: by the PETSCII name and type that the path gives, and
        // by the listing worked out above.
        std::optional<ImageFile> written, writtenByListing;
        for (const DiskImage::Entry& entry : *entries) {
            const auto bytes = disk->read(entry);
            if (!bytes) {
                fail("a file of the image after a write into it: " + bytes.error());
                return {};
            }
            now.append({entry.listedName, *bytes});
            if (entry.name == name && entry.type == type)
                written = now.last();
            if (entry.listedName.compare(listedAs, Qt::CaseInsensitive) == 0)
                writtenByListing = now.last();
        }
        // The listing wins where both match, because a replaced entry can have another type than
        // the bare name gives: "game" written over "game.prg" is to be found as the PRG file.
        if (writtenByListing)
            written = writtenByListing;
        if (!written) {
            QStringList listed;
            for (const ImageFile& file : now)
                listed << file.listed;
            fail("the image holds no file of the written name: " + path + " (it lists " +
                 listed.join(", ") + ")");
            return {};
        }
        // A saved picture comes without expected bytes, and its content is checked by savePicture
        // from the bytes returned here.
        if (expected && written->bytes != *expected)
            fail("the file written into the image does not hold the pane and CR LF: " + path);
        // Builds what the directory must now be from the old record: the written file's bytes
        // change in place, or a new file goes to the end. Comparing this with the image catches a
        // lost, reordered or altered neighbour.
        QList<ImageFile> record = imageFiles;
        // Matches the listed name exactly, case included. If a write as "HELLO" had relisted
        // "hello.seq" under another case, no entry would match, the file would be appended to the
        // record and the comparison below would fail.
        const auto same = std::find_if(record.begin(), record.end(), [&](const ImageFile& f) {
            return f.listed == written->listed;
        });
        if (same != record.end())
            same->bytes = written->bytes;
        else
            record.append(*written);
        QStringList names;
        for (const ImageFile& file : now)
            names << file.listed;
        if (now != record)
            fail("a write into the image changed its other files; it holds " + names.join(", "));
        // The record follows the image itself, not the prediction, and this assignment ends the
        // life of the pointer in replaced.
        imageFiles = now;
        return written->bytes;
    }

    // The chooser's list of the image shows its files in directory order, filtered by the
    // extension box (checked for "*.*" and the plain "*.ext" patterns).
    void checkImageListing() {
        // Does nothing unless the chooser is showing the image at this moment, so it can run after
        // each step.
        FileList* files = chooser()->File1;
        if (image.isEmpty() || !chooser()->isVisible() || files->path() != image)
            return;
        // Takes a star and one plain extension: "*.seq" captures ".seq". "*.*" and "*.GEO;*.CVT"
        // do not match, as a star, a semicolon and a second dot are outside the bracketed set.
        static const QRegularExpression plainSuffix(QStringLiteral("^\\*(\\.[A-Za-z0-9]+)$"));
        const QRegularExpressionMatch suffix = plainSuffix.match(files->pattern());
        // While the list goes by a chosen word processor's pattern, an image lists its
        // documents by file type: Word Writer SEQ files, GeoWrite GEOS files (the image holds
        // none), the others SEQ and PRG files.
        const QRadioButton* options[] = {chooser()->Option1, chooser()->Option2,
                                         chooser()->Option3, chooser()->Option4,
                                         chooser()->Option5, chooser()->Option6};
        // Runs parallel to options: pattern i belongs to radio button i, so the two tables must
        // keep the same order.
        const char* optionPatterns[] = {"*.WW5", "*.FS2", "*.PWR", "*.PC3", "*.BSW", "*.GEO;*.CVT"};
        QStringList listedTypes;
        bool byType = false;
        // The button alone is not enough, because the pattern can be changed while the button
        // stays checked; the list then goes by extension again.
        for (int i = 0; i < 6; ++i)
            if (options[i]->isChecked() && files->pattern() == QLatin1String(optionPatterns[i])) {
                // Set for the sixth option as well, whose listedTypes stays empty. That means no
                // file may be shown, which differs from byType being false, where the extension
                // decides.
                byType = true;
                if (i == 0)
                    listedTypes = {".seq"};
                else if (i < 5)
                    listedTypes = {".seq", ".prg"};
            }
        // Free text in the extension box can give patterns whose matches are not worked out here,
        // so those listings are left unchecked.
        if (!byType && files->pattern() != QLatin1String("*.*") && !suffix.hasMatch())
            return;
        QStringList expected;
        // For "*.*" there is no captured suffix, so each file is expected. For "*.seq" the
        // captured ".seq" is compared in any case with the end of the listed name.
        for (const ImageFile& file : imageFiles)
            if (byType ? std::any_of(listedTypes.begin(), listedTypes.end(),
                                     [&](const QString& type) {
                                         return file.listed.endsWith(type, Qt::CaseInsensitive);
                                     })
                       : !suffix.hasMatch() ||
                             file.listed.endsWith(suffix.captured(1), Qt::CaseInsensitive))
                expected << file.listed;
        auto shownNow = [files] {
            QStringList shown;
            for (int i = 0; i < files->count(); ++i)
                shown << files->item(i)->text();
            return shown;
        };
        QStringList shown = shownNow();
        // A stale list is allowed only while another window is active. If the chooser is already
        // active, or cannot be made active, the first reading stands and is compared.
        if (shown != expected && !chooser()->isActiveWindow()) {
            // Written from another window: the user comes back to the chooser, which lists
            // the image afresh.
            chooser()->activateWindow();
            if (QTest::qWaitForWindowActive(chooser()))
                shown = shownNow();
        }
        ++verified["image listed"];
        if (shown != expected)
            fail("the image lists " + shown.join(", ") + " where it holds " + expected.join(", "));
    }

    void clickMainButton() {
        // The 12 in the pick below is the length of this table. The run goes on after cmdExit like
        // after any other button, and checkAlways then needs the main window still visible.
        const char* names[] = {"cmdFromSEQ",   "cmdToSEQ",     "Command5",      "Command3",
                               "cmdClearLeft", "cmdClearAll",  "cmdClearRight", "Command4",
                               "Command6",     "cmdPaneBytes", "chkWPConvert",  "cmdExit"};
        const char* name = names[pick(12)];
        step = QString::fromLatin1(name);
        const QByteArray leftBefore = main->txtLeftPane->bytes();
        const QByteArray rightBefore = main->txtRightPane->bytes();
        const QString asciiBefore = main->lblASCIIBytes->text();
        const QString petBefore = main->lblPETBytes->text();
        // Read before the click, because this setting decides which conversion the click makes and
        // so which branch below judges it.
        const bool named = main->mnuNamedCodes->isChecked();
        const int errorsBefore = errorsSeen();
        // Looks the widget up as QAbstractButton because the table mixes push buttons with the
        // check box chkWPConvert.
        QTest::mouseClick(main->findChild<QAbstractButton*>(name), Qt::LeftButton);
        const QString asciiNow = main->lblASCIIBytes->text();
        const QString petNow = main->lblPETBytes->text();
        // What the labels would say if they were refreshed now. Each branch decides whether its
        // command should have done so or should have left the old caption.
        const QString leftCount = ByteCountCaption(main->txtLeftPane->byteLength());
        const QString rightCount = ByteCountCaption(main->txtRightPane->byteLength());
        // A QByteArray compares by content, where two char pointers would compare by address.
        const QByteArray name8(name);
        if (name8 == "cmdToSEQ" && named) {
            // The text is read back to the codes it names; an error changes nothing and says
            // where it is.
            ++verified[">>> {names}"];
            // Worked out from the text before the click, so the result is known without trusting
            // what the panes hold afterwards.
            const auto codes = petsciiOfNamedText(leftBefore);
            if (asciiNow != asciiBefore || main->txtLeftPane->bytes() != leftBefore)
                fail(">>> with {names} changed the left pane or its count");
            if (!codes) {
                // Exactly one new error box is allowed. The count is tested first, so last() is
                // reached only when a box has been added and the list cannot be empty.
                if (errorsSeen() != errorsBefore + 1 ||
                    answerer->seen.last().details != codes.error().text())
                    fail("a {names} error was not reported as " + codes.error().text());
                if (main->txtRightPane->bytes() != rightBefore || petNow != petBefore)
                    fail("a {names} error changed the right pane or its count");
            } else if (main->txtRightPane->bytes() != *codes || petNow != rightCount) {
                fail(">>> with {names} did not give the codes the text names, or their count");
            }
        } else if (name8 == "cmdFromSEQ" && named) {
            // Plain printable text and line feeds, which ">>>" turns back into every byte.
            ++verified["<<< {names}"];
            const QByteArray text = main->txtLeftPane->bytes();
            if (!std::all_of(text.begin(), text.end(),
                             [](char c) { return c == '\n' || (c >= 32 && c < 127); }))
                fail("<<< with {names} wrote what is not plain printable text");
            // Tests the round trip and not a fixed spelling: however a byte is named in the text,
            // reading the text back must give the right pane as it was.
            if (const auto codes = petsciiOfNamedText(text); !codes || *codes != rightBefore)
                fail("<<< with {names} lost bytes: the text does not read back to the right pane");
            if (asciiNow != leftCount || petNow != petBefore ||
                main->txtRightPane->bytes() != rightBefore)
                fail("count labels or the right pane after <<< with {names}");
        } else if (name8 == "cmdToSEQ") {
            if (petNow != rightCount || asciiNow != asciiBefore)
                fail("count labels after >>>");
            // Without names the conversion is byte for byte, so the lengths must agree even though
            // the bytes may differ.
            if (main->txtRightPane->byteLength() != leftBefore.size())
                fail(">>> changed the length");
        } else if (name8 == "cmdFromSEQ") {
            if (asciiNow != leftCount || petNow != petBefore)
                fail("count labels after <<<");
            if (main->txtLeftPane->byteLength() != rightBefore.size())
                fail("<<< changed the length");
        } else if (name8 == "cmdPaneBytes" || name8 == "cmdClearAll") {
            if (asciiNow != leftCount || petNow != rightCount)
                fail("count labels after counting or clearing");
        } else if (name8 == "cmdClearLeft") {
            if (asciiNow != "0 Bytes" || petNow != petBefore ||
                main->txtRightPane->bytes() != rightBefore)
                fail("Clear Left Pane");
        } else if (name8 == "cmdClearRight") {
            if (petNow != rightCount || asciiNow != asciiBefore ||
                main->txtLeftPane->bytes() != leftBefore)
                fail("Clear Right Pane");
        } else if (asciiNow != asciiBefore || petNow != petBefore) {
            // Reached by the file buttons, the import tick and Exit, none of which may refresh a
            // count by itself.
            fail("a command that sets no count label changed one");
        }
    }

    // The two BASIC commands are checked in full here. The other items get the checks made after
    // each step, and the windows they open are worked later by useOtherWindows.
    void triggerMenu() {
        const QList<QAction*> actions = {main->mnuColors,     main->FontLeft,    main->FontRight,
                                         main->FSLeftPane,    main->FSRightPane, main->PrintFile,
                                         main->mnuExit,       main->Help,        main->mnuAbout,
                                         main->mnuNamedCodes, main->mnuScreen,   main->mnuListBasic,
                                         main->mnuMakeBasic};
        QAction* action = actions[pick(int(actions.size()))];
        step = action->objectName();
        const QByteArray leftBefore = main->txtLeftPane->bytes();
        const QByteArray rightBefore = main->txtRightPane->bytes();
        const QString petBefore = main->lblPETBytes->text();
        const int errorsBefore = errorsSeen();
        action->trigger();
        if (action == main->mnuListBasic) {
            // The right pane as a program, listed into the left pane whatever it holds.
            ++verified["list BASIC"];
            // The expected listing comes from the right pane as it was before the command, so a
            // command that altered its own source could not hide it.
            if (main->txtLeftPane->bytes() != listingOfProgram(rightBefore).text ||
                main->lblASCIIBytes->text() != ByteCountCaption(main->txtLeftPane->byteLength()))
                fail("List BASIC Program did not list the right pane, or its count");
            if (main->txtRightPane->bytes() != rightBefore || errorsSeen() != errorsBefore)
                fail("List BASIC Program changed the right pane or reported an error");
        } else if (action == main->mnuMakeBasic) {
            ++verified["make BASIC"];
            const auto prg = programOfListing(leftBefore);
            if (main->txtLeftPane->bytes() != leftBefore)
                fail("Make BASIC Program changed the left pane");
            if (!prg) {
                // As with named codes, one new box must carry the error's own text, and the count
                // is compared first so that last() has a box to give.
                if (errorsSeen() != errorsBefore + 1 ||
                    answerer->seen.last().details != prg.error().text())
                    fail("a listing's error was not reported as " + prg.error().text());
                if (main->txtRightPane->bytes() != rightBefore ||
                    main->lblPETBytes->text() != petBefore)
                    fail("a listing's error changed the right pane or its count");
            } else if (main->txtRightPane->bytes() != *prg ||
                       main->lblPETBytes->text() !=
                           ByteCountCaption(main->txtRightPane->byteLength())) {
                fail("Make BASIC Program did not make the listing's program, or its count");
            }
        }
    }

    void editPane() {
        BytePane* pane = pick(2) ? main->txtLeftPane : main->txtRightPane;
        // Both captions joined, to be compared after the edit: counts are refreshed by commands,
        // so an edit must leave them showing the older figures.
        const QString countBefore = main->lblASCIIBytes->text() + main->lblPETBytes->text();
        switch (pick(5)) {
        case 0: {
            step = "type";
            pane->setFocus();
            QString text;
            // Codes 32 to 126, the printable ASCII range: 32 + pick(95) is at most 32 + 94.
            for (int i = pick(20); i > 0; --i)
                text += QChar(32 + pick(95));
            if (pick(4) == 0) {
                // What the {names} reader must take or refuse with its place.
                static const char* braces[] = {"{clr}",      "{RVS ON}",  "{$9a}", "{255}",
                                               "{lt green}", "{sparkle}", "{300}", "{wht"};
                // Eight entries, hence pick(8). Among them are a number above 255 and a name
                // without its closing brace.
                text += QLatin1String(braces[pick(8)]);
            }
            QTest::keyClicks(pane, text);
            if (pick(3) == 0)
                QTest::keyClick(pane, Qt::Key_Return);
            break;
        }
        case 1: {
            step = "paste";
            const QByteArray pasted = randomBytes(200);
            // Latin-1 maps each byte to the character of the same number, so 200 bytes become 200
            // characters and the pane has to bring each one back as the same byte.
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            // With everything selected the paste replaces the old content, so the pane must equal
            // the pasted bytes alone.
            pane->selectAll();
            pane->paste();
            if (pane->bytes() != pasted)
                fail("a paste from another program changed bytes");
            break;
        }
        case 3: {
            // Copy or cut a random part of one pane and paste it over a random part of the
            // other: the result is exactly the splice.
            step = "copy between panes";
            BytePane* other = pane == main->txtLeftPane ? main->txtRightPane : main->txtLeftPane;
            const QByteArray source = pane->bytes();
            // Gives 0 <= from <= to <= size. In a pane of 10 bytes with from at 4, to is 4 +
            // pick(7), so 4 to 10; both empty and whole selections can come up.
            const int from = pick(int(source.size()) + 1);
            const int to = from + pick(int(source.size()) - from + 1);
            pane->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
            const bool cutting = pick(2) == 0;
            if (cutting)
                pane->cut();
            else
                pane->copy();
            const QByteArray target = other->bytes();
            const int at = pick(int(target.size()) + 1);
            const int until = at + pick(int(target.size()) - at + 1);
            other->SendScintilla(QsciScintillaBase::SCI_SETSEL, at, until);
            other->paste();
            const QByteArray piece = source.mid(from, to - from);
            // An empty selection offers no piece to compare with, so the paste after it is not
            // judged. The cut check below still holds then, since taking out nothing leaves the
            // source as it was.
            if (from != to && other->bytes() != target.left(at) + piece + target.mid(until))
                fail("copy and paste between the panes changed bytes");
            if (cutting && pane->bytes() != source.left(from) + source.mid(to))
                fail("cut left the wrong bytes");
            break;
        }
        case 2:
            step = "set bytes";
            // One time in ten the limit is 40,000 bytes, so that a pane can hold more than the
            // 32,767 bytes a read would give it.
            pane->setBytes(randomBytes(pick(10) == 0 ? 40000 : 300));
            break;
        default:
            step = "select all and delete";
            pane->selectAll();
            QTest::keyClick(pane, Qt::Key_Delete);
        }
        if (main->lblASCIIBytes->text() + main->lblPETBytes->text() != countBefore)
            fail("editing a pane refreshed a count label");
    }

    void useChooser() {
        frmFindSave* c = chooser();
        if (!c->isVisible()) {
            // A hidden chooser takes no clicks: open it with one of the file buttons.
            const char* buttons[] = {"Command3", "Command4", "Command5", "Command6"};
            // The step's name is also the object name by which the button is found in the next
            // line. One step only opens the chooser; working it is left to later steps.
            step = QString::fromLatin1(buttons[pick(4)]);
            QTest::mouseClick(main->findChild<QAbstractButton*>(step), Qt::LeftButton);
            if (!c->isVisible())
                fail("a file button did not show the chooser");
            return;
        }
        switch (pick(10)) {
        case 0:
            // The list includes the image's own path once makeImage has added it, so this is a
            // second way into the image beside the Return key.
            step = "open directory";
            (void)c->Dir1->setPath(directories[pick(int(directories.size()))]);
            break;
        case 1:
            step = "pick file";
            // The count is tested first because an empty list has no row to pick.
            if (c->File1->count())
                c->File1->setCurrentRow(pick(c->File1->count()));
            break;
        case 2:
            step = "type name";
            // Typed only where a user could type. The old name is cleared first, so names do not
            // run together over several steps.
            if (c->txtSave->isEnabled() && c->txtSave->isVisible()) {
                c->txtSave->clear();
                // Inside the image half the names come from the image's own set, which makes
                // replacing a listed file likely; the rest are random and may be refused.
                const QString name = inImage(joinPath(c->Dir1->path(), QString())) && pick(2)
                                         ? imageName()
                                         : randomName();
                // QTest types ASCII only; other letters arrive as an input method would send them.
                if (name.toLatin1() == name.toUtf8())
                    QTest::keyClicks(c->txtSave, name);
                else
                    c->txtSave->insert(name);
            }
            break;
        case 3:
            step = "extension";
            // Two times in three one of the box's first nine entries, else free text that may be
            // no extension at all.
            if (pick(3))
                c->cboExtension->setCurrentIndex(pick(9));
            else
                c->cboExtension->setEditText(randomName());
            break;
        case 4:
            step = "option";
            QTest::mouseClick(
                c->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(1 + pick(6))),
                Qt::LeftButton);
            break;
        case 5:
            step = "include";
            if (c->chkInclude->isVisible())
                QTest::mouseClick(c->chkInclude, Qt::LeftButton);
            break;
        case 6:
            step = "drive";
            c->Drive1->setDrive(c->Drive1->drives().value(pick(int(c->Drive1->count()))));
            break;
        case 7:
            step = "cancel";
            QTest::mouseClick(c->cmdCancel, Qt::LeftButton);
            break;
        case 8: {
            // The image is entered from its folder's list with Return, as a folder is.
            step = "enter image";
            // Goes to the image's folder first, since the entry can be picked only from the list
            // in which it stands. A refused change of folder ends the step without a check.
            if (image.isEmpty() || !c->Dir1->setPath(QFileInfo(image).path()))
                break;
            const auto items = c->Dir1->findItems(QStringLiteral("disk.d64"), Qt::MatchEndsWith);
            if (items.size() != 1) {
                fail("the folder does not list its disk image once");
                break;
            }
            c->Dir1->setCurrentItem(items.first());
            QTest::keyClick(c->Dir1, Qt::Key_Return);
            // The folder list and the file list must have moved together; either one alone would
            // show the files of another place.
            if (c->Dir1->path() != image || c->File1->path() != image)
                fail("Return did not enter the disk image");
            break;
        }
        default:
            done();
        }
    }

    // Done, with what it must have done checked against the files before and after.
    void done() {
        frmFindSave* c = chooser();
        step = "done mode " + c->FindSaveMode();
        // The drive and folder steps can leave the tree, so the chooser is brought back before
        // anything is read or written.
        if (!c->Dir1->path().startsWith(tree))
            (void)c->Dir1->setPath(tree); // saves stay inside the sandbox
        // Read before the click, since Done clears the mode. Modes 1 and 2 save the left and right
        // pane, 3 and 4 read into the right and left pane, and 5 with Option1 imports into the
        // right pane. An empty name counts as "0", for which no read or save is expected.
        const QString mode = c->txtSave->text().isEmpty() ? QString("0") : c->FindSaveMode();
        const QString base = joinPath(c->Dir1->path(), c->txtSave->text());
        // A save appends its suffix unless the name already ends in it.
        QString suffix;
        // Text named "notes" goes to "notes.txt", or takes the suffix made from the extension box
        // while chkInclude is ticked. For mode 2 the tick means the reverse: no suffix is added.
        if (mode == "1")
            suffix = c->chkInclude->isChecked()
                         ? saveExtensionFromBox(c->cboExtension->currentText())
                         : QStringLiteral(".txt");
        if (mode == "2" && !c->chkInclude->isChecked())
            suffix = QStringLiteral(".seq");
        // Saves are judged by this path and reads by base, the name as typed, because no suffix is
        // worked out for a read.
        const QString target =
            joinPath(c->Dir1->path(), withSaveSuffix(c->txtSave->text(), suffix));
        const bool inTheImage = inImage(target);
        const bool existed = QFileInfo(target).isFile();
        const QByteArray before = fileBytes(target);
        const QByteArray left = main->txtLeftPane->bytes();
        const QByteArray right = main->txtRightPane->bytes();
        const QString petBefore = main->lblPETBytes->text();
        const bool importing = mode == "5" && c->Option1->isChecked();
        const bool reading = mode == "3" || mode == "4" || importing;
        // Must be taken before the click: reading a missing file creates it, and afterwards it
        // could not be told from an empty file that was there.
        const std::optional<QByteArray> readable =
            reading ? readableStart(base) : std::optional<QByteArray>();
        const bool makesFile = reading && readMakesFile(base);
        const int errorsBefore = errorsSeen();

        QTest::mouseClick(c->cmdDone, Qt::LeftButton);

        const bool failed = errorsSeen() > errorsBefore;
        // Builds keys such as "done 3 image", "refused 1" or "done 5 import", so the summary shows
        // which paths a run really took.
        ++verified[(failed ? "refused " + mode : "done " + mode + (importing ? " import" : "")) +
                   (inTheImage ? " image" : "")];
        // Holds after a refusal as well: the chooser closes, the mode empties and the import tick
        // goes whether or not the operation worked.
        if (c->isVisible() || !c->FindSaveMode().isEmpty() || main->chkWPConvert->isChecked())
            fail("Done did not reset the chooser");
        // Expected after both outcomes, in contrast to the PETSCII count, which a refusal must
        // leave alone.
        if (main->lblASCIIBytes->text() != ByteCountCaption(main->txtLeftPane->byteLength()))
            fail("Done did not refresh the ASCII count");
        // True when nameAndTypeOf gives no name for the part after the image's path. It is used
        // only after a reported success, where such a name must not have got through.
        const bool nameTooLong =
            inTheImage && !commodoreNames::nameAndTypeOf(target.mid(image.size() + 1)).ok();
        if (failed) {
            if (main->txtLeftPane->bytes() != left || main->txtRightPane->bytes() != right)
                fail("a refused operation changed a pane");
            if (existed && fileBytes(target) != before)
                fail("a refused save changed the old file");
            if (main->lblPETBytes->text() != petBefore)
                fail("a refused operation changed the PETSCII count");
            // Saves may be refused for reasons not worked out here, but a read of a file that was
            // there before the click has no such excuse.
            if (readable)
                fail("a read of a file that is there was refused: " + base);
            return;
        }
        if ((mode == "1" || mode == "2") && inTheImage) {
            if (nameTooLong)
                fail("a name longer than 16 characters was written into the image: " + target);
            checkImageWrite(target, (mode == "1" ? left : right) + "\r\n");
        } else {
            // fileBytes gives nothing for a missing file, so this also catches a save that
            // reported success and wrote no file.
            if (mode == "1" && fileBytes(target) != left + "\r\n")
                fail("the text file does not hold the left pane and CR LF: " + target);
            if (mode == "2" && fileBytes(target) != right + "\r\n")
                fail("the SEQ file does not hold the right pane and CR LF: " + target);
        }
        if (reading) {
            // A file that the read itself made is empty, so the pane must be empty too.
            const QByteArray first = readable.value_or(QByteArray());
            if (!readable && !makesFile)
                fail("a read of what is no file succeeded: " + base);
            if (!inTheImage && !QFileInfo(base).isFile())
                fail("a read left no file behind");
            if (mode == "4" && main->txtLeftPane->bytes() != first)
                fail("the left pane does not hold the file's first bytes");
            if (mode == "3" && main->txtRightPane->bytes() != first)
                fail("the right pane does not hold the file's first bytes");
            if (importing && main->txtRightPane->bytes() != filterWW5Document(first))
                fail("the import does not hold the filtered document");
            if (mode != "4" &&
                main->lblPETBytes->text() != ByteCountCaption(main->txtRightPane->byteLength()))
                fail("the PETSCII count after a read");
        }
        // Saves, other choices in mode 5 and an empty name all come here. The right pane is the
        // source of a save and must come out of it unchanged.
        if (!reading && main->txtRightPane->bytes() != right)
            fail("Done changed the right pane without reading");
    }

    // Files dropped on a pane open as its open command opens them, the first of several.
    void dropFiles() {
        step = "drop";
        QStringList candidates;
        // Folders are collected along with files, because a dropped folder has to be refused. The
        // disk image appears here as one plain file; its contents are added from the record below.
        QDirIterator walk(tree, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext())
            candidates << walk.next();
        for (const ImageFile& file : imageFiles)
            candidates << image + "/" + file.listed;
        // A path that starts out missing. In the folder a drop may make it, as a read would, and
        // it is then an ordinary file for later drops; inside the image the same name has to be
        // refused.
        candidates << tree + "/gone.seq";
        if (!image.isEmpty())
            candidates << image + "/gone.seq";
        candidates.sort(); // the file system's order would make the run unrepeatable
        QStringList paths;
        // One drop in five carries two or three paths, and the same path may be drawn twice. The
        // others carry one.
        for (int n = pick(5) == 0 ? 2 + pick(2) : 1; n > 0; --n)
            paths << candidates[pick(int(candidates.size()))];

        const bool onRight = pick(2);
        BytePane* pane = onRight ? main->txtRightPane : main->txtLeftPane;
        BytePane* other = onRight ? main->txtLeftPane : main->txtRightPane;
        QLabel* count = onRight ? main->lblPETBytes : main->lblASCIIBytes;
        // The import tick counts for the right pane alone; a drop on the left pane opens the bytes
        // unfiltered whatever the tick says.
        const bool importing = onRight && main->chkWPConvert->isChecked();
        step =
            QStringLiteral("drop on the %1 pane%2: %3")
                .arg(onRight ? "right" : "left", importing ? " to import" : "", paths.join(", "));
        const QByteArray paneBefore = pane->bytes();
        const QByteArray otherBefore = other->bytes();
        const QString labelsBefore = main->lblASCIIBytes->text() + main->lblPETBytes->text();
        // Judged by the first path only, and before the drop, since the drop may create that file.
        const std::optional<QByteArray> readable = readableStart(paths.first());
        const bool makesFile = readMakesFile(paths.first());
        const int errorsBefore = errorsSeen();
        const qsizetype boxesBefore = answerer->seen.size();

        const bool taken = drive::dropFiles(pane, paths);

        const bool failed = errorsSeen() > errorsBefore;
        ++verified[failed ? "drop refused" : importing ? "drop import" : "drop"];
        // Taking the drop and opening the file are separate: the pane must accept the paths even
        // when the file is then refused with an error box.
        if (!taken)
            fail("the pane did not take the dropped files");
        if (other->bytes() != otherBefore)
            fail("a drop changed the other pane");
        if (failed) {
            if (readable)
                fail("a dropped file that is there was refused");
            if (pane->bytes() != paneBefore ||
                main->lblASCIIBytes->text() + main->lblPETBytes->text() != labelsBefore)
                fail("a refused drop changed the pane or a count");
        } else {
            if (!readable && !makesFile)
                fail("a drop of what is no file opened something");
            if (!inImage(paths.first()) && !QFileInfo(paths.first()).isFile())
                fail("a dropped path read as a file left no file behind");
            const QByteArray first = readable.value_or(QByteArray());
            // An import is filtered after the cut to 32,767 bytes, so the expected pane is the
            // filter's result on the file's start, not the start of the filtered file.
            if (pane->bytes() != (importing ? filterWW5Document(first) : first))
                fail("the pane does not hold the dropped file's first bytes");
            if (count->text() != ByteCountCaption(pane->byteLength()))
                fail("the count label after a drop");
        }
        if (paths.size() > 1) {
            const QString said =
                "Only one file is opened at a time: " + QDir::toNativeSeparators(paths.first()) +
                " was opened.";
            bool told = false;
            // Looks through the boxes added by this drop, in any position, because an error box
            // can come up beside the message.
            for (qsizetype i = boxesBefore; i < answerer->seen.size(); ++i)
                told = told || answerer->seen[i].text == said;
            if (!told)
                fail("a drop of several files did not say which one opened");
        }
    }

    // The screen shows the right pane as the C64 prints it, in the set chosen to start in.
    void checkScreenShows(frmScreen* screen) {
        // A second screen, printed from the pane's bytes, serves as the model. It starts in the
        // chosen set; the set it ends in is compared as well, since printing can change it.
        CommodoreScreen expected(screen->startSet());
        expected.print(main->txtRightPane->byteView());
        const CommodoreScreen& shown = screen->picScreen->screen();
        // Rows are compared first, so the loops below stay within both screens, and they stop at
        // the first cell that differs.
        bool same = shown.rows() == expected.rows() && shown.charSet() == expected.charSet();
        for (int row = 0; same && row < shown.rows(); ++row)
            for (int column = 0; same && column < CommodoreScreen::kColumns; ++column)
                same = shown.cell(row, column) == expected.cell(row, column);
        ++verified["screen shown"];
        if (!same)
            fail("the screen does not show the right pane");
    }

    // A picture of the screen is the screen as the window shows it, one pixel per screen pixel
    // with the border: 384 wide, 272 tall for 25 rows and 8 more for each further row.
    void checkPicture(frmScreen* screen, const QImage& picture, const QString& what) {
        // The height follows the rows: 25 rows give 272 pixels and 30 rows give 272 + 8 * 5 = 312.
        const int rows = screen->picScreen->screen().rows();
        if (picture.size() != QSize(384, 272 + 8 * (rows - 25)))
            fail(what + " is not the size of the screen");
        else if (picture.convertToFormat(QImage::Format_ARGB32) !=
                 screen->picture().convertToFormat(QImage::Format_ARGB32))
            fail(what + " is not the screen");
    }

    // The screen window follows the pane by the run's own clock, which only the step that
    // waits for it moves: no step depends on how fast the machine is.
    QPointer<frmScreen> clockedScreen;
    // In milliseconds, and it never runs backwards. It belongs to the test and not to a window, so
    // a screen opened later goes on from the same time.
    qint64 screenClock = 0;

    void useScreen(frmScreen* screen) {
        // The QPointer turns null when its window is destroyed, so a new window is given the clock
        // even if it should lie at the old one's address.
        if (screen != clockedScreen) {
            screen->setClock([this] { return screenClock; });
            clockedScreen = screen;
        }
        const QByteArray left = main->txtLeftPane->bytes();
        const QByteArray right = main->txtRightPane->bytes();
        switch (pick(6)) {
        case 0:
        case 1: {
            QRadioButton* set = pick(2) ? screen->optUpper : screen->optLower;
            step = "screen " + set->objectName();
            // A click on the button already checked redraws nothing. The screen may then still lag
            // behind edits in the pane, so comparing them would be wrong.
            const bool changes = !set->isChecked();
            QTest::mouseClick(set, Qt::LeftButton);
            if (!set->isChecked())
                fail("the character set was not chosen");
            if (changes)
                checkScreenShows(screen); // a new set draws the screen again at once
            break;
        }
        case 2:
            // Edits since the last step reach the screen once the follow delay has passed.
            step = "screen follows";
            // The pane tells its change when it next paints.
            QApplication::processEvents();
            main->txtRightPane->viewport()->repaint();
            // Moves the clock by exactly the delay, after the repaint has let the pane tell of its
            // change; followIfDue then has to draw the present text.
            screenClock += frmScreen::kFollowDelayMs;
            screen->followIfDue();
            checkScreenShows(screen);
            break;
        case 3:
            step = "copy as picture";
            QTest::mouseClick(screen->cmdCopyPicture, Qt::LeftButton);
            ++verified["picture copied"];
            // Compared with the screen as it is shown, not with the pane, so edits that the screen
            // has not yet followed do not matter.
            checkPicture(screen, QApplication::clipboard()->image(), "the copied picture");
            break;
        case 4:
            savePicture(screen);
            break;
        default:
            step = "close screen";
            // The window may be gone after this, so nothing below uses screen; the last check goes
            // through main.
            screen->close();
            QApplication::processEvents();
            if (main->screenWindow())
                fail("closing the screen window kept it");
        }
        if (main->txtLeftPane->bytes() != left || main->txtRightPane->bytes() != right)
            fail("the screen window changed a pane");
    }

    // Save Picture, its dialog answered with a path in the tree: a new file, one without the
    // suffix, a folder, a folder that is not there, and a file inside the disk image.
    void savePicture(frmScreen* screen) {
        static const char* answers[] = {"screen.png", "docs/Screen", "shelf.txt", "gone/screen.png",
                                        "games/disk.d64/pic.png"};
        const QString pictureAnswer = tree + "/" + answers[pick(5)];
        step = "save picture as " + pictureAnswer;
        QMap<QString, QByteArray> before;
        // The dialog may add the suffix, so the old content is kept under both spellings and the
        // right one is looked up once the chosen path is known.
        for (const QString& path : {pictureAnswer, pictureAnswer + ".png"})
            if (QFileInfo(path).isFile())
                before[path] = fileBytes(path);
        const int errorsBefore = errorsSeen();
        // The dialog gets the path typed and Save; a question whether to replace a file is
        // answered Yes, as every box is.
        answerer->answerFile(pictureAnswer);
        // The answer is set before the click because the click does not return until the dialog is
        // closed. This index is where the dialog's own record must appear.
        const qsizetype seenBefore = answerer->seen.size();
        QTest::mouseClick(screen->cmdSavePicture, Qt::LeftButton);
        // The size is compared first, so the index exists when it is read. Later boxes, such as a
        // question about replacing, come after the file dialog's entry.
        if (answerer->seen.size() <= seenBefore || answerer->seen[seenBefore].kind != "file")
            return fail("Save Picture asked for no name");
        const QString pictureChosen = answerer->seen[seenBefore].chosen;
        const bool failed = errorsSeen() > errorsBefore;
        ++verified[pictureChosen.isEmpty() ? "picture not chosen"
                   : failed                ? "picture refused"
                                           : "picture saved"];
        // The dialog closed without a path, so there is no file to check.
        if (pictureChosen.isEmpty())
            return;
        if (failed) {
            // Without an old file there is nothing a refusal could have damaged, and contains()
            // keeps the lookup from adding an empty entry.
            if (before.contains(pictureChosen) && fileBytes(pictureChosen) != before[pictureChosen])
                fail("a refused Save Picture changed the old file");
            return;
        }
        // Inside the image the PNG's bytes cannot be told beforehand, so the write is checked
        // without them and the bytes found are then decoded and compared as a picture.
        const QByteArray png = inImage(pictureChosen) ? checkImageWrite(pictureChosen, std::nullopt)
                                                      : fileBytes(pictureChosen);
        checkPicture(screen, QImage::fromData(png, "PNG"), "the saved picture " + pictureChosen);
    }

    // Works the first visible window in this order, one action per step. A window that stays open
    // keeps the later ones waiting, and with none open the step does nothing and leaves the old
    // step name.
    void useOtherWindows() {
        if (frmTextConvColors* colors = main->colorsWindow(); colors && colors->isVisible()) {
            step = "colours";
            const char* ticks[] = {"chkBack",       "chkTxt",  "chkLeftPane", "chkRightPane",
                                   "optBackground", "optText", "cmdOk",       "cmdCancel"};
            switch (pick(3)) {
            case 0:
                QTest::mouseClick(colors->findChild<QAbstractButton*>(ticks[pick(8)]),
                                  Qt::LeftButton);
                break;
            case 1: {
                // Moves the bar as its arrow or end key would, by one step or to the maximum,
                // which covers both small changes and the limit.
                QScrollBar* bars[] = {colors->hsRed, colors->hsGreen, colors->hsBlue};
                bars[pick(3)]->triggerAction(pick(2) ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderToMaximum);
                break;
            }
            default:
                colors->close();
            }
            return;
        }
        if (frmAbout* about = main->aboutWindow(); about && about->isVisible()) {
            step = "about";
            QTest::mouseClick(pick(2) ? about->cmdSysInfo : about->cmdOK, Qt::LeftButton);
            return;
        }
        if (frmHelp* help = main->helpWindow(); help && help->isVisible()) {
            step = "help";
            if (pick(2))
                QTest::mouseClick(help->cmdDone(), Qt::LeftButton);
            else
                help->close();
            return;
        }
        if (frmScreen* screen = main->screenWindow(); screen && screen->isVisible()) {
            useScreen(screen);
            return;
        }
        if (chooser()->isVisible()) {
            step = "chooser help";
            // Alternates: an open help window is closed, otherwise the help button opens one.
            if (frmFindSave_Help* h = chooser()->helpWindow(); h && h->isVisible())
                h->close();
            else
                QTest::mouseClick(chooser()->cmdHelp, Qt::LeftButton);
        }
    }

    // Runs after each step, whatever the action was, and so looks only at conditions that no
    // action may break.
    void checkAlways() {
        if (!main->isVisible())
            fail("the main window is gone");
        // Qt gives a null pointer when no override cursor is set, so a long operation that set one
        // must have restored it on its error paths too.
        if (QApplication::overrideCursor())
            fail("the pointer was left as the hourglass");
        if (QApplication::activeModalWidget())
            fail("a modal box was left open");
        // The tree is one folder below the sandbox so that a stray file written beside it shows up
        // in this list.
        const QStringList outside =
            QDir(sandbox->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (outside != QStringList({"tree"}))
            fail("something was written outside the tree: " + outside.join(", "));
        // Covers refused saves as well: those never reach checkImageWrite, so a half-done write
        // would show up here as a difference.
        if (!image.isEmpty() && fileBytes(image) != imageBytes)
            fail("the disk image changed without a write into it");
        checkImageListing();
    }

    // Makes the disk image with cc1541 in the games folder, and the record of what it holds.
    void makeImage() {
        // Returning here also skips the random bytes drawn below, so one seed gives different runs
        // with and without cc1541. A replay needs the same tools installed.
        if (QStandardPaths::findExecutable("cc1541").isEmpty()) {
            qInfo("cc1541 is not installed: this run has no disk image");
            return;
        }
        const QString games = tree + "/games";
        QStringList arguments{"-n", "RANDOM", "-i", "01"};
        struct {
            const char* name;
            const char* type;
            // The last file is longer than 32,767 bytes, so reading it shows whether the image's
            // files are cut as files in a folder are.
            int size;
        } const files[] = {{"hello", "SEQ", 300},
                           {"Letter", "SEQ", 5000},
                           {"game", "PRG", 2000},
                           {"big", "SEQ", 40000}};
        QStringList sources;
        for (const auto& file : files) {
            QByteArray bytes(file.size, Qt::Uninitialized);
            for (char& b : bytes)
                b = char(pick(256));
            const QString source = games + "/source-" + file.name;
            QFile out(source);
            // QVERIFY leaves this method only; randomUse looks for the failure after the call and
            // stops there.
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
            sources << source;
            arguments << "-T" << file.type << "-f" << file.name << "-w" << source;
            // Recorded in the order of the arguments, which is to be the directory order, and with
            // the type in lower case as listings are compared: "hello" and "SEQ" become
            // "hello.seq".
            imageFiles.append(
                {QString::fromLatin1(file.name) + "." + QString::fromLatin1(file.type).toLower(),
                 bytes});
        }
        arguments << "disk.d64";
        bool missing = false;
        if (const auto why = cc1541Failure(games, arguments, &missing))
            QFAIL(qPrintable(*why));
        // The source files must go, or the run would list, drop and overwrite them as ordinary
        // files of the tree.
        for (const QString& source : sources)
            QVERIFY(QFile::remove(source));
        // Set last, so an earlier failure leaves the run without an image instead of with a
        // half-made one.
        image = games + "/disk.d64";
        imageBytes = fileBytes(image);
        directories << image;
    }

    // Another tool takes out of the image what the run's record says it holds.
    void checkImageWithCbmconvert() {
        if (image.isEmpty())
            return;
        if (QStandardPaths::findExecutable("cbmconvert").isEmpty()) {
            qInfo("cbmconvert is not installed: the image is not checked by another tool");
            return;
        }
        QTemporaryDir out;
        const QString failure = cbmconvertFails(out.path(), {"-N", "-d", image});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QList<QByteArray> extracted, recorded;
        QStringList extractedNames;
        // Hidden files are asked for because a name that begins with a dot counts as hidden on
        // Unix.
        for (const QString& name : QDir(out.path()).entryList(QDir::Files | QDir::Hidden)) {
            extracted << fileBytes(out.path() + "/" + name); // a name may start with ":"
            extractedNames << name;
        }
        QStringList missing, unknown;
        // Goes by bytes and not by names, since the other tool may spell a file name differently
        // on disk. The two name lists serve the failure message only.
        for (const ImageFile& file : imageFiles) {
            recorded << file.bytes;
            if (!extracted.contains(file.bytes))
                missing << file.listed;
        }
        for (int i = 0; i < extracted.size(); ++i)
            if (!recorded.contains(extracted[i]))
                unknown << extractedNames[i];
        // Sorting makes the order irrelevant but keeps duplicates: two recorded files with the
        // same bytes must both have been taken out, which contains() alone would not show.
        std::sort(extracted.begin(), extracted.end());
        std::sort(recorded.begin(), recorded.end());
        QVERIFY2(extracted == recorded,
                 qPrintable("cbmconvert did not take out what the record has; not taken out: " +
                            missing.join(", ") + "; not recorded: " + unknown.join(", ") +
                            "; taken out: " + extractedNames.join(", ")));
    }

private slots:
    // Qt Test calls this before the test slot, so the generator is seeded before the first pick.
    void initTestCase() {
        const quint32 seed = qEnvironmentVariableIsSet("TEXTCONVERT_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("TEXTCONVERT_SEED"))
                                 : QRandomGenerator::global()->generate();
        random.seed(seed);
        qInfo("random use seed: %u (replay with TEXTCONVERT_SEED=%u)", seed, seed);
    }

    void randomUse() {
        sandbox = std::make_unique<QTemporaryDir>();
        tree = QDir(sandbox->path()).filePath("tree");
        QDir dir;
        for (const char* sub :
             {"", "/docs", "/docs/old", "/games", "/empty", "/shelf.txt", "/shelf.seq"})
            QVERIFY(dir.mkpath(tree + sub));
        // The order matters: the loop below picks from the first four, so "empty" starts without
        // files, and the image's path is added only later.
        directories = {tree, tree + "/docs", tree + "/docs/old", tree + "/games", tree + "/empty"};
        const QString data = qEnvironmentVariable("TEXTCONVERT_DATA_DIR");
        for (const char* help : {"TextConversionHelp01.txt", "TCOpenHelp.txt"})
            QFile::copy(QDir(data).filePath(help), QDir(tree).filePath(help));
        for (int i = 0; i < 12; ++i) {
            static const char* extensions[] = {".seq", ".SEQ", ".txt", ".WW5", ".geo", ""};
            // The running number keeps names distinct, so no file overwrites another whatever
            // folder and extension are drawn.
            QFile f(directories[pick(4)] + "/file" + QString::number(i) + extensions[pick(6)]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(randomBytes(pick(4) == 0 ? 40000 : 500));
        }
        makeImage();
        if (QTest::currentTestFailed())
            return;
        const QString startDir = QDir::currentPath();
        // Done before the main window is made, so that relative paths resolve inside the tree from
        // its construction on. The old folder is restored at the end.
        QVERIFY(QDir::setCurrent(tree));

        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
        // Must be ready before the first click: a modal box that nobody answers would hold the run
        // for good.
        answerer = std::make_unique<ModalAnswerer>();
        // Supplies the text for input boxes: numbers, odd spellings of numbers, a word and
        // nothing. It draws from the run's own generator, so each such box shifts the picks that
        // follow it.
        answerer->answerEverything([this]() -> std::optional<QString> {
            static const char* answers[] = {"1",    "2", "3",  " 2.0 ", "0",      "4",
                                            "12.5", "5", "40", "41",    "twelve", ""};
            if (pick(5) == 0)
                return std::nullopt; // Cancel
            return QString::fromLatin1(answers[pick(12)]);
        });
        (void)chooser()->Dir1->setPath(tree);

        const int steps = qEnvironmentVariableIsSet("TEXTCONVERT_STEPS")
                              ? qEnvironmentVariableIntValue("TEXTCONVERT_STEPS")
                              : 3000;
        for (int i = 0; i < steps; ++i) {
            // Out of 11 draws the chooser gets three, the main buttons and the panes two each, and
            // the menu, other windows, idling and dropping one each.
            switch (pick(11)) {
            case 0:
            case 1:
                clickMainButton();
                break;
            case 2:
                triggerMenu();
                break;
            case 3:
            case 4:
                editPane();
                break;
            case 5:
                useOtherWindows();
                break;
            case 6:
                step = "idle";
                // Lets queued events and due timers run without any user action, so that their
                // effects meet the same checks.
                QApplication::processEvents();
                break;
            case 7:
                dropFiles();
                break;
            default:
                useChooser();
            }
            step = QString::number(i) + " (" + step + ")";
            checkAlways();
            // Stops at the first failed step, because later ones would compare against a state
            // that is already wrong and bury the first message.
            if (QTest::currentTestFailed())
                break;
        }
        QStringList summary;
        // QMap keeps its keys sorted, so the summaries of two runs can be compared line by line.
        for (auto it = verified.cbegin(); it != verified.cend(); ++it)
            summary << it.key() + ": " + QString::number(it.value());
        qInfo("checked %s", qPrintable(summary.join(", ")));
        // After a failure the record may no longer match the image, and a second report from the
        // other tool would add nothing.
        if (!QTest::currentTestFailed())
            checkImageWithCbmconvert();
        // The window goes before the answerer, so a box raised while it closes would still be
        // answered. The sandbox outlives both.
        main.reset();
        answerer.reset();
        QDir::setCurrent(startDir);
    }
};

QTEST_MAIN(RandomUseTest)
#include "tst_random_use.moc"
