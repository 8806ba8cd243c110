// Every write path of the program under every fault: for each path in the table below, a clean
// run counts the system calls it makes on its files, then every one of them, the 1st to the
// last of each kind, is failed in a run of its own with EIO and with ENOSPC. After each run the
// target is byte for byte the old file or the whole new one (the parts of a ZipCode set all old
// or all new), a run that did not land the new
// one exits non-zero naming the failure, and no temporary file is left.
//
// A new write path is added to the table in writePaths(), and nowhere else.
#include "Cc1541.h"
#include "FaultRun.h"
#include "GeosFixtures.h"
#include "PetDiskLayout.h"
#include "ProgramProcess.h"
#include "TestFiles.h"

#include "disk/C2nTape.h"
#include "disk/CvtFile.h"
#include "disk/LynxArchive.h"
#include "disk/ZipCodeSet.h"
#include "document/MadeDocument.h"
#include "io/SaveBatch.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The files a path starts from, by name, and the hard links among them (a name and the name it
// is linked to).
struct Fixture {
    QMap<QString, QByteArray> files;
    QList<std::pair<QString, QString>> links;
};

struct WritePath {
    QString name;
    Fixture fixture;
    // The program's arguments; "@x" is the file x in the run's folder.
    QStringList arguments;
    // The files that must each be old or new after every run.
    QStringList targets;
    bool driver = false; // the windows' save through the document service, not the program
    // The target the others go with (a document, after its pictures): it is new only once
    // every other is, and a run that leaves it old beside a new one names it.
    QString landsLast{};
    // The targets are one whole (the parts of a ZipCode set): all old or all new.
    bool together = false;
};

// What the fixtures are built from, made once.
struct Material {
    QByteArray d64, d71, d81, d80, d82, lynx, pc64, c2n;
    QByteArray g64;            // the D64's tracks, as cc1541 writes them
    QList<QByteArray> zipCode; // the D64 as a ZipCode set's four parts
    QByteArray geosDisk, cvt;  // a real GEOS disk, and a geoWrite document as a CVT file
    QByteArray pictureCvt;     // a geoWrite document with a picture
    QByteArray png;            // that picture, as the program writes it beside the document
};

QByteArray textOf(qsizetype size) {
    QByteArray text;
    text.reserve(size + 64);
    for (int line = 0; text.size() < size; ++line)
        text += "Line " + QByteArray::number(line) + " of the quick brown fox.\r\n";
    text.truncate(size);
    return text;
}

const QByteArray kOld = "old text, kept unless the new one lands whole\n";

// How many writers each sweep of killed writers kills.
constexpr int kKilledWriters = 100;

