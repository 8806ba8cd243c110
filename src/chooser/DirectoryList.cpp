#include "chooser/DirectoryList.h"

#include "chooser/ImageVisit.h"
#include "chooser/ItemToolTip.h"
#include "disk/ContainerFormats.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/FolderScan.h"
#include "io/SystemError.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <algorithm>
#include <cerrno>

DirectoryList::DirectoryList(ImageVisit& visit, QWidget* parent)
    : ShownListing(parent), m_visit(visit) {
    // Every kind's icon at the one small size, so that names at one depth line up.
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(icon, icon));
    m_path = QDir::toNativeSeparators(QDir::cleanPath(QDir::currentPath()));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString path = item->data(PathRole).toString();
        if (auto entered = setPath(path); !entered)
            emit enterFailed(path, entered.error());
    });
}

Expected<QString, QString> DirectoryList::enter(const QString& path) {
    if (path.isEmpty())
        return unexpected(systemErrorText(ENOENT));
    const FileLayer& files = m_visit.files();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A disk image or an archive is entered as a folder of its files, when they can be listed,
    // and so is a folder in one; the one read that lists them is the visit's. A file named as an
    // image but of no image's size is refused with that reason.
    if (imagePlaceOf(QDir::fromNativeSeparators(absolute), files)) {
        if (auto listed = m_visit.enter(QDir::fromNativeSeparators(absolute)); !listed)
            return unexpected(listed.error());
        return absolute;
    }
    const FileStatus status = files.status(path);
    if (!status.exists())
        return unexpected(systemErrorText(ENOENT));
    if (!status.isFolder())
        return unexpected(systemErrorText(ENOTDIR));
    if (!files.mayEnter(path))
        return unexpected(systemErrorText(EACCES));
    return absolute;
}

Expected<void, QString> DirectoryList::setPath(const QString& path) {
    auto entered = enter(path);
    if (!entered)
        return unexpected(entered.error());
    m_path = QDir::toNativeSeparators(*entered);
    changed();
    emit pathChanged(m_path);
    return {};
}

void DirectoryList::openPath(const QString& path) {
    (void)setPath(path);
}

void DirectoryList::list() {
    const QString here = QDir::fromNativeSeparators(m_path);
    const FileLayer& files = m_visit.files();
    // Inside an image the chain runs down to the image itself and on through the folders in it
    // to the one entered; its own folders, a CMD disk's partitions or a subdirectory's, are the
    // children.
    const auto inImage = entersAsFolder(files, here) ? imagePlaceOf(here, files) : std::nullopt;
    const QDir dir(inImage ? QFileInfo(inImage->image).absolutePath() : here);
    QStringList children, images;
    QList<const Container::Folder*> folders;
    std::shared_ptr<const ImageListing> listed;
    if (!inImage) {
        const FolderScan scan = scanFolder(files, dir.absolutePath()).value_or(FolderScan());
        children = scan.folders;
        images = containersIn(files, dir.absolutePath(), scan);
    } else if ((listed = m_visit.listing(here))) {
        for (const Container::Folder& folder : listed->container->folders()) {
            children << folder.listedName;
            folders << &folder;
        }
    }
    QStringList chain;
    for (QDir up(dir.absolutePath());;) {
        chain.prepend(QDir::toNativeSeparators(up.absolutePath()));
        if (!up.cdUp())
            break;
    }
    if (inImage) {
        QString at = inImage->image;
        chain.append(QDir::toNativeSeparators(at));
        for (const QString& part : inImage->folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            chain.append(QDir::toNativeSeparators(at = joinPath(at, part)));
    }

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const QString& ancestor : chain) {
        const QString name = depth == 0 ? ancestor : QFileInfo(ancestor).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(PathRole, ancestor);
        ++depth;
    }
    setCurrentRow(count() - 1);
    // The folder's own entries go in at once, then get their icons and paths: one insertion for
    // a folder of any size.
    const QString indent(depth * 2, QLatin1Char(' '));
    QStringList labels;
    labels.reserve(children.size() + images.size());
    for (const QString& child : std::as_const(children))
        labels << indent + child;
    for (const QString& image : std::as_const(images))
        labels << indent + image;
    const int first = count();
    addItems(labels);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const bool isImage = i >= children.size();
        QListWidgetItem* entry = item(first + int(i));
        const QString& name = isImage ? images[i - children.size()] : children[i];
        entry->setIcon(isImage ? iconOf(name) : closed);
        entry->setData(PathRole, QDir::toNativeSeparators(inImage ? joinPath(here, name)
                                                                  : dir.absoluteFilePath(name)));
        // A folder in an image says what it is, and why it cannot be entered when it cannot.
        if (inImage) {
            const Container::Folder& folder = *folders[i];
            QStringList details{folder.kind};
            if (!folder.refusal.isEmpty())
                details << QStringLiteral("Warning: ") + folder.refusal;
            entry->setData(kToolTipDetailRole, details.join(QLatin1Char('\n')));
        }
    }
}

QIcon DirectoryList::iconOf(const QString& name) const {
    QStyle::StandardPixmap shape = QStyle::SP_DriveFDIcon;
    if (const ContainerFormat* format = containerFormats::named(name)) {
        switch (format->icon) {
        case ContainerIcon::Disk:
            break;
        case ContainerIcon::Tape:
            shape = QStyle::SP_MediaPlay;
            break;
        case ContainerIcon::Archive:
            shape = QStyle::SP_FileDialogContentsView;
            break;
        }
    }
    return style()->standardIcon(shape);
}

bool DirectoryList::viewportEvent(QEvent* event) {
    return showEntryToolTip(this, event) || ShownListing::viewportEvent(event);
}

void DirectoryList::keyboardSearch(const QString& search) {
    // Keys typed within the system's key interval add to the name; a pause starts a new one.
    // The entries are indented, so the name is matched after the indent, in any case.
    const bool goesOn =
        m_lastKey.isValid() && m_lastKey.elapsed() < QApplication::keyboardInputInterval();
    m_lastKey.start();
    if (search.isEmpty()) {
        m_typed.clear();
        return;
    }
    // The same key again, after a pause or repeated, steps to the next entry it begins.
    const bool sameKeyAgain =
        m_typed.size() == 1 && search.compare(m_typed, Qt::CaseInsensitive) == 0;
    m_typed = goesOn && !sameKeyAgain ? m_typed + search : search;
    const int rows = count();
    if (rows == 0)
        return;
    const int current = std::max(currentRow(), 0);
    const int first = goesOn && !sameKeyAgain ? current : current + 1;
    for (int step = 0; step < rows; ++step) {
        QListWidgetItem* entry = item((first + step) % rows);
        const QString name = entry->text().trimmed();
        if (name.startsWith(m_typed, Qt::CaseInsensitive)) {
            setCurrentItem(entry);
            scrollToItem(entry);
            return;
        }
    }
}
