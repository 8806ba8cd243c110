#include "io/DocumentFiles.h"

#include "disk/ContainerFormats.h"
#include "disk/CvtFile.h"
#include "io/FileLayer.h"
#include "io/ImageLock.h"
#include "io/NativeFiles.h"
#include "io/SafeSave.h"
#include "io/SaveBatch.h"
#include "io/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

namespace {
// Opens the path, reads up to count bytes from its start and closes it. A path that names
// nothing (an image gone since it was listed) is refused, never made.
Expected<QByteArray, QString> readStart(FileLayer& files, const QString& path, qint64 count) {
    auto input = files.openBinary(path, FileLayer::IfMissing::Refuse);
    if (!input)
        return unexpected(input.error());
    auto bytes = input->read(0, count);
    if (!bytes)
        return bytes;
    if (auto closed = input->close(); !closed)
        return unexpected(closed.error());
    return bytes;
}

// Writes the parts one after the other to the path through the safe save.
Expected<void, FileRefusal> writeWhole(FileLayer& files, const QString& path,
                                       std::initializer_list<QByteArrayView> parts) {
    auto output = files.openForOutput(path);
    if (!output)
        return unexpected(FileRefusal{path, output.error()});
    for (QByteArrayView part : parts)
        if (auto written = output->write(part); !written)
            return unexpected(FileRefusal{path, written.error()});
    if (auto committed = output->commit(); !committed)
        return unexpected(FileRefusal{path, committed.error()});
    return {};
}

// A file of a container read whole, up to the most its kind reads.
Expected<QByteArray, QString> readWhole(FileLayer& files, const ContainerFormat& format,
                                        const QString& path) {
    // One byte past the largest tells a file too large for the kind, said with its own size.
    auto bytes = readStart(files, path, format.largestBytes + 1);
    if (!bytes)
        return unexpected(bytes.error());
    if (bytes->size() > format.largestBytes) {
        if (format.sizeFault)
            return unexpected(format.sizeFault(files.status(path).size));
        return unexpected(QStringLiteral("It is larger than the %1 MiB this program reads of an "
                                         "archive")
                              .arg(format.largestBytes >> 20));
    }
    return bytes;
}

// The parts of a kind of several files beside the one the path names: each by its own name when
// a file has it, else a file of that name in another case, so that a set copied from elsewhere
// in other letters is one; a part not there keeps its own name. In a folder that folds case the
// name finds the file in whatever case it has: the part is named as the folder lists it, so that
// a write keeps its name and a message gives it.
struct Part {
    QString name;
    QString path;
    bool exists = false;
};
QList<Part> partsBeside(const FileLayer& files, const ContainerFormat& format,
                        const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder =
        slash < 0 ? QStringLiteral(".") : path.left(std::max<qsizetype>(slash, 1));
    // The folder's files, read when a name is not there as it is or the folder folds case.
    std::optional<QStringList> listed;
    std::optional<bool> folds; // whether the folder folds case, asked once a part is there
    const QStringList names = *format.partsOf(QStringView(path).mid(slash + 1));
    QList<Part> parts;
    for (const QString& wanted : names) {
        Part part{wanted, joinPath(folder, wanted),
                  files.status(joinPath(folder, wanted)).isFile()};
        if (part.exists && !folds)
            folds = files.foldsCase(folder);
        if (!part.exists || *folds) {
            if (!listed)
                listed = files.entries(folder).value_or(FolderEntries()).files;
            const auto alike =
                std::find_if(listed->cbegin(), listed->cend(), [&](const QString& file) {
                    return file.compare(wanted, Qt::CaseInsensitive) == 0 &&
                           files.status(joinPath(folder, file)).isFile();
                });
            if (alike != listed->cend() && !(part.exists && listed->contains(wanted)))
                part = {*alike, joinPath(folder, *alike), true};
        }
        parts << part;
    }
    return parts;
}

// A kind of several files, read from all its parts; a part not there is handed on as missing,
// for the model to say so.
Expected<std::unique_ptr<Container>, QString>
readParts(FileLayer& files, const ContainerFormat& format, const QString& path) {
    QStringList names;
    QList<std::optional<QByteArray>> bytes;
    for (const Part& part : partsBeside(files, format, path)) {
        names << part.name;
        if (!part.exists) {
            bytes << std::nullopt;
            continue;
        }
        auto read = readWhole(files, format, part.path);
        if (!read)
            return unexpected(QStringLiteral("%1 cannot be read: %2").arg(part.name, read.error()));
        bytes << std::move(*read);
    }
    return format.openParts(names, bytes);
}

// A disk image, an archive or a PC64 file read whole, as the model of the kind its name gives.
Expected<std::unique_ptr<Container>, QString> readContainer(FileLayer& files, const QString& path) {
    const ContainerFormat* format = containerFormats::named(path);
    if (!format)
        return unexpected(QStringLiteral("It is not a disk image"));
    if (format->partsOf)
        return readParts(files, *format, path);
    auto bytes = readWhole(files, *format, path);
    if (!bytes)
        return unexpected(bytes.error());
    return containerFormats::open(path, std::move(*bytes));
}

// The folder of a container that a path in it names, each part entered in turn. A part whose
// container does not list cannot be gone through; the folder reached may not list either, when
// `mustList` does not ask it to, so that a read from it says why.
Expected<std::shared_ptr<const Container>, QString>
folderIn(std::shared_ptr<const Container> container, const QString& folder, bool mustList) {
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        auto inner = container->folder(part);
        if (!inner)
            return unexpected(inner.error());
        container = std::shared_ptr<const Container>(std::move(*inner));
    }
    if (mustList && !container->listingFault().isEmpty())
        return unexpected(container->listingFault());
    return container;
}

