#pragma once

#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;
class SafeSave;
class SaveBatch;

// What the file system says of a path, links followed.
struct FileStatus {
    enum class Type { Missing, Regular, Folder, Other };
    Type type = Type::Missing;
    qint64 size = 0;
    // When the entry last changed, to the nanosecond; -1 when unknown.
    long long modifiedSeconds = -1, modifiedNanoseconds = -1;

    bool exists() const { return type != Type::Missing; }
    bool isFile() const { return type == Type::Regular; }
    bool isFolder() const { return type == Type::Folder; }
};

// What a folder holds, unsorted: its subfolders and its files, hidden ones left out.
struct FolderEntries {
    QStringList folders;
    QStringList files;
};

// The program's way to the file system. Every part that touches files is given one; the tests
// give their own, which refuse or count chosen calls. An open file is a handle returned by
// value: it closes itself when it goes, and a refused call gives the reason it failed.
class FileLayer {
public:
    // A regular file open for reading.
    class Input {
    public:
        Input(Input&& other) noexcept;
        Input& operator=(Input&& other) noexcept;
        ~Input();
        // Up to count bytes from the 0-based position.
        Expected<QByteArray, QString> read(qint64 position, qint64 count);
        // Closes the file now.
        Expected<void, QString> close();
        // The open file's length in bytes.
        qint64 size() const;

    private:
        friend class FileLayer;
        Input(FileLayer& layer, std::unique_ptr<QFile> file);
        FileLayer* m_layer = nullptr;
        std::unique_ptr<QFile> m_file;
    };

    // A file open for output through a safe save: the new content replaces the file's only
    // when commit() succeeds after every write did, so a failed save leaves the old file as it
    // was, byte for byte, with its mode, owner and links. A handle that goes uncommitted drops
    // what was written.
    class Output {
    public:
        Output(Output&& other) noexcept;
        Output& operator=(Output&& other) noexcept;
        ~Output();
        Expected<void, QString> write(QByteArrayView bytes);
        Expected<void, QString> commit();
        // Makes the file whole beside its target and hands it to the batch, which commits it
        // with the others; the handle is done either way.
        Expected<void, QString> commitInto(SaveBatch& batch, const QString& path);
        SafeSave& save() { return *m_save; }

    private:
        friend class FileLayer;
        Output(FileLayer& layer, std::unique_ptr<SafeSave> save);
        void release();
        FileLayer* m_layer = nullptr;
        std::unique_ptr<SafeSave> m_save;
    };

    // What opening a path that names nothing does.
    enum class IfMissing { Create, Refuse };

    FileLayer();
    virtual ~FileLayer();
    FileLayer(const FileLayer&) = delete;
    FileLayer& operator=(const FileLayer&) = delete;

    // The file layer over the real file system, for the program's entry points.
    static FileLayer& system();

    // Opens a regular file for binary reading; a path that names nothing is created empty first
    // unless refused.
    virtual Expected<Input, QString> openBinary(const QString& path,
                                                IfMissing missing = IfMissing::Create);
    virtual Expected<Output, QString> openForOutput(const QString& path);
    // What the path names; a path that names nothing is a status of type Missing.
    virtual FileStatus status(const QString& path) const;
    // Whether this process may list a folder and reach its entries.
    virtual bool mayEnter(const QString& folder) const;
    // The entries of a folder.
    virtual Expected<FolderEntries, QString> entries(const QString& folder) const;
    // Whether the folder's file system takes two names that differ only in case as one file
    // (a.seq and A.seq), as Windows does and a FAT or a case-folding folder does anywhere: as the
    // file system says, else as its files show (a name of it asked in another case), else, in
    // a folder that shows nothing, yes.
    virtual bool foldsCase(const QString& folder) const;

    // How many handles of this layer are open.
    int openHandles() const { return m_open; }

protected:
    // The steps of an open handle, for layers that refuse or watch them.
    virtual Expected<QByteArray, QString> read(Input& input, qint64 position, qint64 count);
    virtual Expected<void, QString> close(Input& input);
    virtual Expected<void, QString> write(Output& output, QByteArrayView bytes);
    virtual Expected<void, QString> commit(Output& output);

private:
    int m_open = 0;
};
