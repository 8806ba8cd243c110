#pragma once

#include "chooser/ShownListing.h"
#include "disk/Container.h"
#include "io/FileLayer.h"

#include <functional>

class ImageVisit;

// The files of one directory whose names match a pattern such as "*.SEQ", sorted by name and
// matched without regard to letter case; "*.*" lists every file. Selecting a file, by hand or
// through the property `fileName`, emits fileSelected; a double-click or Return on a file emits
// fileActivated. In a disk image it lists the files the visit it shares with the directory list
// read. Typing the start of a name moves to the first file it begins, and each entry's tool tip
// shows its whole name. When its window becomes active again, a folder or image that changed
// meanwhile (a save from another window or program) is listed afresh.
class FileList : public ShownListing {
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileSelected)
public:
    FileList(ImageVisit& visit, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    // Inside a disk image or an archive, the entries a test keeps take the pattern's place (a
    // word processor's documents by their file type); none restores the pattern.
    using EntryTest = std::function<bool(const Container::Entry&)>;
    void setEntryTest(EntryTest test);
    QString fileName() const;
    void setFileName(const QString& name);

    // The names of a directory's or a disk image's files that a pattern matches, in list order.
    static QStringList matchingFiles(FileLayer& files, const QString& directory,
                                     const QString& pattern);

signals:
    void fileSelected(const QString& name);
    void fileActivated(const QString& name);

protected:
    void list() override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // A file dragged out of the list travels as its path, so that a pane opens it when it is
    // dropped there (a file in a disk image too).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

private:
    ImageVisit& m_visit;
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    EntryTest m_entryTest;
    FileStatus m_listedStatus; // what the file system said of the path when it was listed
};