// The image's path and the folder's in it that a path names: the image alone for a path that
// is no folder in one, so that what is wrong with it is said.
ImagePlace placeOfImage(const FileLayer& files, const QString& path) {
    if (const auto place = imagePlaceOf(path, files))
        return *place;
    return ImagePlace{path, QString()};
}

// A disk image or an archive, or a folder in one, read and listed; the top of the image must
// list, and the folder too when `mustList` asks it to.
Expected<std::shared_ptr<const ImageListing>, QString>
readListing(FileLayer& files, const ImagePlace& place, bool mustList) {
    auto container = readContainer(files, place.image);
    if (!container)
        return unexpected(container.error());
    auto top = std::make_shared<const ImageListing>(
        ImageListing{place.image, std::shared_ptr<const Container>(std::move(*container)), {}});
    if (place.folder.isEmpty()) {
        if (mustList && !top->container->listingFault().isEmpty())
            return unexpected(top->container->listingFault());
        return top;
    }
    auto inner = folderIn(top->container, place.folder, mustList);
    if (!inner)
        return unexpected(inner.error());
    return std::make_shared<const ImageListing>(
        ImageListing{place.image, std::move(*inner), place.folder});
}

// Reads the container under the image lock, changes it and writes it whole through the safe
// save: one writer at a time, the lock held from the read to the replaced image, so the next
// writer reads what this one wrote. The write never uses an image read earlier.
Expected<void, FileRefusal>
changeLockedImage(FileLayer& files, const Location& where,
                  const std::function<Expected<void, QString>(Container&)>& change,
                  QString* notice = nullptr) {
    ImageLock lock;
    if (auto locked = lock.lock(where.path()); !locked)
        return unexpected(FileRefusal{where.path(), locked.error()});
    auto container = readContainer(files, where.path());
    if (!container)
        return unexpected(FileRefusal{where.path(), container.error()});
    Container& model = **container;
    // A read-only kind says so whatever the name.
    if (const QString refused = model.writeRefusal(); !refused.isEmpty())
        return unexpected(FileRefusal{where.path(), refused});
    // A folder in an image is a model read out of the image's bytes, which a change to it would
    // not reach.
    if (!where.folder().isEmpty())
        return unexpected(
            FileRefusal{where.imagePlace(),
                        QStringLiteral("A folder of a %1 takes no file").arg(model.kindName())});
    if (auto written = change(model); !written)
        return unexpected(FileRefusal{where.text(), written.error()});
    // The whole container goes through the same safe save as any file.
    auto written = writeWhole(files, where.path(), {model.bytes()});
    if (written && notice)
        *notice = model.notice();
    return written;
}