QList<WritePath> writePaths(const Material& m) {
    const QByteArray small = textOf(3000);
    const QByteArray big = textOf(6 << 20); // spills an in-place write to the temporary folder
    const Fixture text{{{"in.txt", small}}, {}};
    auto with = [](Fixture f, const QString& name, const QByteArray& bytes) {
        f.files[name] = bytes;
        return f;
    };
    auto image = [&](const QString& file, const QByteArray& bytes) {
        return WritePath{file + " image",
                         with(text, file, bytes),
                         {"--to-petscii", "@in.txt", "-o", "@" + file + "/new.seq"},
                         {file}};
    };
    // A ZipCode set's parts as files of a fixture, 1!NAME to 4!NAME.
    auto setOf = [](Fixture f, const QString& name, const QList<QByteArray>& parts) {
        for (qsizetype i = 0; i < parts.size(); ++i)
            f.files[QString::number(i + 1) + '!' + name] = parts[i];
        return f;
    };
    const QList<QByteArray> oldParts{"old part 1", "old part 2", "old part 3", "old part 4"};
    Fixture linked = with(text, "out.seq", kOld);
    linked.links.append(std::pair<QString, QString>("other.seq", "out.seq"));
    Fixture linkedBig = with(with(text, "big.txt", big), "out.seq", "four");
    linkedBig.links.append(std::pair<QString, QString>("other.seq", "out.seq"));
    return {
        {"-o a new file", text, {"--to-petscii", "@in.txt", "-o", "@out.seq"}, {"out.seq"}},
        {"-o over a file",
         with(text, "out.seq", kOld),
         {"--to-petscii", "@in.txt", "-o", "@out.seq"},
         {"out.seq"}},
        {"-o onto a hard-linked file",
         linked,
         {"--to-petscii", "@in.txt", "-o", "@out.seq"},
         {"out.seq", "other.seq"}},
        {"-o onto a hard-linked file, spilled",
         linkedBig,
         {"--to-petscii", "@big.txt", "-o", "@out.seq"},
         {"out.seq", "other.seq"}},
        {"-o a hard-linked large file with a small one",
         [&] {
             Fixture f = with(text, "out.seq", big);
             f.links.append(std::pair<QString, QString>("other.seq", "out.seq"));
             return f;
         }(),
         {"--to-petscii", "@in.txt", "-o", "@out.seq"},
         {"out.seq", "other.seq"}},
        {"several inputs joined",
         with(with(text, "b.txt", "second\n"), "out.seq", kOld),
         {"--to-petscii", "@in.txt", "@b.txt", "-o", "@out.seq"},
         {"out.seq"}},
        {"-d",
         with(with(with(text, "b.txt", "second\n"), "out/b.seq", kOld), "out/.keep", ""),
         {"--to-petscii", "@in.txt", "@b.txt", "-d", "@out"},
         {"out/in.seq", "out/b.seq"}},
        {"-d with a hard-linked output",
         [&] {
             Fixture f = with(with(text, "b.txt", "second\n"), "out/b.seq", kOld);
             f.links.append(std::pair<QString, QString>("out/twin.seq", "out/b.seq"));
             return f;
         }(),
         {"--to-petscii", "@in.txt", "@b.txt", "-d", "@out"},
         {"out/in.seq", "out/b.seq", "out/twin.seq"}},
        image("disk.d64", m.d64),
        image("disk.d71", m.d71),
        image("disk.d81", m.d81),
        image("disk.d80", m.d80),
        image("disk.d82", m.d82),
        image("pack.lnx", m.lynx),
        image("tape.c2n", m.c2n),
        {"a file replaced in an image",
         with(text, "disk.d64", m.d64),
         {"--to-petscii", "@in.txt", "-o", "@disk.d64/old.seq"},
         {"disk.d64"}},
        {"-d into an image",
         with(text, "disk.d64", m.d64),
         {"--to-petscii", "@in.txt", "-d", "@disk.d64"},
         {"disk.d64"}},
        {"a PC64 file",
         with(text, "note.s00", m.pc64),
         {"--to-petscii", "@in.txt", "-o", "@note.s00"},
         {"note.s00"}},
        {"--make-basic",
         with(with(text, "prog.bas", "10 print\"hello\"\n20 goto 10\n"), "prog.prg", kOld),
         {"--make-basic", "@prog.bas", "-o", "@prog.prg"},
         {"prog.prg"}},
        {"--png",
         with(with(text, "in.seq", "\x93\x05hello\r"), "shot.png", kOld),
         {"--screen", "@in.seq", "--png", "@shot.png"},
         {"shot.png"}},
        {"a CVT into an image, as its GEOS file",
         with(with(text, "geos.d64", m.geosDisk), "letter.cvt", m.cvt),
         {"--copy", "@letter.cvt", "-o", "@geos.d64/Letter"},
         {"geos.d64"}},
        {"--make-document to a CVT file",
         with(with(text, "letter.txt", "Dear reader,\nthe letter.\n"), "letter.cvt", kOld),
         {"--make-document", "geowrite", "@letter.txt", "-o", "@letter.cvt"},
         {"letter.cvt"}},
        {"--make-document into an image",
         with(with(text, "letter.txt", "Dear reader,\nthe letter.\n"), "geos.d64", m.geosDisk),
         {"--make-document", "geowrite", "@letter.txt", "-o", "@geos.d64/README.TXT.usr"},
         {"geos.d64"}},
        {"--make-document geopaint to a CVT file",
         with(with(text, "art.png", m.png), "art.cvt", kOld),
         {"--make-document", "geopaint", "@art.png", "-o", "@art.cvt"},
         {"art.cvt"}},
        {"--document -o",
         with(with(text, "letter.cvt", m.cvt), "letter.txt", kOld),
         {"--document", "@letter.cvt", "-o", "@letter.txt"},
         {"letter.txt"}},
        {"--document as PDF",
         with(with(text, "letter.cvt", m.cvt), "letter.pdf", kOld),
         {"--document", "--format", "pdf", "@letter.cvt", "-o", "@letter.pdf"},
         {"letter.pdf"}},
        {"--document -d",
         with(with(with(text, "letter.cvt", m.cvt), "out/letter.txt", kOld), "out/.keep", ""),
         {"--document", "@letter.cvt", "-d", "@out"},
         {"out/letter.txt"}},
        {"--document as Markdown with its picture beside it",
         with(with(with(text, "picture.cvt", m.pictureCvt), "notes.md", kOld), "notes-1.png", kOld),
         {"--document", "--format", "markdown", "@picture.cvt", "-o", "@notes.md"},
         {"notes.md", "notes-1.png"},
         false,
         "notes.md"},
        {"--document as Markdown onto a hard-linked document",
         [&] {
             Fixture f = with(with(with(text, "picture.cvt", m.pictureCvt), "notes.md", kOld),
                              "notes-1.png", kOld);
             f.links.append(std::pair<QString, QString>("other.md", "notes.md"));
             return f;
         }(),
         {"--document", "--format", "markdown", "@picture.cvt", "-o", "@notes.md"},
         {"notes.md", "other.md", "notes-1.png"},
         false,
         "notes.md"},
        {"--document as Markdown, -d",
         with(with(with(text, "picture.cvt", m.pictureCvt), "out/picture.md", kOld),
              "out/picture-1.png", kOld),
         {"--document", "--format", "markdown", "@picture.cvt", "-d", "@out"},
         {"out/picture.md", "out/picture-1.png"},
         false,
         "out/picture.md"},
        {"--document as an HTML page with its picture inline",
         with(with(text, "picture.cvt", m.pictureCvt), "notes.html", kOld),
         {"--document", "--format", "html", "@picture.cvt", "-o", "@notes.html"},
         {"notes.html"}},
        {"--document as PNG pages over old ones",
         with(with(with(text, "letter.cvt", m.cvt), "pages-1.png", kOld), "pages-2.png", kOld),
         {"--document", "--format", "png", "@letter.cvt", "-o", "@pages.png"},
         {"pages-1.png", "pages-2.png"},
         false,
         {},
         true},
        {"--document as PNG pages, -d",
         with(with(with(text, "letter.cvt", m.cvt), "out/letter-1.png", kOld), "out/.keep", ""),
         {"--document", "--format", "png", "@letter.cvt", "-d", "@out"},
         {"out/letter-1.png", "out/letter-2.png"},
         false,
         {},
         true},
        {"--copy a G64 to a D64 over a file",
         with(with(text, "disk.g64", m.g64), "out.d64", kOld),
         {"--copy", "@disk.g64", "-o", "@out.d64"},
         {"out.d64"}},
        {"--copy a ZipCode set to a D64 over a file",
         setOf(with(text, "out.d64", kOld), "set", m.zipCode),
         {"--copy", "@3!set", "-o", "@out.d64"},
         {"out.d64"}},
        {"--copy a Lynx archive to a new D81",
         with(text, "pack.lnx", m.lynx),
         {"--copy", "@pack.lnx", "-o", "@new.d81"},
         {"new.d81"}},
        {"--copy a D64 to a new ZipCode set",
         with(text, "disk.d64", m.d64),
         {"--copy", "@disk.d64", "-o", "@1!new"},
         {"1!new", "2!new", "3!new", "4!new"},
         false,
         {},
         true},
        {"--copy a D64 to a ZipCode set over an old one",
         setOf(with(text, "disk.d64", m.d64), "old", oldParts),
         {"--copy", "@disk.d64", "-o", "@2!old"},
         {"1!old", "2!old", "3!old", "4!old"},
         false,
         {},
         true},
        {"--copy a D64 to a ZipCode set over one with a hard-linked part",
         [&] {
             Fixture f = setOf(with(text, "disk.d64", m.d64), "old", oldParts);
             f.links.append(std::pair<QString, QString>("twin", "3!old"));
             return f;
         }(),
         {"--copy", "@disk.d64", "-o", "@1!old"},
         {"1!old", "2!old", "3!old", "4!old", "twin"},
         false,
         {},
         true},
        {"the windows' save over a file",
         with(text, "note.txt", kOld),
         {"@note.txt", "@in.txt"},
         {"note.txt"},
         true},
        {"the windows' save into a PC64 file",
         with(text, "note.s00", m.pc64),
         {"@note.s00", "@in.txt"},
         {"note.s00"},
         true},
        {"the windows' save into an image",
         with(text, "disk.d64", m.d64),
         {"@disk.d64/note.seq", "@in.txt"},
         {"disk.d64"},
         true},
    };
}

