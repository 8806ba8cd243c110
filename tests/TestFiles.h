#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Every byte value once, then CR LF pairs, lone CRs and lone LFs in several neighbourhoods.
inline QByteArray everyByteFixture() {
    QByteArray bytes;
    for (int c = 0; c < 256; ++c)
        bytes.append(char(c));
    static const char tail[] = "\r\nline\r\rlone cr\n\nlone lf\n\r\r\n\xa0\x00\x0d";
    bytes.append(tail, sizeof tail - 1);
    return bytes;
}

// Bytes of that size for a file's contents, a different run for each seed.
inline QByteArray pattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A path as the program shows it: with `\` on Windows.
inline QString asShown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A test's own folder, made afresh for each test function and removed after it, and the paths
// of names in it.
class TestTree {
public:
    void renew() { m_folder = std::make_unique<QTemporaryDir>(); }
    // Renews the folder and makes it the current folder until reset, which makes the one that
    // was current before it current again; false when it cannot be made current.
    bool renewAsCurrent() {
        m_before = QDir::currentPath();
        renew();
        return QDir::setCurrent(path());
    }
    void reset() {
        if (!m_before.isEmpty())
            QDir::setCurrent(m_before);
        m_before.clear();
        m_folder.reset();
    }
    QString path() const { return m_folder->path(); }
    QString at(const QString& name) const { return QDir(m_folder->path()).filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_before; // the folder current before renewAsCurrent, empty without it
};

// What a test class with a folder of its own sets up: the tree and the paths of names in it. A
// test class takes it as its second base, after QObject, and renews the tree in init() and
// resets it in cleanup().
class TreeFixture {
protected:
    TestTree tree;
    QString at(const QString& name) const { return tree.at(name); }
};