// Writes the bytes as a file into the container. Exact bytes that are a CVT go into a disk image
// as the GEOS file they hold, so that a GEOS file read from an image (as its CVT) is written
// back as itself.
Expected<void, FileRefusal> writeIntoImage(FileLayer& files, const Location& where,
                                           QByteArrayView document, bool exact = false,
                                           QString* notice = nullptr) {
    const ContainerFormat* format = containerFormats::named(where.path());
    const bool asGeosFile = exact && format && format->geosFiles && cvt::isCvt(document);
    return changeLockedImage(
        files, where,
        [&](Container& model) -> Expected<void, QString> {
            if (asGeosFile) {
                auto read = cvt::read(document);
                if (!read)
                    return unexpected(read.error());
                if (!read->dropped.isEmpty())
                    return unexpected(QStringLiteral("The CVT file is damaged: ") +
                                      read->dropped.join(QLatin1Char(' ')));
                return model.writeGeosNamed(where.name(), read->file);
            }
            return model.writeNamed(where.name(), document);
        },
        notice);
}

Expected<DocumentStart, FileRefusal> readFromImage(FileLayer& files, const Location& where,
                                                   qint64 limit) {
    const auto file = containerEntryOf(files, where);
    if (!file)
        return unexpected(file.error());
    auto data = file->container->read(file->entry);
    if (!data)
        return unexpected(FileRefusal{where.text(), data.error()});
    return DocumentStart{data->left(limit), data->size()};
}

// The format of a place that is the document of the one file it holds.
const ContainerFormat& singleFileFormatOf(const Location& where) {
    return *containerFormats::named(where.path());
}

Expected<DocumentStart, FileRefusal> readFromSingleFile(FileLayer& files, const Location& where,
                                                        qint64 limit) {
    const qint64 headerBytes = singleFileFormatOf(where).headerBytes;
    auto input = files.openBinary(where.path(), FileLayer::IfMissing::Refuse);
    if (!input)
        return unexpected(FileRefusal{where.text(), input.error()});
    const qint64 length = input->size();
    auto bytes = input->read(0, std::min(limit, kLargestArchiveBytes) + headerBytes);
    if (!bytes)
        return unexpected(FileRefusal{where.text(), bytes.error()});
    if (auto closed = input->close(); !closed)
        return unexpected(FileRefusal{where.text(), closed.error()});
    if (const QString fault = documentHeaderFault(where.path(), bytes->left(headerBytes));
        !fault.isEmpty())
        return unexpected(FileRefusal{where.text(), fault});
    return DocumentStart{bytes->mid(headerBytes).left(limit), length - headerBytes};
}
} // namespace

QString documentHeaderFault(const QString& path, const QByteArray& header) {
    return containerFormats::named(path)->headerFault(path, header);
}

Expected<QByteArray, FileRefusal> documentHeaderFor(FileLayer& files, const Location& where) {
    const ContainerFormat& format = singleFileFormatOf(where);
    std::optional<QByteArray> old;
    if (files.status(where.path()).isFile())
        if (auto start = readStart(files, where.path(), format.headerBytes))
            old = std::move(*start);
    auto header = format.headerFor(where.path(), old ? &*old : nullptr);
    if (!header)
        return unexpected(FileRefusal{where.text(), header.error()});
    return *header;
}