bool makeFixture(const QString& folder, const Fixture& fixture) {
    QDir here(folder);
    if (!here.mkpath("tmp"))
        return false;
    for (auto it = fixture.files.cbegin(); it != fixture.files.cend(); ++it) {
        const QString path = here.filePath(it.key());
        if (!here.mkpath(QFileInfo(path).path()) || !writeFile(path, it.value()))
            return false;
    }
    for (const auto& [name, to] : fixture.links)
        if (::link(QFile::encodeName(here.filePath(to)).constData(),
                   QFile::encodeName(here.filePath(name)).constData()) != 0)
            return false;
    return true;
}

QStringList placed(const QStringList& arguments, const QString& folder) {
    QStringList out;
    for (const QString& word : arguments)
        out << (word.startsWith('@') ? folder + '/' + word.mid(1) : word);
    return out;
}

QString programOf(const WritePath& path) {
    return path.driver ? QStringLiteral(TEXTCONVERT_SAVE_DRIVER) : QStringLiteral(TEXTCONVERT_BIN);
}

// The calls of a write that the sweep fails. Reads count: a write that reads its input or the
// image it replaces must fail whole when a read does.
const QStringList kSwept = {"write",  "writev",    "pwrite", "read",      "pread",
                            "fsync",  "fdatasync", "syncfs", "ftruncate", "fallocate",
                            "rename", "renameat",  "link",   "linkat",    "fchmod",
                            "fchown", "close",     "create", "mkostemp"};

