/*
 * Lists the files of a folder or disk image that match a pattern, reports the selected one and
 * lets files be dragged out as URLs. setPath and setPattern store their value and call changed();
 * list then empties the rows and refills them from matchingFiles, which uses nothing of the
 * widget's state. A selection, made by the user or through setFileName, ends in fileSelected with
 * the row's text.
 */
#include "files/FileList.h"

#include "files/ChosenDirectory.h"
#include "files/DiskImagePath.h"
#include "files/DocumentFiles.h"
#include "files/FolderScan.h"
#include "platform/FileLayer.h"

#include <QDir>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QUrl>

#include <algorithm>

FileList::FileList(QWidget* parent) : ShownListing(parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Losing the selection also arrives here, and is not reported as a file.
        if (!selectedItems().isEmpty())
            emit fileSelected(fileName());
    });
}

QStringList FileList::matchingFiles(const QString& directory, const QString& pattern) {
    QStringList filters;
    // "*.seq; *.prg" gives two filters, the blank trimmed off. A pattern with no parts, such as an
    // empty one, lists everything.
    for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        // As on the original system, "*.*" also matches names without a dot.
        filters << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    if (filters.isEmpty())
        filters << QStringLiteral("*");
    if (diskImageKind(directory)) {
        // The files of a disk image, by the same patterns, in directory order.
        QString reason;
        const auto entries = listDiskImage(FileLayer::system(), directory, &reason);
        QList<QRegularExpression> matches;
        for (const QString& filter : filters)
            matches.append(
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter),
                                   QRegularExpression::CaseInsensitiveOption));
        QStringList names;
        // An image that cannot be listed gives no names; the reason is not passed on.
        for (const DiskImage::Entry& entry : entries.value_or(QList<DiskImage::Entry>())) {
            for (const QRegularExpression& match : matches) {
                if (match.match(entry.listedName).hasMatch()) {
                    names << entry.listedName;
                    // One match is enough, otherwise a name that fits two patterns would be listed
                    // twice.
                    break;
                }
            }
        }
        return names;
    }
    // The name filters match regardless of letter case; "*.ext", the usual one, by its suffix.
    QList<QRegularExpression> wildcards;
    QStringList suffixes;
    bool everything = false;
    for (const QString& filter : filters) {
        // The rest keeps its dot: "*.seq" leaves ".seq", which fits "NOTES.SEQ" but not "myseq". A
        // filter with further wildcards, such as "*.s?q", cannot be compared as a suffix and
        // becomes a regular expression.
        const QString rest = filter.mid(1);
        if (filter == QLatin1String("*"))
            everything = true;
        else if (filter.startsWith(QLatin1String("*.")) && !rest.contains(QLatin1Char('*')) &&
                 !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('[')))
            suffixes << rest;
        else
            wildcards.append(
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter),
                                   QRegularExpression::CaseInsensitiveOption));
    }
    const QStringList& files = scanFolder(directory).files;
    if (everything)
        return files;
    QStringList names;
    // Going through the names on the outside keeps the scan's order and adds a name once, however
    // many filters it fits.
    for (const QString& name : files) {
        const bool matches =
            std::any_of(suffixes.begin(), suffixes.end(),
                        [&](const QString& s) { return name.endsWith(s, Qt::CaseInsensitive); }) ||
            std::any_of(wildcards.begin(), wildcards.end(),
                        [&](const QRegularExpression& w) { return w.match(name).hasMatch(); });
        if (matches)
            names << name;
    }
    return names;
}

void FileList::setPath(const QString& path) {
    // Unlike setPattern, this does not skip an equal value, so setting the same path again also
    // calls changed().
    m_path = path;
    changed();
}

void FileList::setPattern(const QString& pattern) {
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    changed();
}

QString FileList::fileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FileList::setFileName(const QString& name) {
    // The rows must be in place before the search, or a file that is there would not be found.
    ensureListed();
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // Choosing a row that is already selected changes no selection, so Qt would send no signal;
    // fileSelected is emitted by hand. In the other case the constructor's connection does it.
    if (found.first()->isSelected())
        emit fileSelected(name);
    else
        setCurrentItem(found.first());
}

void FileList::list() {
    // Blocks the list's own signals until the return, so emptying and refilling the rows is not
    // taken for a choice of the user.
    const QSignalBlocker quiet(this);
    clear();
    if (!m_path.isEmpty())
        addItems(matchingFiles(m_path, m_pattern));
}

QStringList FileList::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FileList::mimeData(const QList<QListWidgetItem*>& items) const {
    QList<QUrl> urls;
    // QUrl expects forward slashes, hence the conversion of the joined native path.
    for (const QListWidgetItem* item : items)
        urls << QUrl::fromLocalFile(
            QDir::fromNativeSeparators(ChosenDirectory(m_path) + item->text()));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}
