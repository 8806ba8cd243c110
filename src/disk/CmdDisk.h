#pragma once

#include "disk/Container.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <span>

// A CMD drive's disk as an image: a D1M, D2M or D4M (the FD-2000's and FD-4000's disks), 81
// tracks of 40, 80 or 160 sectors of 256 bytes, optionally followed by one error byte a sector.
// The last track is the system partition, whose sectors 8 to 11 hold the partition table: 32
// entries of 32 bytes, the system partition's (type 255) first, then each partition's type
// (1 native, 2 1541, 3 1571, 4 1581) at +2, its name at +5 (16 bytes padded with $A0), its
// start at +22 and its size at +30, big-endian words counting 512-byte blocks from the image's
// start.
//
// The partitions are the image's folders, none of its own files: an emulated partition opens
// as the D64, D71 or D81 it holds (CmdPartition), a native one as its root directory
// (NativeDirectory). A partition whose place runs past the image, whose size is no disk of its
// kind's or whose kind is none of those is listed with what is wrong and refused when entered.
// The image is read only.
class CmdDisk : public Container {
public:
    static constexpr int kTracks = 81;
    // Partition starts and sizes count blocks of this many bytes.
    static constexpr int kBlockBytes = 512;

    // A kind of CMD disk: its suffix, in lower case without its dot, and its sectors a track.
    struct Kind {
        const char* suffix;
        int sectors;
        // The image's sectors' bytes, without error bytes.
        constexpr qint64 dataBytes() const { return qint64(kTracks) * sectors * 256; }
    };
    static std::span<const Kind> kinds();
    // Whether an image of the kind has that size: its sectors, or its sectors and their error
    // bytes.
    static bool fits(const Kind& kind, qint64 size);
    // Why a file of that size is no image of the kind.
    static QString sizeFault(const Kind& kind, qint64 size);
    // The refusal of every write into a CMD image and its partitions.
    static QString readOnly();

    // The model of an image's bytes; the reason when the size is none of the kind's. A partition
    // table that is none is the listing's fault.
    static Expected<std::unique_ptr<CmdDisk>, QString> fromBytes(QByteArray bytes,
                                                                 const Kind& kind);

    QString kindName() const override { return QStringLiteral("CMD disk image"); }
    QString writeRefusal() const override { return readOnly(); }
    Expected<void, QString> write(const QByteArray&, int, QByteArrayView) override {
        return unexpected(readOnly());
    }
    Expected<void, QString> writeGeosNamed(const QString&, const GeosFile&) override {
        return unexpected(readOnly());
    }
    // A partition table that cannot be read fails; one that can has nothing more to check, as
    // nothing is written.
    Expected<void, QString> check() const override;

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;
    Expected<std::unique_ptr<Container>, QString> opened(const Folder& folder) const override;

private:
    struct Partition {
        int type = 0;
        qint64 start = 0; // in blocks
        qint64 size = 0;
    };
    CmdDisk(QByteArray bytes, const Kind& kind);
    // Reads the partition table.
    void list();

    Kind m_kind;
    bool m_errorBytes;
    QList<Partition> m_partitions; // by folder index
};
