/*
 * Lists the files of a folder, or the entries of a disk image or archive, and reports which one is
 * selected or activated. Setting the path, pattern or entry test calls changed(), and list() then
 * builds the rows from those three. Folders are read by a scan, images through the ImageVisit the
 * list holds by reference. list() also records the file status of what it listed, which event()
 * compares when the window is activated to decide whether to list again.
 */
#include "chooser/FileList.h"

#include "chooser/ImageVisit.h"
#include "chooser/ItemToolTip.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/FolderScan.h"

#include <QDir>
#include <QEvent>
#include <QHash>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QUrl>

#include <algorithm>

FileList::FileList(ImageVisit& visit, QWidget* parent) : ShownListing(parent), m_visit(visit) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Losing the selection also raises this signal; there is no name to report then.
        if (!selectedItems().isEmpty())
            emit fileSelected(fileName());
    });
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit fileActivated(item->text()); });
}

bool FileList::viewportEvent(QEvent* event) {
    return showEntryToolTip(this, event) || ShownListing::viewportEvent(event);
}

namespace {

// The name filters of a pattern such as "*.SEQ;*.TXT", matched without regard to letter case;
// "*.ext", the usual one, by its suffix, any other by its wildcard compiled once.
class NameFilter {
public:
    // "*.SEQ; *.TXT" becomes the two suffixes ".SEQ" and ".TXT". An empty pattern, or one of
    // semicolons alone, matches everything.
    explicit NameFilter(const QString& pattern) {
        QStringList filters;
        for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = part.trimmed();
            // As on the original system, "*.*" also matches names without a dot.
            filters << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        if (filters.isEmpty())
            filters << QStringLiteral("*");
        for (const QString& filter : filters) {
            // Dropping just the star keeps the dot, so "*.seq" matches "a.seq" but not "aseq". A
            // remainder with a wildcard of its own, as in "*.s?q", goes to the regular expressions
            // instead.
            const QString rest = filter.mid(1);
            if (filter == QLatin1String("*"))
                m_everything = true;
            else if (filter.startsWith(QLatin1String("*.")) && !rest.contains(QLatin1Char('*')) &&
                     !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('[')))
                m_suffixes << rest;
            else
                m_wildcards.append(
                    QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter),
                                       QRegularExpression::CaseInsensitiveOption));
        }
    }
    // The names it matches, in their order.
    QStringList matching(const QStringList& names) const {
        if (m_everything)
            return names;
        QStringList kept;
        for (const QString& name : names)
            if (matches(name))
                kept << name;
        return kept;
    }

private:
    // One matching filter is enough. The converted wildcards are anchored at both ends, so
    // "a?.seq" takes "A1.SEQ" but not "ba1.seq".
    bool matches(const QString& name) const {
        return std::any_of(
                   m_suffixes.begin(), m_suffixes.end(),
                   [&](const QString& s) { return name.endsWith(s, Qt::CaseInsensitive); }) ||
               std::any_of(m_wildcards.begin(), m_wildcards.end(),
                           [&](const QRegularExpression& w) { return w.match(name).hasMatch(); });
    }
    bool m_everything = false;
    QStringList m_suffixes;
    QList<QRegularExpression> m_wildcards;
};

} // namespace

namespace {
// What the file system says of what a path lists: the folder or image itself, or the image a
// folder in one (a CMD disk's partition) is in.
FileStatus listedStatusOf(const FileLayer& files, const QString& path) {
    // A folder inside an image has no status of its own in the file system, so a change to it is
    // noticed through the image file.
    const auto inImage = imagePlaceOf(path, files);
    return files.status(inImage ? inImage->image : path);
}

// The names a disk image or an archive lists, in directory order.
QStringList namesOf(const ImageListing* listing) {
    QStringList names;
    // A null listing, from an image that could not be read, gives no names.
    if (listing)
        for (const Container::Entry& entry : listing->entries())
            names << entry.listedName;
    return names;
}
} // namespace

QStringList FileList::matchingFiles(FileLayer& files, const QString& directory,
                                    const QString& pattern) {
    // Works from its arguments alone and reads an image itself rather than through a visit. A
    // folder or image that cannot be read gives an empty list.
    const NameFilter filter(pattern);
    if (!entersAsFolder(files, directory))
        return filter.matching(scanFolder(files, directory).value_or(FolderScan()).files);
    // The files of a disk image or an archive, by the same patterns, in directory order.
    const auto listing = listImage(files, directory);
    return filter.matching(namesOf(listing ? listing->get() : nullptr));
}

