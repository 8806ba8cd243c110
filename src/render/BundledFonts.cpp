/*
 * On Windows, lists the .ttf and .otf files in the fonts folder beside the executable and hands
 * each path to Qt's font database.
 */
#include "render/BundledFonts.h"

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#endif

void addBundledFonts() {
#ifdef Q_OS_WIN
    // Once per application: the faces stay added until it ends.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    // A missing folder gives an empty list, so nothing is added.
    const QStringList faces =
        folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    for (const QString& face : faces)
        QFontDatabase::addApplicationFont(folder.filePath(face));
#endif
}
