/*
 * Fills a combo box with the mounted volumes and finds the one that holds a path. Matching works
 * on native separators, so a path is converted before it is compared. The selection moves in two
 * ways: setDrive announces the drive through driveChosen, while showDriveOf blocks the signals and
 * only makes the box follow a directory.
 */
#include "chooser/DriveList.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>

namespace {
bool browsable(const QStorageInfo& volume) {
#ifdef Q_OS_WIN
    return volume.isValid();
#else
    static const QStringList virtualTypes = {
        "proc",    "sysfs",       "cgroup",   "cgroup2", "devpts",   "mqueue",    "debugfs",
        "tracefs", "securityfs",  "pstore",   "bpf",     "configfs", "fusectl",   "hugetlbfs",
        "autofs",  "binfmt_misc", "devtmpfs", "nsfs",    "efivarfs", "rpc_pipefs"};
    // Outside Windows a volume must pass three tests: its file system type, the place of its mount
    // point and whether that is a directory.
    const QString root = volume.rootPath();
    if (!volume.isValid() || virtualTypes.contains(QString::fromLatin1(volume.fileSystemType())))
        return false;
    // The added slash keeps the test to whole path parts: "/dev" and "/dev/shm" are hidden,
    // "/devices" is not.
    for (const char* hidden : {"/proc", "/sys", "/dev"})
        if (root == QLatin1String(hidden) || root.startsWith(QLatin1String(hidden) + '/'))
            return false;
    // A single file can be a mount point too, and it cannot be browsed.
    return QFileInfo(root).isDir();
#endif
}

// Whether a path (native separators) lies on a drive: the drive itself or anything below it.
bool isAbove(const QString& drive, const QString& path) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity names = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity names = Qt::CaseSensitive;
#endif
    const QChar separator = QDir::separator();
    // Both sides end in a separator, so "/home" holds "/home" and "/home/docs" but not "/home2". A
    // root such as "/" already ends in one and gets no second.
    const QString prefix = drive.endsWith(separator) ? drive : drive + separator;
    return (path + separator).startsWith(prefix, names);
}
} // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    fill();
    showDriveOf(QDir::currentPath());
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int) { emit driveChosen(drive()); });
}

void DriveList::fill() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (browsable(volume))
            roots << QDir::toNativeSeparators(volume.rootPath());
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    roots.removeAll(root);
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
#ifndef Q_OS_WIN
    roots.prepend(root);
#endif
    // Adding to an empty box makes its first entry current, which must not count as a choice of
    // the user.
    const QSignalBlocker quiet(this);
    addItems(roots);
}

QStringList DriveList::drives() const {
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all << itemText(i);
    return all;
}

QString DriveList::drive() const {
    return currentText();
}

void DriveList::setDrive(const QString& drive) {
    int index = findText(drive, Qt::MatchFixedString);
    if (index < 0) {
        addItem(drive);
        index = count() - 1;
    }
    // Setting the index it already has gives no signal from the box, so choosing the same drive
    // again is announced by hand.
    if (index == currentIndex())
        emit driveChosen(drive);
    else
        setCurrentIndex(index);
}

void DriveList::showDriveOf(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    QString drive = driveOf(drives(), native);
    const QSignalBlocker quiet(this);
    if (drive.isEmpty()) {
        // A drive the system did not list as a volume (Wine leaves out its C: drive) is added
        // once a folder on it is shown, so that the box never goes blank.
        drive = QDir::toNativeSeparators(QStorageInfo(path).rootPath());
        // Without a volume that really lies above the path the box keeps the drive it showed.
        if (drive.isEmpty() || !isAbove(drive, native))
            return;
        addItem(drive);
    }
    setCurrentIndex(findText(drive, Qt::MatchFixedString));
}

QString DriveList::driveOf(const QStringList& drives, const QString& path) {
    QString best;
    // For "/home/docs" both "/" and "/home" match, and the longer "/home" wins. The result is
    // empty when no drive matches.
    for (const QString& drive : drives)
        if (isAbove(drive, path) && drive.size() > best.size())
            best = drive;
    return best;
}