Expected<void, FileRefusal> writeDocument(FileLayer& files, const Location& where,
                                          QByteArrayView bytes) {
    if (where.inDiskImage()) {
        // A pane holding a CVT file is saved into an image as the GEOS file it holds, whole: a
        // line end after it would be no part of its last record.
        if (cvt::isCvt(bytes))
            return writeIntoImage(files, where, bytes, true);
        QByteArray document(bytes.data(), bytes.size());
        document.append("\r\n", 2);
        return writeIntoImage(files, where, document);
    }
    if (where.isPc64File()) {
        const auto header = documentHeaderFor(files, where);
        if (!header)
            return unexpected(header.error());
        return writeWhole(files, where.path(), {*header, bytes, QByteArrayView("\r\n", 2)});
    }
    return writeWhole(files, where.path(), {bytes, QByteArrayView("\r\n", 2)});
}

Expected<void, FileRefusal> writeFileExactly(FileLayer& files, const Location& where,
                                             QByteArrayView bytes, QString* notice) {
    if (where.inDiskImage())
        return writeIntoImage(files, where, bytes, true, notice);
    if (where.isPc64File()) {
        const auto header = documentHeaderFor(files, where);
        if (!header)
            return unexpected(header.error());
        return writeWhole(files, where.path(), {*header, bytes});
    }
    return writeWhole(files, where.path(), {bytes});
}

Expected<void, FileRefusal>
changeImage(FileLayer& files, const Location& where,
            const std::function<Expected<void, QString>(Container&)>& change) {
    return changeLockedImage(files, where, change);
}

QStringList containerPartPaths(const FileLayer& files, const QString& path) {
    const ContainerFormat* format = containerFormats::named(path);
    if (!format || !format->partsOf)
        return {path};
    QStringList paths;
    for (const Part& part : partsBeside(files, *format, path))
        paths << part.path;
    return paths;
}

namespace {
// Files that are one whole, each made whole beside its path before any replaces its file, then
// landed in turn; when one does not land, those before it are put back as `old` holds them (a
// new one removed), so that they are old or new as a whole.
Expected<void, FileRefusal> landTogether(FileLayer& files, const QStringList& paths,
                                         const QList<std::optional<QByteArray>>& old,
                                         const QList<QByteArray>& bytes) {
    std::vector<FileLayer::Output> outputs;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        auto output = files.openForOutput(paths[i]);
        if (!output)
            return unexpected(FileRefusal{paths[i], output.error()});
        if (auto written = output->write(bytes[i]); !written)
            return unexpected(FileRefusal{paths[i], written.error()});
        outputs.push_back(std::move(*output));
    }
    // The parts that landed, in turn, and what undoes them when a later one does not: each old
    // part written back, each new one removed, so that the set is old or new as a whole.
    QList<qsizetype> landed;
    const auto putBack = [&](FileRefusal refusal) -> Unexpected<FileRefusal> {
        if (landed.isEmpty())
            return unexpected(std::move(refusal));
        QStringList stuck;
        for (const qsizetype i : std::as_const(landed)) {
            QString failure;
            if (old[i]) {
                auto output = files.openForOutput(paths[i]);
                if (!output)
                    failure = output.error();
                else if (auto written = output->write(*old[i]); !written)
                    failure = written.error();
                else if (auto committed = output->commit(); !committed)
                    failure = committed.error();
            } else if (native::removeFile(native::encodeName(paths[i])) != 0) {
                failure = systemErrorText(errno);
            }
            if (!failure.isEmpty())
                stuck
                    << QStringLiteral("%1 is new and was not put back: %2").arg(paths[i], failure);
        }
        refusal.reason +=
            stuck.isEmpty()
                ? QStringLiteral("; the parts written before it were put back as they were")
                : QLatin1String("; ") + stuck.join(QLatin1String("; "));
        return unexpected(std::move(refusal));
    };
    // Every part is made whole beside its file before any replaces one, so that a failure till
    // then keeps the whole old set. A part of several names is written in place when it is made
    // whole: those go last. Each part then lands in a batch of its own, so that the ones that
    // landed are known.
    std::vector<bool> inPlace;
    for (FileLayer::Output& output : outputs)
        inPlace.push_back(output.save().writesInPlace());
    std::vector<std::unique_ptr<SaveBatch>> batches;
    for (qsizetype i = 0; i < paths.size(); ++i)
        batches.push_back(std::make_unique<SaveBatch>());
    for (const bool last : {false, true})
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (inPlace[size_t(i)] == last) {
                if (auto made = outputs[size_t(i)].commitInto(*batches[size_t(i)], paths[i]); !made)
                    return putBack(FileRefusal{paths[i], made.error()});
                if (last)
                    landed << i;
            }
    // A folder's sync that fails once a part is renamed into it leaves the part new: said once
    // every part is.
    std::optional<FileRefusal> unsynced;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (inPlace[size_t(i)])
            continue;
        for (FileRefusal& refused : batches[size_t(i)]->commitAll()) {
            if (refused.path == paths[i])
                return putBack(std::move(refused));
            unsynced = std::move(refused);
        }
        landed << i;
    }
    if (unsynced)
        return unexpected(*unsynced);
    return {};
}
} // namespace

