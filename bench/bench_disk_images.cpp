// Listing a disk image, a T64 tape and a Lynx archive and opening a file in each, and opening
// the file a PC64 file holds, beside the same on a folder and a plain file: a D64 made by cc1541
// with 20 SEQ files of 1,600 bytes, a tape and an archive of the same files, and a folder
// holding them. Then the disk image's model alone: its check and a write of one more file,
// beside its listing.
#include "chooser/FileList.h"
#include "disk/DiskImage.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
double bestOf(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto save = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark files");
    };
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("folder"));
    QStringList arguments{"-n", "BENCH", "-i", "01"};
    for (int i = 0; i < 20; ++i) {
        const QString name = QString("file%1").arg(i);
        QFile file(dir.filePath("folder/" + name + ".seq"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1600, char('a' + i))) != 1600)
            qFatal("cannot write the benchmark files");
        file.close();
        arguments << "-T"
                  << "SEQ"
                  << "-f" << name << "-w" << file.fileName();
    }
    arguments << dir.filePath("disk.d64");
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start("cc1541", arguments);
    if (!tool.waitForFinished() || tool.exitCode() != 0) {
        std::printf("cc1541 is not installed: nothing to measure\n");
        return 0;
    }
    const QString image = dir.filePath("disk.d64"), folder = dir.filePath("folder");
    FileLayer files;
    // The same files in a tape, laid out as its format documents, and in a Lynx archive.
    QByteArray tape = QByteArray("C64S tape image file").leftJustified(32, '\0');
    const auto word = [&](int value) { tape.append(char(value & 0xFF)).append(char(value >> 8)); };
    word(0x0101);
    word(20);
    word(20);
    word(0);
    tape.append(QByteArray("BENCH").leftJustified(24, ' '));
    auto lynx = LynxArchive::empty();
    for (int i = 0; i < 20; ++i) {
        const QByteArray name = "FILE" + QByteArray::number(i);
        const qint64 offset = 64 + 32 * 20 + 1600 * i;
        tape.append(char(1)).append(char(0x81));
        word(0x1000);
        word(0x1000 + 1600);
        word(0);
        word(int(offset & 0xFFFF));
        word(int(offset >> 16));
        word(0);
        word(0);
        tape.append(name.leftJustified(16, ' '));
        if (auto written = lynx->write(name, Container::Seq, QByteArray(1600, char('a' + i)));
            !written)
            qFatal("%s", qPrintable(written.error()));
    }
    for (int i = 0; i < 20; ++i)
        tape.append(QByteArray(1600, char('a' + i)));
    const QString tapePath = dir.filePath("tape.t64"), lynxPath = dir.filePath("pack.lnx");
    const QString pc64Path = dir.filePath("file7.s00");
    save(tapePath, tape);
    save(lynxPath, lynx->bytes());
    save(pc64Path, *Pc64File::build("FILE7", Container::Seq, QByteArray(1600, 'h')));

    const auto list = [&](const QString& path) {
        return bestOf(200, [&] { FileList::matchingFiles(files, path, "*.SEQ"); });
    };
    const double listImage = list(image), listTape = list(tapePath), listLynx = list(lynxPath);
    // The folder's scan is kept until the event loop runs again: each run lets it run first, so
    // that the folder is read afresh as on entering it.
    std::vector<double> folderTimes;
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        FileList::matchingFiles(files, folder, "*.SEQ");
        folderTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double listFolder = *std::min_element(folderTimes.begin(), folderTimes.end());
    // Each open starts from the path, as a drop or the command line gives it.
    const auto open = [&](const QString& path) {
        (void)readDocumentStart(files, Location::ofPath(path, files));
    };
    const double openImage = bestOf(200, [&] { open(image + "/file7.seq"); });
    const double openTape = bestOf(200, [&] { open(tapePath + "/file7.seq"); });
    const double openLynx = bestOf(200, [&] { open(lynxPath + "/file7.seq"); });
    const double openPc64 = bestOf(200, [&] { open(pc64Path); });
    const double openFile = bestOf(200, [&] { open(folder + "/file7.seq"); });
    std::printf("list 20 files, folder read afresh %7.3f ms:\n", listFolder);
    const auto row = [](const char* what, double ms, double floor) {
        std::printf("  %-14s %7.3f ms, ratio %5.2f\n", what, ms, ms / floor);
    };
    row("D64 image", listImage, listFolder);
    row("T64 tape", listTape, listFolder);
    row("Lynx archive", listLynx, listFolder);
    std::printf("open one file, plain file %7.3f ms:\n", openFile);
    row("D64 image", openImage, openFile);
    row("T64 tape", openTape, openFile);
    row("Lynx archive", openLynx, openFile);
    row("PC64 file", openPc64, openFile);

    // The model held in memory: each write goes into a fresh copy of the same image.
    QFile imageFile(image);
    if (!imageFile.open(QIODevice::ReadOnly))
        qFatal("cannot read the benchmark image");
    const auto model = DiskImage::fromBytes(imageFile.readAll(), DiskImage::Kind::D64);
    if (!model)
        qFatal("%s", qPrintable(model.error()));
    const QByteArray added(1600, 'n');
    const double listModel = bestOf(500, [&] { (void)model->files(); });
    const double checkModel = bestOf(500, [&] { (void)model->check(); });
    const double writeModel = bestOf(500, [&] {
        DiskImage copy = *model;
        if (!copy.write(QStringLiteral("added.seq"), added))
            qFatal("the benchmark write failed");
    });
    std::printf("the D64's model, its listing %7.3f ms:\n", listModel);
    row("check", checkModel, listModel);
    row("write a file", writeModel, listModel);
}
