#pragma once

#include "base/Expected.h"
#include "chooser/ShownListing.h"

#include <QElapsedTimer>
#include <QIcon>

class ImageVisit;

// A directory list: the path from the root down to the current directory, then its
// subdirectories, then its disk images and tape and Lynx archives, indented as a hierarchy.
// Double-click or Enter opens an entry; the property `path` opens a directory from code the same
// way. A disk image or an archive is entered as a folder of its files, read through the visit
// it shares with the file list. Typing the start of a name moves
// to the first entry whose name, after its indent, it begins; each entry's tool tip shows its
// whole name.
class DirectoryList : public ShownListing {
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE openPath NOTIFY pathChanged)
public:
    DirectoryList(ImageVisit& visit, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Opens the directory; nothing changed, with the reason in the file system's words, when
    // it cannot be entered or listed.
    Expected<void, QString> setPath(const QString& path);
    // The same, for the property: a failure leaves the list where it was.
    void openPath(const QString& path);
    // The full path an entry stands for.
    static constexpr int PathRole = Qt::UserRole + 1;
    void keyboardSearch(const QString& search) override;
    // The icon of an image or archive the list shows by its name: a disk for a disk image, a
    // tape's play sign for a T64 tape, a list of contents for a Lynx archive.
    QIcon iconOf(const QString& name) const;

signals:
    void pathChanged(const QString& path);
    // The user opened an entry that cannot be entered (gone, or not readable), and why.
    void enterFailed(const QString& path, const QString& reason);

protected:
    void list() override;
    bool viewportEvent(QEvent* event) override;

private:
    // The absolute path a directory or image is entered at, or why it cannot be.
    Expected<QString, QString> enter(const QString& path);

    ImageVisit& m_visit;
    QString m_path;
    // The name typed so far, and when its last key came.
    QString m_typed;
    QElapsedTimer m_lastKey;
};
