#pragma once

#include "base/Expected.h"
#include "disk/CommodoreNames.h"
#include "disk/DiskGeometries.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <memory>
#include <optional>

// A file that holds Commodore files: a disk image, a tape archive, a Lynx archive, a PC64 file.
// The model holds the container's bytes and nothing else: it reads no file and writes none, so
// the caller decides where the bytes come from and goes through the safe save with what a write
// gives. Every kind is used through this one interface; what each kind is, how it is
// recognised and what it allows is its row in the table of formats (disk/ContainerFormats.h).
//
// Every kind lists its entries the same way: the PETSCII name, the type, the size, and a listed
// name by one scheme (disk/CommodoreNames.h: the "<<<" rule, {$xx} for what cannot be a path
// part, ~2, ~3 for names that would list alike). An entry that cannot be read is listed with the
// reason, and reading it gives that reason.
//
// Some kinds hold folders beside their files (a CMD disk's partitions, a native partition's
// subdirectories): each is listed by its name alone and opens as a container of its own, whose
// files and folders are listed and read the same way.
class Container {
public:
    // The file types, numbered as a disk directory's type byte numbers them.
    enum { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4 };
    // What an entry is besides its type.
    // GeoWrite: a GEOS file of geoWrite's documents' class ("Write Image V…").
    enum Flag { Locked = 1, Unclosed = 2, Geos = 4, GeoWrite = 8 };

    // Its fields are in an order that leaves little room between them: a listing holds one for
    // each of its files, tens of thousands in a large tape.
    struct Entry {
        QByteArray name;    // the PETSCII name without its padding
        QString listedName; // unique within the container, matched without regard to case
        int type = Seq;
        int blocks = 0;       // its blocks, as a directory lists them
        qint64 size = 0;      // the bytes a read gives; 0 when the entry cannot be read, and for
                              // a disk's file, whose size shows only when its chain is read
        int recordLength = 0; // a REL file's record length
        int flags = 0;        // of Flag
        int index = 0;        // its place in the container's own directory
        QString refusal;      // why the entry cannot be read; empty when it can
        // What a read of it had to take on trust because its own fields are wrong, or a disk's
        // sectors it owns that a dump marks as read with an error, said as a warning with the
        // entry's place; empty when nothing was.
        QString warning;

        // What a listing shows after the name, which few files have, held apart: a GEOS file's
        // class as shown ("geoWrite document V2.1" for the "Write Image V2.1" its info block
        // names), and of a file that is no GEOS file its details (a tape program's addresses,
        // "$0801-$0A1E"); each empty for most.
        const QString& geosClass() const { return m_shown ? m_shown->geosClass : noText(); }
        const QString& details() const { return m_shown ? m_shown->details : noText(); }
        void setGeosClass(QString geosClass);
        void setDetails(QString details);

    private:
        struct Shown : QSharedData {
            QString geosClass, details;
        };
        static const QString& noText();
        Shown& shown();
        QSharedDataPointer<Shown> m_shown;
    };

    // A folder the container holds: a partition of a CMD disk, a subdirectory.
    struct Folder {
        QByteArray name;    // the PETSCII name without its padding
        QString listedName; // by the naming scheme without a type suffix, unique among the
                            // container's folders, matched without regard to case
        int blocks = 0;     // its 256-byte blocks
        QString kind;       // what it is, as shown: "1581 partition", "directory"
        QString refusal;    // why it cannot be entered; empty when it can
        int index = 0;      // its place among the container's folders
    };

    // The blocks a write can use, and what the container's own free counts say of them.
    struct Space {
        int free = 0;
        int counted = 0;
    };

    // What a directory listing starts with, as the machine prints it: a disk's name padded to
    // its field in quotes, its ID and its DOS type; a tape's name alone.
    struct Header {
        QByteArray name; // PETSCII, without its padding
        int nameField = 16;
        QByteArray id; // PETSCII, as the disk holds them; both empty for a tape
        QByteArray dosType;
    };

    virtual ~Container() = default;

    // What the container is, for messages: "disk image", "T64 tape archive", "Lynx archive",
    // "PC64 file".
    virtual QString kindName() const = 0;
    const QByteArray& bytes() const { return m_bytes; }
    const QList<Entry>& entries() const { return m_entries; }
    // Why the directory cannot be listed, when it cannot: the container then lists nothing, and
    // looking up a name gives this reason.
    const QString& listingFault() const { return m_listingFault; }

