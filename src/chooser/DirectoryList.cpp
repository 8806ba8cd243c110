#include "chooser/DirectoryList.h"

#include "chooser/ItemToolTip.h"
#include "io/DiskImagePath.h"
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
#include <optional>

namespace {
// The directory's absolute path when it can be entered and listed.
// Why a disk image's files cannot be listed; nothing when they can.
std::optional<QString> whyImageUnlisted(const QString& path) {
    QString reason;
    if (listDiskImage(FileLayer::system(), path, &reason))
        return std::nullopt;
    return reason;
}

std::optional<QString> enterable(const QString& path) {
    const QFileInfo info(path);
    // A disk image is entered as a folder of its files, when they can be listed.
    if (!path.isEmpty() && diskImageKind(path))
        return whyImageUnlisted(path) ? std::nullopt
                                      : std::optional(QDir::cleanPath(info.absoluteFilePath()));
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}
} // namespace

QString DirectoryList::whyNotEnterable(const QString& path) {
    const QFileInfo info(path);
    if (!path.isEmpty() && diskImageKind(path))
        return whyImageUnlisted(path).value_or(QString());
    int error = EACCES;
    if (path.isEmpty() || !info.exists())
        error = ENOENT;
    else if (!info.isDir())
        error = ENOTDIR;
    return systemErrorText(error);
}

DirectoryList::DirectoryList(QWidget* parent) : ShownListing(parent) {
    m_path = QDir::toNativeSeparators(QDir::cleanPath(QDir::currentPath()));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString path = item->data(PathRole).toString();
        if (!setPath(path))
            emit enterFailed(path);
    });
}

bool DirectoryList::setPath(const QString& path) {
    const auto entered = enterable(path);
    if (!entered)
        return false;
    m_path = QDir::toNativeSeparators(*entered);
    changed();
    emit pathChanged(m_path);
    return true;
}

void DirectoryList::list() {
    const QString here = QDir::fromNativeSeparators(m_path);
    const bool inImage = diskImageKind(here).has_value();
    // Inside an image the chain runs down to the image itself, which has no subfolders.
    const QDir dir(inImage ? QFileInfo(here).absolutePath() : here);
    QStringList children, images;
    if (!inImage) {
        const FolderScan& scan = scanFolder(dir.absolutePath());
        children = scan.folders;
        for (const QString& file : scan.files) {
            const bool imageSuffix = DiskImage::kindOfName(file).has_value();
            if (imageSuffix && diskImageKind(dir.absoluteFilePath(file)))
                images << file;
        }
    }
    QStringList chain;
    for (QDir up(dir.absolutePath());;) {
        chain.prepend(QDir::toNativeSeparators(up.absolutePath()));
        if (!up.cdUp())
            break;
    }
    if (inImage)
        chain.append(QDir::toNativeSeparators(here));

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
    const QIcon disk = style()->standardIcon(QStyle::SP_DriveFDIcon);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const bool isImage = i >= children.size();
        QListWidgetItem* entry = item(first + int(i));
        entry->setIcon(isImage ? disk : closed);
        const QString& name = isImage ? images[i - children.size()] : children[i];
        entry->setData(PathRole, QDir::toNativeSeparators(dir.absoluteFilePath(name)));
    }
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
