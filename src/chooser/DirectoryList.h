#pragma once

#include "chooser/ShownListing.h"

#include <QElapsedTimer>

// A directory list: the path from the root down to the current directory, then its
// subdirectories, indented as a hierarchy. Double-click or Enter opens an entry; the property
// `path` opens a directory from code the same way. Typing the start of a name moves to the first
// entry whose name, after its indent, it begins; each entry's tool tip shows its whole name.
class DirectoryList : public ShownListing {
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Opens the directory; false, with nothing changed, when it cannot be entered or listed.
    bool setPath(const QString& path);
    // The full path an entry stands for.
    static constexpr int PathRole = Qt::UserRole + 1;
    // Why a path cannot be entered, in the file system's words.
    static QString whyNotEnterable(const QString& path);
    void keyboardSearch(const QString& search) override;

signals:
    void pathChanged(const QString& path);
    // The user opened an entry that cannot be entered (gone, or not readable).
    void enterFailed(const QString& path);

protected:
    void list() override;
    bool viewportEvent(QEvent* event) override;

private:
    QString m_path;
    // The name typed so far, and when its last key came.
    QString m_typed;
    QElapsedTimer m_lastKey;
};
