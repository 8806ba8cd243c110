#pragma once

#include <QComboBox>
#include <QStringList>

// The machine's drives: drive letters on Windows, elsewhere the mounted file systems a user can
// browse, the root first, each shown by its mount point. Choosing a drive, by hand or through
// the property, emits driveChosen.
class DriveList : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString drive READ drive WRITE setDrive NOTIFY driveChosen)
public:
    explicit DriveList(QWidget* parent = nullptr);

    QString drive() const;
    void setDrive(const QString& drive);
    // Shows the drive that holds the path without running the change rule.
    void showDriveOf(const QString& path);

    // The drive (mount point) that holds a path: the longest mount point above it.
    static QString driveOf(const QStringList& drives, const QString& path);
    QStringList drives() const;

signals:
    void driveChosen(const QString& drive);

private:
    void fill();
};
