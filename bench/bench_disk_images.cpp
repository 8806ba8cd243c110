// Listing a disk image and opening a file in it, beside the same on a folder and a plain file:
// a D64 made by cc1541 with 20 SEQ files of 1,600 bytes, and a folder holding the same files.
#include "chooser/FileList.h"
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
    const double listImage = bestOf(200, [&] { FileList::matchingFiles(files, image, "*.SEQ"); });
    const double listFolder = bestOf(200, [&] { FileList::matchingFiles(files, folder, "*.SEQ"); });
    // Each open starts from the path, as a drop or the command line gives it.
    const auto open = [&](const QString& path) {
        (void)readDocumentStart(files, Location::ofPath(path, files));
    };
    const double openImage = bestOf(200, [&] { open(image + "/file7.seq"); });
    const double openFile = bestOf(200, [&] { open(folder + "/file7.seq"); });
    std::printf("list 20 files:  image %7.3f ms, folder %7.3f ms, ratio %5.2f\n", listImage,
                listFolder, listImage / listFolder);
    std::printf("open one file:  image %7.3f ms, file   %7.3f ms, ratio %5.2f\n", openImage,
                openFile, openImage / openFile);
}
