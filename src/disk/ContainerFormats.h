#pragma once

#include "base/Expected.h"
#include "disk/Container.h"
#include "disk/DiskGeometries.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The one table of container formats: for each kind, the suffixes that name it, how its bytes
// are recognised, what it allows, how the chooser shows it and what it is called. Every caller
// asks the table; none tests a suffix or a kind itself, so a new kind is its model's file and one
// row in ContainerFormats.cpp. Its disk images are the rows of the table of disk geometries
// (disk/DiskGeometries.h), a row of this table each. A kind whose bytes come from several files
// (a ZipCode set) names its parts in its row, and the file layer reads them all.

// The most of an archive or a PC64 file that is read whole: far more than any Commodore file.
constexpr qint64 kLargestArchiveBytes = 16 << 20;

// The picture the chooser shows a kind by.
enum class ContainerIcon { Disk, Tape, Archive };

struct ContainerFormat {
    QString label; // what it is, as a user calls it: "D64 disk image", "Lynx archive"
    ContainerIcon icon;
    // Whether it is entered as a folder of files; a kind that holds one file (a PC64 file) is
    // that file's document itself.
    bool folder;
    bool writesNew; // it takes a file of a new name
    bool replaces;  // it takes a file in place of one of the same name
    // Whether it holds GEOS files, so that a CVT file written into it exactly becomes the GEOS
    // file it holds.
    bool geosFiles = false;
    // Whether it holds folders beside its files (a CMD disk's partitions, a native partition's
    // subdirectories), so that a path into it goes on through them: disk.d2m/PARTITION 1/readme.
    bool folders = false;
    qint64 largestBytes; // the most of such a file that is read
    // Whether a suffix (after the last dot, any case) names this kind; none for a kind named
    // by its parts' names.
    std::function<bool(QStringView suffix)> namedBy;
    // Whether a file of this kind's name and this size can be one: a disk image has exact sizes;
    // the other kinds say what they are by their bytes when opened.
    std::function<bool(QStringView suffix, qint64 size)> sizeFits;
    // The model of the bytes, which checks their size or signature; the reason they are not one.
    std::function<Expected<std::unique_ptr<Container>, QString>(QStringView suffix,
                                                                QByteArray bytes)>
        open;
    // For a kind of exact sizes: what is said of a file of a size it does not have, a larger
    // one included; a kind without refuses a larger one as too large to read.
    std::function<QString(qint64 size)> sizeFault = nullptr;

    // For a kind that is the document of the one file it holds: the bytes before that file;
    // what is wrong with them, empty when nothing is, for a file of that path; and those a write
    // to that path puts there, given the old file's first headerBytes when there is one, which
    // keep its Commodore name when they are good.
    qint64 headerBytes = 0;
    QString (*headerFault)(const QString& path, const QByteArray& header) = nullptr;
    Expected<QByteArray, QString> (*headerFor)(const QString& path,
                                               const QByteArray* old) = nullptr;

    // For a kind whose bytes come from several files in one folder: the names of all its parts,
    // in order, for the name of any one of them (a path's last part), nothing for a name that is
    // none of its parts; a name that gives them names this kind, when no suffix names another.
    // The file layer finds each part beside the one named, in any case, and hands their bytes,
    // nothing for a part that is not there, to the model, which says what is missing or wrong;
    // open() is never given such a kind's bytes.
    std::optional<QStringList> (*partsOf)(QStringView name) = nullptr;
    Expected<std::unique_ptr<Container>, QString> (*openParts)(
        const QStringList& names, const QList<std::optional<QByteArray>>& parts) = nullptr;

    // For a kind a whole image or archive converts to (--copy IMAGE -o OTHER): the kind of disk
    // it holds, and the bytes of its file (of each of its parts, for a kind of several files)
    // that hold such a disk; the reason when this disk does not fit in it. Nothing for a kind
    // that nothing converts to.
    std::optional<DiskKind> holdsDisk = std::nullopt;
    Expected<QList<QByteArray>, QString> (*ofDisk)(const QByteArray& disk) = nullptr;
};

namespace containerFormats {
// Every row, disk images first.
const QList<ContainerFormat>& all();
// The kind a path's last part names by its suffix, any case; nothing for other names.
const ContainerFormat* named(const QString& path);
// The kind a file of this name and size is: named so and of a size the kind has.
const ContainerFormat* of(const QString& path, qint64 size);
// Whether a path's name is of a kind entered as a folder of files, whatever its size.
bool namesFolder(const QString& path);
// Whether a path's name is of a kind that holds one file and is that file's document.
bool namesSingleFile(const QString& path);
// The model of a file's bytes by the kind its name gives; the reason when the name is of no
// kind or the bytes are not of it.
Expected<std::unique_ptr<Container>, QString> open(const QString& path, QByteArray bytes);
} // namespace containerFormats
