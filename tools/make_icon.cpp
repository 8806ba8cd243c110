// Writes the program's icon, the About box's picture drawn at a larger size: as a PNG file of one
// size, or as a Windows icon file (.ico) holding it at every size Windows shows (16 to 256
// pixels), each as PNG data, which Windows reads since Vista.
#include "help/CommodoreLogo.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>

#include <cstdio>

namespace {

void putLittle16(QByteArray& out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void putLittle32(QByteArray& out, qsizetype value) {
    putLittle16(out, int(value & 0xffff));
    putLittle16(out, int((value >> 16) & 0xffff));
}

// The icon file: its directory (a header, then one entry a size), then each size's PNG data.
bool writeIcon(const QString& path) {
    static const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (const int size : kSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!commodoreLogo(size).save(&buffer, "PNG"))
            return false;
        images.append(png);
    }
    QByteArray icon;
    putLittle16(icon, 0); // reserved
    putLittle16(icon, 1); // an icon, not a cursor
    putLittle16(icon, int(images.size()));
    qsizetype offset = 6 + 16 * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        icon.append(char(size == 256 ? 0 : size)); // 0 stands for 256
        icon.append(char(size == 256 ? 0 : size));
        icon.append(char(0)); // no palette
        icon.append(char(0));
        putLittle16(icon, 1);  // planes
        putLittle16(icon, 32); // bits a pixel
        putLittle32(icon, images[i].size());
        putLittle32(icon, offset);
        offset += images[i].size();
    }
    for (const QByteArray& png : images)
        icon.append(png);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size() && file.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SIZE OUTPUT.png | make_icon ico OUTPUT.ico\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (QByteArray(argv[1]) == "ico") {
        written = writeIcon(output);
    } else {
        const int size = QByteArray(argv[1]).toInt();
        written = size >= 16 && commodoreLogo(size).save(output, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