Expected<void, FileRefusal> writeContainerParts(FileLayer& files, const QString& path,
                                                const QList<QByteArray>& bytes) {
    const ContainerFormat* format = containerFormats::named(path);
    Q_ASSERT(format && format->partsOf);
    const QList<Part> parts = partsBeside(files, *format, path);
    Q_ASSERT(parts.size() == bytes.size());
    // Writers of one set take turns, as writers into an image do, when it is there to lock.
    ImageLock lock;
    for (const Part& part : parts)
        if (part.exists) {
            if (auto locked = lock.lock(part.path); !locked)
                return unexpected(FileRefusal{part.path, locked.error()});
            break;
        }
    // The old parts, to be put back should a part after them not land.
    QList<std::optional<QByteArray>> old;
    for (const Part& part : parts) {
        if (!part.exists) {
            old << std::nullopt;
            continue;
        }
        auto kept = readWhole(files, *format, part.path);
        if (!kept)
            return unexpected(FileRefusal{part.path, kept.error()});
        old << std::move(*kept);
    }
    QStringList paths;
    for (const Part& part : parts)
        paths << part.path;
    return landTogether(files, paths, old, bytes);
}

Expected<void, FileRefusal> writeFilesTogether(FileLayer& files, const QStringList& paths,
                                               const QList<QByteArray>& bytes, qint64 largestOld) {
    Q_ASSERT(paths.size() == bytes.size());
    // The old files, to be put back should a file after them not land.
    QList<std::optional<QByteArray>> old;
    for (const QString& path : paths) {
        if (!files.status(path).isFile()) {
            old << std::nullopt;
            continue;
        }
        auto kept = readWholeFile(files, path, largestOld);
        if (!kept)
            return unexpected(kept.error());
        old << std::move(*kept);
    }
    return landTogether(files, paths, old, bytes);
}

Expected<QByteArray, FileRefusal> readWholeFile(FileLayer& files, const QString& path,
                                                qint64 largest) {
    const FileStatus status = files.status(path);
    if (!status.exists() || status.isFolder())
        return unexpected(FileRefusal{path, systemErrorText(status.exists() ? EISDIR : ENOENT)});
    auto bytes = readStart(files, path, largest + 1);
    if (!bytes)
        return unexpected(FileRefusal{path, bytes.error()});
    if (bytes->size() > largest)
        return unexpected(FileRefusal{
            path, QStringLiteral("It is larger than the %1 MiB this program reads of such a file")
                      .arg(largest >> 20)});
    return std::move(*bytes);
}

Expected<DocumentStart, FileRefusal> readDocumentStart(FileLayer& files, const Location& where,
                                                       qint64 limit) {
    if (where.inDiskImage())
        return readFromImage(files, where, limit);
    if (where.isPc64File())
        return readFromSingleFile(files, where, limit);
    auto input = files.openBinary(where.path());
    if (!input)
        return unexpected(FileRefusal{where.text(), input.error()});
    // The length from the open file itself, so that it is the file the bytes came from.
    const qint64 length = input->size();
    auto bytes = input->read(0, limit);
    if (!bytes)
        return unexpected(FileRefusal{where.text(), bytes.error()});
    if (auto closed = input->close(); !closed)
        return unexpected(FileRefusal{where.text(), closed.error()});
    return DocumentStart{std::move(*bytes), length};
}

