// Saves a pane as the windows' Save commands do, through the document service, for the fault
// sweep: `textconvert_save_driver PLACE PANE_FILE` writes the bytes of PANE_FILE and CR LF to
// PLACE (a file, or a file in a disk image or archive). Exits 0 when saved, else 1 with
// "PLACE: reason" on standard error, as the error box says it.
#include "io/DocumentService.h"
#include "io/FileLayer.h"
#include "io/Location.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: textconvert_save_driver PLACE PANE_FILE\n", stderr);
        return 2;
    }
    QFile pane(QString::fromLocal8Bit(argv[2]));
    if (!pane.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
        return 2;
    }
    const QByteArray bytes = pane.readAll();
    if (pane.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(pane.errorString()));
        return 2;
    }
    FileLayer& files = FileLayer::system();
    const DocumentService documents(files);
    const auto saved =
        documents.save(Location::ofPath(QString::fromLocal8Bit(argv[1]), files), bytes);
    if (!saved) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(saved.error().path),
                     qPrintable(saved.error().reason));
        return 1;
    }
    return 0;
}