    // The folders it holds, in the order its own directory keeps them; none for most kinds.
    const QList<Folder>& folders() const { return m_folders; }
    // The folder a listed name names (the same name in any case) as a container of its own; the
    // reason when there is none of that name or it cannot be entered.
    Expected<std::unique_ptr<Container>, QString> folder(const QString& listedName) const;

    // The entry a listed name names, without regard to case, as commodoreNames::entryNamed()
    // finds it, through the index made with the entries.
    Expected<Entry, QString> find(const QString& listedName) const;
    // An entry's bytes as a disk would hold the file, or the reason it cannot be read.
    Expected<QByteArray, QString> read(const Entry& entry) const;

    // Why this kind takes no write at all; empty when it takes them.
    virtual QString writeRefusal() const { return QString(); }
    // Adds a file of that PETSCII name and type, or replaces the one of the same name and type,
    // rebuilding the container's bytes; the reason, with the container unchanged, when the kind
    // cannot hold it or the container is damaged.
    virtual Expected<void, QString> write(const QByteArray& name, int type,
                                          QByteArrayView data) = 0;
    // Writes a file under a name as the container lists it: the entry that name lists is
    // replaced, its PETSCII name and type kept; another name becomes a new file by
    // commodoreNames::nameAndTypeOf().
    virtual Expected<void, QString> writeNamed(const QString& listedName, QByteArrayView data);

    // The GEOS file an entry is, or the reason: a kind that holds no GEOS file refuses.
    virtual Expected<GeosFile, QString> readGeos(const Entry& entry) const;
    // Writes a GEOS file under a name as the container lists it, replacing the entry that name
    // lists; the reason, with the container unchanged, when it cannot.
    virtual Expected<void, QString> writeGeosNamed(const QString& listedName, const GeosFile& file);

    // Everything a write relies on, and the reason when one of them fails; a kind with nothing
    // more to check than its listing passes.
    virtual Expected<void, QString> check() const { return {}; }
    // The blocks a write can use; nothing for a kind that grows with what is put in.
    virtual std::optional<Space> space() const { return std::nullopt; }
    // The listing's header; nothing for a kind that holds no name (a Lynx archive, a PC64 file).
    virtual std::optional<Header> header() const { return std::nullopt; }
    // What is said once of the whole container beside its entries, as a warning: what of it is
    // not read or not written (a disk's tracks its BAM does not keep); empty when nothing is.
    virtual QString notice() const { return QString(); }

    // A plain disk image as its kind of disk and its bytes, error bytes included.
    struct HeldDisk {
        DiskKind kind;
        QByteArray bytes;
    };
    // The plain disk image this container is or holds whole, which converts it to an image of
    // that kind or to another kind that holds such a disk: a disk image itself, the D64 a G64's
    // tracks or a ZipCode set's parts hold. Nothing for a kind that holds files only (a tape,
    // an archive), whose files go into a new disk instead.
    virtual std::optional<HeldDisk> heldDisk() const { return std::nullopt; }

protected:
    explicit Container(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The entry's bytes, for an entry that lists no refusal.
    virtual Expected<QByteArray, QString> readable(const Entry& entry) const = 0;
    // Gives the entries their places and listed names, the later of two alike getting ~2, ~3.
    void setEntries(QList<Entry> entries);
    // Takes entries that are listed already.
    void setListedEntries(QList<Entry> entries);
    void setListingFault(QString fault) { m_listingFault = std::move(fault); }
    // Takes the folders, giving them their places and listed names, the later of two alike
    // getting ~2, ~3.
    void setFolders(QList<Folder> folders);
    // A folder of this container's own list, one that lists no refusal, as a container.
    virtual Expected<std::unique_ptr<Container>, QString> opened(const Folder& folder) const;

    QByteArray m_bytes;

private:
    QList<Entry> m_entries;
    commodoreNames::NameIndex m_index; // of m_entries, made with them
    QString m_listingFault;
    QList<Folder> m_folders;
};

// A header as its line of a listing, the PETSCII shown by the naming scheme ({$xx} for what
// cannot be shown): 0 "work            " 1a 2a
QString headerLine(const Container::Header& header);