void FileList::setPath(const QString& path) {
    // The same path is not skipped, unlike an unchanged pattern, so setting it again asks for a
    // new listing.
    m_path = path;
    changed();
}

void FileList::setPattern(const QString& pattern) {
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    changed();
}

void FileList::setEntryTest(EntryTest test) {
    // Two tests cannot be compared, so only going from none to none counts as no change.
    if (!test && !m_entryTest)
        return;
    m_entryTest = std::move(test);
    changed();
}

QString FileList::fileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FileList::setFileName(const QString& name) {
    // The rows must be up to date before the search, or a name from a newly set path would not be
    // found.
    ensureListed();
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // Selecting a row that is already selected changes nothing and so raises no signal; it is
    // emitted by hand. In the other case the constructor's selection handler emits it.
    if (found.first()->isSelected())
        emit fileSelected(name);
    else
        setCurrentItem(found.first());
}

void FileList::list() {
    // Holds for the whole method, so that clearing a selected row does not set off the selection
    // handler.
    const QSignalBlocker quiet(this);
    clear();
    if (m_path.isEmpty())
        return;
    const QString here = QDir::fromNativeSeparators(m_path);
    FileLayer& files = m_visit.files();
    // Taken before the names are read: a change made during the listing then still shows as a
    // difference at the next window activation.
    m_listedStatus = listedStatusOf(files, here);
    if (!entersAsFolder(files, here)) {
        addItems(matchingFiles(files, here, m_pattern));
        return;
    }
    const auto listing = m_visit.listing(here);
    // An entry test takes the place of the pattern instead of adding to it. It needs the entries
    // themselves, so it applies only inside an image; without a listing this adds no rows.
    if (!m_entryTest || !listing)
        addItems(NameFilter(m_pattern).matching(namesOf(listing.get())));
    else
        for (const Container::Entry& entry : listing->entries())
            if (m_entryTest(entry))
                addItem(entry.listedName);
    // A GEOS file's class, and what is wrong with a damaged entry, are the tool tip's next
    // lines.
    if (!listing)
        return;
    // Keyed by listed name, since filtering leaves row numbers that no longer match entry
    // positions. Where entries share a name, later details replace earlier ones.
    QHash<QString, QString> classes;
    for (const Container::Entry& entry : listing->entries()) {
        QStringList details;
        if (!entry.geosClass().isEmpty())
            details << entry.geosClass();
        if (!entry.warning.isEmpty())
            details << QStringLiteral("Warning: ") + entry.warning;
        if (!details.isEmpty())
            classes.insert(entry.listedName, details.join(QLatin1Char('\n')));
    }
    for (int i = 0; i < count() && !classes.isEmpty(); ++i)
        if (const auto found = classes.constFind(item(i)->text()); found != classes.cend())
            item(i)->setData(kToolTipDetailRole, *found);
}

bool FileList::event(QEvent* event) {
    // Coming back to the window is when another program may have changed the folder or image.
    // Listing again only on a difference keeps the rows and selection otherwise.
    if (event->type() == QEvent::WindowActivate && isVisible() && !m_path.isEmpty()) {
        const FileStatus now = listedStatusOf(m_visit.files(), QDir::fromNativeSeparators(m_path));
        if (now.size != m_listedStatus.size ||
            now.modifiedSeconds != m_listedStatus.modifiedSeconds ||
            now.modifiedNanoseconds != m_listedStatus.modifiedNanoseconds) {
            // The name is saved first because listing again discards the rows. setFileName brings
            // the listing up to date and selects the name anew, if it is still there.
            const QString chosen = fileName();
            changed();
            if (!chosen.isEmpty())
                setFileName(chosen);
        }
    }
    // The event goes on to the base class whether or not the list was refreshed.
    return ShownListing::event(event);
}

QStringList FileList::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FileList::mimeData(const QList<QListWidgetItem*>& items) const {
    QList<QUrl> urls;
    // An entry in an image gets a path that runs through the image file, so whoever takes the drop
    // must look inside the image to find it.
    for (const QListWidgetItem* item : items)
        urls << QUrl::fromLocalFile(joinPath(QDir::fromNativeSeparators(m_path), item->text()));
    // Has no parent; the caller takes ownership, as Qt expects of mimeData.
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}
