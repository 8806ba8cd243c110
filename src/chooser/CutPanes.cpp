#include "chooser/CutPanes.h"

#include "disk/CommodoreNames.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocale>

namespace {
// A count as the messages write it, grouped by thousands whatever the system's language.
QString grouped(qint64 count) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

// The last part of a place's path: the file's name, or the entry's in its image.
QString nameOf(const Location& where) {
    return where.text().section(QLatin1Char('/'), -1);
}

// A path as the same file however it was given: absolute, with no "." or "..".
QString samePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether a name a save is given writes the entry the pane was read from: the lookup a write
// makes, over that one entry.
bool namesSameEntry(const Location& read, const QString& asked) {
    if (const auto& entry = read.entry())
        return commodoreNames::entryNamed(asked, QList<Container::Entry>{*entry}) != nullptr;
    return commodoreNames::namesListed(asked, commodoreNames::listedFormOf(read.name()));
}
} // namespace

void CutPanes::loaded(PaneSide side, const Location& where, qint64 readLength, qint64 fileLength) {
    if (fileLength > readLength)
        slot(side) = Cut{where, fileLength, readLength};
    else
        forget(side);
}

std::optional<CutPanes::Cut> CutPanes::cutAt(PaneSide side, const Location& target) const {
    const auto& cut = slot(side);
    if (!cut || cut->place.kind() != target.kind() ||
        samePath(cut->place.path()) != samePath(target.path()) ||
        cut->place.folder().compare(target.folder(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (target.inDiskImage() && !namesSameEntry(cut->place, target.name()))
        return std::nullopt;
    return cut;
}

QString cutReadNotice(const Location& where, qint64 readLength, qint64 fileLength) {
    return QStringLiteral("Only the first %1 of %2 bytes of %3 were read.")
        .arg(grouped(readLength), grouped(fileLength), nameOf(where));
}

QString cutSaveQuestion(const CutPanes::Cut& cut) {
    return QStringLiteral("Only the first %1 of %2 bytes of %3 were read. Saving over it keeps "
                          "only this pane: the other %4 bytes of the file would be lost.")
        .arg(grouped(cut.readLength), grouped(cut.fileLength), nameOf(cut.place),
             grouped(cut.fileLength - cut.readLength));
}
