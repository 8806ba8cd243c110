/*
 * Shows a folder as an indented chain of its ancestors with its subfolders below, and moves to the
 * row that is activated. fill does the checking and rebuilding and stores each row's full path
 * under PathRole; setPath adds the pathChanged signal, which the first fill in the constructor
 * does not send. A refused path leaves the rows and m_path as they were.
 */
#include "files/DirectoryList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fill(QDir::currentPath());
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setPath(item->data(PathRole).toString());
    });
}

bool DirectoryList::setPath(const QString& path)
{
    if (!fill(path))
        return false;
    emit pathChanged(m_path);
    return true;
}

bool DirectoryList::fill(const QString& path)
{
    const QFileInfo info(path);
    // A directory is entered only when it can be listed and its entries reached.
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    QDir dir(info.absoluteFilePath());
    const QStringList children =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    const QString canonical = QDir::toNativeSeparators(QDir::cleanPath(dir.absolutePath()));
    QStringList chain;
    // Climbs until cdUp fails at the root, prepending so that the root comes first: /srv/data
    // gives "/", "/srv" and "/srv/data".
    for (QDir up(dir.absolutePath());; ) {
        chain.prepend(QDir::toNativeSeparators(up.absolutePath()));
        if (!up.cdUp())
            break;
    }

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const QString& ancestor : chain) {
        // A root has no file name, so its row shows the whole path.
        const QString name = depth == 0 ? ancestor : QFileInfo(ancestor).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(PathRole, ancestor);
        ++depth;
    }
    // The last row is still the folder itself here, because its children are added afterwards.
    setCurrentRow(count() - 1);
    for (const QString& child : children) {
        auto* item =
            new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + child, this);
        item->setData(PathRole, QDir::toNativeSeparators(dir.absoluteFilePath(child)));
    }
    m_path = canonical;
    return true;
}
