/*
 * Registers font files with Qt, noting each folder by its path string so that a second call for it
 * returns at once.
 */
#include "render/BundledFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QSet>
#include <QStringList>

void addBundledFonts() {
#ifdef Q_OS_WIN
    addFontsFrom(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
#endif
}

void addFontsFrom(const QString& folder) {
    // The faces stay added until the application ends.
    static QSet<QString> added;
    if (added.contains(folder))
        return;
    // Noted before it is read, so a missing or empty folder is not searched again either.
    added.insert(folder);
    const QDir faces(folder);
    for (const QString& face :
         faces.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        QFontDatabase::addApplicationFont(faces.filePath(face));
}