// A file's bytes, or none when there is no file.
struct Content {
    bool exists = false;
    QByteArray bytes;
    bool operator==(const Content& other) const {
        return exists == other.exists && bytes == other.bytes;
    }
};

QString describe(const QByteArray& bytes) {
    return QStringLiteral("%1 bytes, %2")
        .arg(bytes.size())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(8)));
}

QString describe(const Content& content) {
    return content.exists ? describe(content.bytes) : QStringLiteral("none");
}

} // namespace

class tst_write_faults : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    Material m_material;
    std::atomic<int> m_next{0};

    QString newFolder() {
        const QString folder = m_base.path() + "/run" + QString::number(m_next++);
        QDir().mkpath(folder);
        return QFileInfo(folder).canonicalFilePath();
    }

    // The clean run of a path: what it leaves, and the calls it makes.
    struct Clean {
        QMap<QString, Content> before, after;
        QSet<QString> files; // every file there may be after a run: the old ones and the new
        FaultRun run;
    };

    static Content contentOf(const QString& path) {
        if (!QFileInfo::exists(path))
            return {};
        return {true, readFile(path)};
    }

    std::optional<Clean> cleanRun(const WritePath& path, QString& why) {
        const QString folder = newFolder();
        if (!makeFixture(folder, path.fixture)) {
            why = "the fixture cannot be made";
            return std::nullopt;
        }
        Clean clean;
        for (const QString& target : path.targets)
            clean.before[target] = contentOf(folder + '/' + target);
        clean.files = filesUnder(folder);
        clean.run = runWithFault(programOf(path), placed(path.arguments, folder), folder,
                                 folder + ".log", {});
        if (clean.run.status != 0) {
            why = "the clean run failed: " + QString::fromLocal8Bit(clean.run.err);
            return std::nullopt;
        }
        for (const QString& target : path.targets) {
            clean.after[target] = contentOf(folder + '/' + target);
            if (clean.after[target] == clean.before[target]) {
                why = target + " is the same after the clean run";
                return std::nullopt;
            }
        }
        clean.files += filesUnder(folder);
        return clean;
    }

    // What is wrong after one faulty run, or nothing.
    QString check(const WritePath& path, const Clean& clean, const Fault& fault) {
        const QString folder = newFolder();
        if (!makeFixture(folder, path.fixture))
            return "the fixture cannot be made";
        const FaultRun run = runWithFault(programOf(path), placed(path.arguments, folder), folder,
                                          folder + ".log", fault);
        QStringList wrong;
        if (run.fired.isEmpty())
            wrong << "the fault never fired";
        if (run.crashed)
            wrong << "the program crashed: " + QString::fromLocal8Bit(run.err);
        bool allNew = true;
        for (const QString& target : path.targets) {
            const auto now = contentOf(folder + '/' + target);
            allNew = allNew && now == clean.after[target];
            if (now != clean.before[target] && now != clean.after[target])
                wrong << target + " is torn: " + describe(now) + ", old " +
                             describe(clean.before[target]) + ", new " +
                             describe(clean.after[target]);
        }
        if (run.status == 0 && !allNew)
            wrong << "exit status 0, and the new file did not land";
        if (path.together && !allNew) {
            QStringList fresh;
            for (const QString& target : path.targets)
                if (contentOf(folder + '/' + target) != clean.before[target])
                    fresh << target;
            if (!fresh.isEmpty())
                wrong << "new beside old parts of the whole: " + fresh.join(", ");
        }
        // A file that landed is not said to have failed (a folder's sync that failed after
        // every file landed is the folder's).
        if (allNew && run.status != 0)
            for (const QString& target : path.targets)
                if (run.err.contains((folder + '/' + target + ": ").toLocal8Bit()))
                    wrong << target + " landed, but was said to fail: " +
                                 QString::fromLocal8Bit(run.err).trimmed();
        if (!path.landsLast.isEmpty()) {
            const bool lastIsNew =
                contentOf(folder + '/' + path.landsLast) == clean.after[path.landsLast];
            QStringList old;
            for (const QString& target : path.targets)
                if (contentOf(folder + '/' + target) != clean.after[target])
                    old << target;
            if (lastIsNew && !old.isEmpty())
                wrong << path.landsLast + " is new beside the old " + old.join(", ");
            // Some of the files landed and the last did not: the failure says so of it.
            if (!lastIsNew && old.size() < path.targets.size() &&
                !run.err.contains((folder + '/' + path.landsLast).toLocal8Bit()))
                wrong << path.landsLast +
                             " did not land beside a new file, and the failure "
                             "does not say so: " +
                             QString::fromLocal8Bit(run.err).trimmed();
        }
        const QString said = QString::fromLocal8Bit(std::strerror(fault.error));
        if (run.status != 0 && !QString::fromLocal8Bit(run.err).contains(said))
            wrong << "exit status " + QString::number(run.status) + " without \"" + said +
                         "\": " + QString::fromLocal8Bit(run.err).trimmed();
        for (const QString& left : filesUnder(folder))
            if (!clean.files.contains(left))
                wrong << "left behind: " + left;
        if (wrong.isEmpty()) {
            QDir(folder).removeRecursively();
            QFile::remove(folder + ".log");
            return {};
        }
        return QStringLiteral("%1 #%2 with %3: %4")
            .arg(fault.call)
            .arg(fault.nth)
            .arg(fault.error == EIO ? "EIO" : "ENOSPC", wrong.join("; "));
    }

    // Writers killed at a random moment: `write` run on the fixture kKilledWriters times, each
    // in a folder of its own and killed before the Nth of the `calls` calls its clean run makes
    // on its files, N drawn from a seeded generator (TEXTCONVERT_SEED replays a run; `salt`
    // gives each sweep a draw of its own). `wrongAfter` says what is wrong in a killed writer's
    // folder; a folder with nothing wrong is removed.
    struct Killings {
        quint32 seed = 0;
        QStringList failures;
    };
    Killings killWriters(const Fixture& fixture, const QStringList& write, long calls, quint32 salt,
                         const std::function<QStringList(const QString& folder,
                                                         const FaultRun& killed)>& wrongAfter) {
        Killings result;
        result.seed = qEnvironmentVariableIsSet("TEXTCONVERT_SEED")
                          ? quint32(qEnvironmentVariableIntValue("TEXTCONVERT_SEED"))
                          : 20261225u;
        QRandomGenerator random(result.seed + salt);
        QList<long> moments;
        for (int i = 0; i < kKilledWriters; ++i)
            moments << 1 + long(random.bounded(quint32(calls)));
        std::mutex found;
        inParallel(kKilledWriters, [&](qsizetype i) {
            const QString folder = newFolder();
            QStringList wrong;
            if (!makeFixture(folder, fixture)) {
                wrong << "the fixture cannot be made";
            } else {
                const FaultRun killed = runWithFault(TEXTCONVERT_BIN, placed(write, folder), folder,
                                                     folder + ".log", {"any", moments[i], 0, true});
                if (!killed.crashed)
                    wrong << "not killed (status " + QString::number(killed.status) + ")";
                wrong << wrongAfter(folder, killed);
            }
            if (wrong.isEmpty()) {
                QDir(folder).removeRecursively();
                QFile::remove(folder + ".log");
                return;
            }
            const std::lock_guard lock(found);
            result.failures << QStringLiteral("killed before call %1 of %2: %3")
                                   .arg(moments[i])
                                   .arg(calls)
                                   .arg(wrong.join("; "));
        });
        return result;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_base.isValid());
        const QString tools = m_base.path() + "/material";
        QVERIFY(QDir().mkpath(tools));
        QVERIFY(writeFile(tools + "/old.seq", "an old file in the image\r"));
        // The images are made by cc1541, an outside tool; the sweep cannot go without them.
        for (const char* kind : {"d64", "d71", "d81"}) {
            bool missing = false;
            if (const auto why = cc1541Failure(tools,
                                               {"-n", "faults", "-T", "SEQ", "-f", "old", "-w",
                                                "old.seq", QStringLiteral("disk.") + kind},
                                               &missing))
                QFAIL(qPrintable(*why));
        }
        m_material.d64 = readFile(tools + "/disk.d64");
        m_material.d71 = readFile(tools + "/disk.d71");
        m_material.d81 = readFile(tools + "/disk.d81");
        QVERIFY(QFile::copy(tools + "/disk.d64", tools + "/gcr.d64"));
        bool missing = false;
        if (const auto why = cc1541Failure(tools, {"-g", "disk.g64", "gcr.d64"}, &missing))
            QFAIL(qPrintable(*why));
        m_material.g64 = readFile(tools + "/disk.g64");
        m_material.zipCode =
            *ZipCodeSet::partsOfDisk(m_material.d64, ZipCodeSet::idOfDisk(m_material.d64));
        m_material.d80 = petDisk::blank(false);
        m_material.d82 = petDisk::blank(true);
        m_material.lynx = LynxArchive::empty()->bytes();
        m_material.c2n = *C2nTape::blocksOf("OLD", Container::Seq, "an old file on the tape\r");
        m_material.geosDisk = readFile(QFINDTESTDATA("../data/geos-disk.d64"));
        QVERIFY(!m_material.geosDisk.isEmpty());
        const auto letter = makeGeoWrite("Dear reader,\nthe letter.\n\fIts second page.\n");
        QVERIFY(letter.ok());
        m_material.cvt = cvt::build(*letter);
        m_material.pictureCvt = pictureDocument();
        // The archive and the PC64 file get an old file of their own from the program.
        QVERIFY(writeFile(tools + "/pack.lnx", m_material.lynx));
        for (const QString& out : {tools + "/pack.lnx/old.seq", tools + "/note.s00"}) {
            const ProgramRun run = textconvert({"--copy", tools + "/old.seq", "-o", out});
            QVERIFY2(run.status == 0, run.err.constData());
        }
        m_material.lynx = readFile(tools + "/pack.lnx");
        m_material.pc64 = readFile(tools + "/note.s00");
        // The picture a geoPaint document is made from, as the program writes it.
        QVERIFY(writeFile(tools + "/picture.cvt", m_material.pictureCvt));
        const ProgramRun pictured = textconvert({"--document", "--format", "markdown",
                                                 tools + "/picture.cvt", "-o", tools + "/pic.md"});
        QVERIFY2(pictured.status == 0, pictured.err.constData());
        m_material.png = readFile(tools + "/pic-1.png");
        QVERIFY(!m_material.png.isEmpty());
    }

    void sweep_data() {
        QTest::addColumn<int>("row");
        const QList<WritePath> paths = writePaths(m_material);
        for (int i = 0; i < paths.size(); ++i)
            QTest::newRow(qPrintable(paths[i].name)) << i;
    }

    void sweep() {
        QFETCH(int, row);
        const WritePath path = writePaths(m_material)[row];
        QString why;
        const auto clean = cleanRun(path, why);
        QVERIFY2(clean, qPrintable(why));
        // A path whose writes the injector cannot see would pass without a test.
        const auto& counts = clean->run.counts;
        QVERIFY2(counts.value("write") + counts.value("pwrite") + counts.value("writev") > 0,
                 "the injector saw no write of this path");
        QList<Fault> faults;
        for (const QString& call : kSwept)
            for (long nth = 1; nth <= counts.value(call); ++nth)
                for (const int error : {EIO, ENOSPC})
                    faults.append({call, nth, error});
        QVERIFY(!faults.isEmpty());

        std::mutex found;
        QStringList failures;
        inParallel(faults.size(), [&](qsizetype i) {
            const QString wrong = check(path, *clean, faults[i]);
            if (!wrong.isEmpty()) {
                const std::lock_guard lock(found);
                failures << wrong;
            }
        });
        failures.sort();
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 faulty runs went wrong:\n")
                                                    .arg(failures.size())
                                                    .arg(faults.size()) +
                                                failures.mid(0, 40).join('\n')));
        QStringList seen;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            seen << it.key() + ' ' + QString::number(it.value());
        qInfo("%lld faulty runs over %s", qlonglong(faults.size()), qPrintable(seen.join(", ")));
    }

    // Writers into each container kind killed at a random moment: before the Nth of the calls
    // a clean write makes on its files, N drawn from a seeded generator (TEXTCONVERT_SEED
    // replays a run). The container is old or new and lists; a temporary the killed writer had
    // just named is the only thing beside it, and the next writer removes it.
    void killedWriters_data() {
        QTest::addColumn<QString>("container");
        for (const char* kind : {"disk.d64", "disk.d71", "disk.d81", "disk.d80", "disk.d82",
                                 "pack.lnx", "tape.c2n", "note.s00"})
            QTest::newRow(kind) << kind;
    }

    void killedWriters() {
        QFETCH(QString, container);
        const QMap<QString, QByteArray> material{
            {"disk.d64", m_material.d64}, {"disk.d71", m_material.d71},
            {"disk.d81", m_material.d81}, {"disk.d80", m_material.d80},
            {"disk.d82", m_material.d82}, {"pack.lnx", m_material.lynx},
            {"tape.c2n", m_material.c2n}, {"note.s00", m_material.pc64}};
        const Fixture fixture{{{"in.txt", textOf(3000)}, {container, material[container]}}, {}};
        const bool pc64 = container.endsWith(".s00");
        const QString out = pc64 ? "@" + container : "@" + container + "/new.seq";
        const QStringList write{"--to-petscii", "@in.txt", "-o", out};

        const QString cleanFolder = newFolder();
        QVERIFY(makeFixture(cleanFolder, fixture));
        const FaultRun clean = runWithFault(TEXTCONVERT_BIN, placed(write, cleanFolder),
                                            cleanFolder, cleanFolder + ".log", {});
        QCOMPARE(clean.status, 0);
        const QByteArray oldBytes = material[container];
        const QByteArray newBytes = readFile(cleanFolder + '/' + container);
        QVERIFY(newBytes != oldBytes);
        const long calls = allCalls(clean);
        QVERIFY2(calls > 0, "the injector saw no call of the write");

        std::atomic<int> leftBehind{0};
        const Killings killed = killWriters(
            fixture, write, calls, quint32(qHash(container)),
            [&](const QString& folder, const FaultRun& writer) {
                QStringList wrong;
                const QByteArray now = readFile(folder + '/' + container);
                if (now != oldBytes && now != newBytes)
                    wrong << "torn: " + describe(now);
                QProcess list;
                list.start(TEXTCONVERT_BIN, {"--list", folder + '/' + container});
                if (!list.waitForFinished() || list.exitCode() != 0)
                    wrong << "does not list: " +
                                 QString::fromLocal8Bit(list.readAllStandardError());
                const QString ours = ".textconvert-" + QString::number(writer.pid) + '-';
                for (const QString& name : filesUnder(folder))
                    if (!fixture.files.contains(name)) {
                        if (name.startsWith(ours))
                            ++leftBehind;
                        else
                            wrong << "beside it: " + name;
                    }
                // The next writer, into the same folder, leaves nothing beside it.
                const QStringList next{"--to-petscii", "@in.txt", "-o",
                                       pc64 ? out : "@" + container + "/next.seq"};
                const FaultRun after = runWithFault(TEXTCONVERT_BIN, placed(next, folder), folder,
                                                    folder + ".log", {});
                if (after.status != 0)
                    wrong << "the next write failed: " + QString::fromLocal8Bit(after.err);
                for (const QString& name : filesUnder(folder))
                    if (!fixture.files.contains(name))
                        wrong << "beside it after the next write: " + name;
                return wrong;
            });
        QVERIFY2(killed.failures.isEmpty(),
                 qPrintable(QStringLiteral("seed %1:\n").arg(killed.seed) +
                            killed.failures.mid(0, 40).join('\n')));
        qInfo("seed %u, %d trials over %ld calls, %d left a named temporary the next writer "
              "removed",
              killed.seed, kKilledWriters, calls, leftBehind.load());
    }

    // A Markdown document and its picture written by writers killed at a random moment, as
    // above: each file is old or new, and the document is new only beside its new picture.
    void killedDocumentWriters() {
        const Fixture fixture{
            {{"picture.cvt", m_material.pictureCvt}, {"notes.md", kOld}, {"notes-1.png", kOld}},
            {}};
        const QStringList write{"--document",   "--format", "markdown",
                                "@picture.cvt", "-o",       "@notes.md"};
        const QString cleanFolder = newFolder();
        QVERIFY(makeFixture(cleanFolder, fixture));
        const FaultRun clean = runWithFault(TEXTCONVERT_BIN, placed(write, cleanFolder),
                                            cleanFolder, cleanFolder + ".log", {});
        QCOMPARE(clean.status, 0);
        const QByteArray newDocument = readFile(cleanFolder + "/notes.md");
        const QByteArray newPicture = readFile(cleanFolder + "/notes-1.png");
        QVERIFY(newDocument != kOld && newPicture != kOld);
        const long calls = allCalls(clean);
        QVERIFY2(calls > 0, "the injector saw no call of the write");

        const Killings killed = killWriters(
            fixture, write, calls, 0, [&](const QString& folder, const FaultRun& writer) {
                QStringList wrong;
                const QByteArray document = readFile(folder + "/notes.md");
                const QByteArray picture = readFile(folder + "/notes-1.png");
                if (document != kOld && document != newDocument)
                    wrong << "notes.md torn: " + describe(document);
                if (picture != kOld && picture != newPicture)
                    wrong << "notes-1.png torn: " + describe(picture);
                if (document == newDocument && picture != newPicture)
                    wrong << "the new notes.md beside its old picture";
                const QString ours = ".textconvert-" + QString::number(writer.pid) + '-';
                for (const QString& name : filesUnder(folder))
                    if (!fixture.files.contains(name) && !name.startsWith(ours))
                        wrong << "beside it: " + name;
                return wrong;
            });
        QVERIFY2(killed.failures.isEmpty(),
                 qPrintable(QStringLiteral("seed %1:\n").arg(killed.seed) +
                            killed.failures.mid(0, 40).join('\n')));
    }

    // Where the file system has no unnamed files, the temporary is named from the start, and
    // is still gone after the write.
    void namedTemporaries() {
        const QString folder = newFolder();
        QVERIFY(makeFixture(folder, {{{"in.txt", "text\n"}, {"out.seq", kOld}}, {}}));
        const FaultRun run = runWithFault(
            TEXTCONVERT_BIN, placed({"--to-petscii", "@in.txt", "-o", "@out.seq"}, folder), folder,
            folder + ".log", {"create", 1, EOPNOTSUPP});
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(!run.fired.isEmpty());
        QCOMPARE(run.counts.value("mkostemp"), 1L);
        QCOMPARE(readFile(folder + "/out.seq"), QByteArray("TEXT\n"));
        QCOMPARE(filesUnder(folder), QSet<QString>({"in.txt", "out.seq"}));
    }

    // With -d, a file written in place (it has another name) is whole once written: a failed
    // sync of the batch refuses the new files it holds back, and says nothing of that one.
    void aFailedBatchSyncSparesAFileWrittenInPlace() {
        const QString folder = newFolder();
        QVERIFY(makeFixture(folder, {{{"in.txt", "one\n"}, {"b.txt", "two\n"}, {"out/b.seq", kOld}},
                                     {{"out/twin.seq", "out/b.seq"}}}));
        const FaultRun run = runWithFault(
            TEXTCONVERT_BIN, placed({"--to-petscii", "@in.txt", "@b.txt", "-d", "@out"}, folder),
            folder, folder + ".log", {"syncfs", 1, EIO});
        QVERIFY(!run.fired.isEmpty());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("out/in.seq: ") && !run.err.contains("out/b.seq: "),
                 run.err.constData());
        QCOMPARE(readFile(folder + "/out/b.seq"), QByteArray("TWO\n"));
        QVERIFY(!QFile::exists(folder + "/out/in.seq"));
    }

    // With -d, more files than a batch holds land in turns, each after its own sync, and the
    // folder is synced once at the end: a failed sync refuses the files of its turn alone,
    // which keep their old text, and a failed sync of the folder is said once, of all the files
    // written into it.
    void aBatchLandsInTurns_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("nth");
        QTest::addColumn<bool>("firstTurnNew");
        QTest::addColumn<bool>("lastNew");
        QTest::addColumn<QString>("said"); // what standard error says, OUT the output folder
        const int turn = SaveBatch::kHeldFiles;
        QString firstTurnRefused;
        for (int i = 0; i < turn; ++i)
            firstTurnRefused += QStringLiteral("textconvert: OUT/%1.seq: Input/output error\n")
                                    .arg(i, 4, 10, QLatin1Char('0'));
        QTest::newRow("the first turn's sync")
            << "syncfs" << 1 << false << true << firstTurnRefused;
        QTest::newRow("the last turn's sync")
            << "syncfs" << 2 << true << false
            << QStringLiteral("textconvert: OUT/%1.seq: Input/output error\n").arg(turn);
        QTest::newRow("the folder's sync")
            << "fsync" << 1 << true << true
            << QStringLiteral("textconvert: OUT: Input/output error when the folder was synced: "
                              "the %1 files written into it are written, but may not outlast a "
                              "crash\n")
                   .arg(turn + 1);
    }
    void aBatchLandsInTurns() {
        QFETCH(QString, call);
        QFETCH(int, nth);
        QFETCH(bool, firstTurnNew);
        QFETCH(bool, lastNew);
        QFETCH(QString, said);
        const int count = SaveBatch::kHeldFiles + 1;
        Fixture fixture;
        QStringList arguments{"--to-petscii", "-d", "@out"};
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            fixture.files["in/" + name + ".txt"] = "text " + name.toLatin1() + '\n';
            fixture.files["out/" + name + ".seq"] = kOld;
            arguments << "@in/" + name + ".txt";
        }
        const QString folder = newFolder();
        QVERIFY(makeFixture(folder, fixture));
        const FaultRun run = runWithFault(TEXTCONVERT_BIN, placed(arguments, folder), folder,
                                          folder + ".log", {call, nth, EIO});
        QVERIFY(!run.fired.isEmpty());
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromLocal8Bit(run.err), said.replace("OUT", folder + "/out"));
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            const bool isNew = i < count - 1 ? firstTurnNew : lastNew;
            QCOMPARE(readFile(folder + "/out/" + name + ".seq"),
                     isNew ? "TEXT " + name.toLatin1() + '\n' : kOld);
        }
        // Nothing beside them.
        const QStringList names = fixture.files.keys();
        QCOMPARE(filesUnder(folder), QSet<QString>(names.cbegin(), names.cend()));
    }
};

QTEST_GUILESS_MAIN(tst_write_faults)
#include "tst_write_faults.moc"