Expected<std::shared_ptr<const Container>, FileRefusal> containerOf(FileLayer& files,
                                                                    const Location& where) {
    if (const auto& listing = where.listing())
        return listing->container;
    auto read = readContainer(files, where.path());
    if (!read)
        return unexpected(FileRefusal{where.path(), read.error()});
    std::shared_ptr<const Container> container(std::move(*read));
    if (where.folder().isEmpty())
        return container;
    auto inner = folderIn(std::move(container), where.folder(), false);
    if (!inner)
        return unexpected(FileRefusal{where.imagePlace(), inner.error()});
    return std::move(*inner);
}

Expected<Container::Entry, QString> entryOf(const Container& container, const Location& where) {
    // The entry as it was listed, from the container it was listed from.
    if (where.listing() && where.entry())
        return *where.entry();
    return container.find(where.name());
}

Expected<ContainerEntry, FileRefusal> containerEntryOf(FileLayer& files, const Location& where) {
    auto container = containerOf(files, where);
    if (!container)
        return unexpected(container.error());
    auto entry = entryOf(**container, where);
    if (!entry)
        return unexpected(FileRefusal{where.text(), entry.error()});
    return ContainerEntry{std::move(*container), std::move(*entry)};
}

Expected<std::shared_ptr<const ImageListing>, QString> listImage(FileLayer& files,
                                                                 const QString& image) {
    const ImagePlace place = placeOfImage(files, image);
    if (!containerFormats::named(place.image))
        return unexpected(QStringLiteral("It is not a disk image"));
    // What is wrong with the path itself comes first; the reader would create a missing file.
    const FileStatus status = files.status(place.image);
    if (!status.exists() || status.isFolder())
        return unexpected(systemErrorText(status.exists() ? EISDIR : ENOENT));
    if (!status.isFile())
        return unexpected(QStringLiteral("It is not a disk image: it is not a regular file"));
    return readListing(files, place, true);
}

Expected<std::shared_ptr<const ImageListing>, QString> openImage(FileLayer& files,
                                                                 const QString& image) {
    return readListing(files, placeOfImage(files, image), false);
}

Expected<std::shared_ptr<const ImageListing>, QString>
enterFolder(const std::shared_ptr<const ImageListing>& listing, const QString& folder) {
    if (!listing->container->listingFault().isEmpty())
        return unexpected(listing->container->listingFault());
    auto inner = folderIn(listing->container, folder, true);
    if (!inner)
        return unexpected(inner.error());
    return std::make_shared<const ImageListing>(
        ImageListing{listing->image, std::move(*inner),
                     folder.isEmpty() ? listing->folder : joinPath(listing->folder, folder)});
}

std::optional<Container::Space> spaceOf(const ImageListing& listing) {
    return listing.container->space();
}

const ContainerFormat* containerFormatOf(const FileLayer& files, const QString& path) {
    const FileStatus status = files.status(path);
    if (!status.isFile())
        return nullptr;
    return containerFormats::of(path, status.size);
}

bool namesFolderInImage(FileLayer& files, const QString& path) {
    const auto place = imagePlaceOf(path, files);
    if (!place || place->folder.isEmpty())
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const auto holder = openImage(files, path.left(slash));
    if (!holder)
        return false;
    const QString name = path.mid(slash + 1);
    const QList<Container::Folder>& folders = (*holder)->container->folders();
    return std::any_of(folders.cbegin(), folders.cend(), [&](const Container::Folder& folder) {
        return folder.listedName.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool entersAsFolder(const FileLayer& files, const QString& path) {
    if (const ContainerFormat* format = containerFormatOf(files, path))
        return format->folder;
    const auto place = imagePlaceOf(path, files);
    return place && !place->folder.isEmpty();
}
