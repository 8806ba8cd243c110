#pragma once

#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A file that holds Commodore files: a tape archive, a Lynx archive, a PC64 file. The model holds
// the container's bytes and nothing else: it reads no file and writes none, so the caller decides
// where the bytes come from and goes through the safe save with what a write gives.
//
// Every kind lists its entries the same way: the PETSCII name, the type, the size, and a listed
// name by the disk images' scheme (the "<<<" rule, {$xx} for what cannot be a path part, ~2, ~3
// for names that would list alike). An entry that cannot be read is listed with the reason, and
// reading it gives that reason.
class Container {
public:
    // The file types, numbered as a disk directory's type byte numbers them.
    enum { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4 };

    struct Entry {
        QByteArray name; // the PETSCII name without its padding
        int type = Seq;
        qint64 size = 0;      // the bytes a read gives; 0 when the entry cannot be read
        int recordLength = 0; // a REL file's record length
        QString listedName;   // unique within the container, matched without regard to case
        QString refusal;      // why the entry cannot be read; empty when it can
        int index = 0;        // its place in the container's own directory
    };

    virtual ~Container() = default;

    // What the container is, for messages: "T64 tape archive", "Lynx archive", "PC64 file".
    virtual QString kindName() const = 0;
    const QByteArray& bytes() const { return m_bytes; }
    const QList<Entry>& entries() const { return m_entries; }

    // The entry a listed name names, without regard to case.
    Expected<Entry, QString> find(const QString& listedName) const;
    // An entry's bytes as a disk would hold the file, or the reason it cannot be read.
    Expected<QByteArray, QString> read(const Entry& entry) const;
    // Adds a file of that PETSCII name and type, or replaces the one of the same name and type,
    // rebuilding the container's bytes; the reason, with the container unchanged, when the kind
    // cannot hold it or the container is damaged.
    virtual Expected<void, QString> write(const QByteArray& name, int type,
                                          QByteArrayView data) = 0;

    // The kind of container a file name names by its suffix (any case): ".t64", ".lnx", and
    // ".p00" to ".p99" with the letters P, S, U and R; nothing for any other name.
    enum class Kind { T64, Lynx, Pc64 };
    static std::optional<Kind> kindOf(const QString& fileName);
    // The model of a container's bytes, by the kind its file name gives; what is wrong when the
    // name is of no kind or the bytes cannot be read as that kind.
    static Expected<std::unique_ptr<Container>, QString> open(const QString& fileName,
                                                              QByteArray bytes);

    // The listed name of a name and type before it is made unique; Snapshot lists a memory
    // snapshot.
    enum { Snapshot = -1 };
    static QString listedNameOf(const QByteArray& name, int type);
    // A name as a Commodore file may carry it: 1 to 16 bytes, without the one code the format
    // cannot hold (said with the reason given), and not ending in the $A0 padding byte; the
    // reason otherwise.
    static Expected<void, QString> nameFits(const QByteArray& name, char cannotHold,
                                            const QString& because);

protected:
    explicit Container(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The entry's bytes, for an entry that can be read.
    virtual QByteArray readable(const Entry& entry) const = 0;
    // Gives the entries their listed names, the later of two alike getting ~2, ~3.
    void setEntries(QList<Entry> entries);

    QByteArray m_bytes;

private:
    QList<Entry> m_entries;
};
