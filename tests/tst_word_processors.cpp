// Word-processor documents as pure models: GEOS files and their CVT form, the readers, the
// outputs and the made documents.
#include "Cbmconvert.h"
#include "TestFiles.h"
#include "disk/CvtFile.h"
#include "disk/GeosFile.h"
#include "document/DocumentOutput.h"
#include "document/GeoWriteReader.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every file cbmconvert extracts from an image, by its name on the PC.
std::map<QString, QByteArray> extracted(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = readFile(QDir(folder).filePath(name));
    return files;
}

// Blanks and TABs run together as one blank, and the line's ends trimmed.
QString oneBlank(QString line) {
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    return line.replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace

class WordProcessorsTest : public QObject {
    Q_OBJECT

private slots:
    void realDiskFilesParseAndRebuildIdentical() {
        QTemporaryDir folder;
        const QString image = QFINDTESTDATA("data/geos-disk.d64");
        QVERIFY(!image.isEmpty());
        CBMCONVERT(folder.path(), "-N", "-d", image);
        const auto files = extracted(folder.path());
        QCOMPARE(files.size(), std::size_t(11));
        int documents = 0;
        for (const auto& [name, bytes] : files) {
            const auto read = cvt::read(bytes);
            QVERIFY2(read.ok(), qPrintable(name));
            QVERIFY2(read->dropped.isEmpty(), qPrintable(name + read->dropped.join(' ')));
            QVERIFY2(cvt::build(read->file) == bytes, qPrintable(name));
            QCOMPARE(read->file.blocksOwned(), read->file.blocks());
            if (!read->file.className().startsWith("Write Image"))
                continue;
            ++documents;
            const auto document = geowrite::read(read->file);
            QVERIFY2(document.ok(), qPrintable(name));
            QVERIFY2(document->dropped.isEmpty(), qPrintable(name + document->dropped.join(' ')));
            QVERIFY2(!document->pages.empty(), qPrintable(name));
        }
        QCOMPARE(documents, 10);
    }

    void readmeMatchesItsAuthorsText() {
        QTemporaryDir folder;
        CBMCONVERT(folder.path(), "-N", "-d", QFINDTESTDATA("data/geos-disk.d64"));
        QByteArray readme;
        for (const auto& [name, bytes] : extracted(folder.path()))
            if (cvt::read(bytes)->file.name() == "README.TXT")
                readme = bytes;
        const auto document = geowrite::read(cvt::read(readme)->file);
        QVERIFY(document.ok());
        QStringList lines = QString::fromUtf8(plainTextOf(*document).bytes).split(u'\n');
        QStringList expected =
            QString::fromUtf8(readFile(QFINDTESTDATA("data/geos-disk-README.txt")))
                .remove(u'\r')
                .split(u'\n')
                .mid(5);
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        while (!expected.isEmpty() && expected.back().isEmpty())
            expected.removeLast();
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(oneBlank(lines[i]), oneBlank(expected[i]));
    }
};

QTEST_GUILESS_MAIN(WordProcessorsTest)
#include "tst_word_processors.moc"
