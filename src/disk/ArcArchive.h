#pragma once

#include "disk/Container.h"

// A C64 ARC archive (.arc), or the same behind the BASIC program and unpacker that make it
// self-dissolving (an SDA, .sda): entries one after the other, each a header (version 1 or 2,
// the packing mode, a checksum, the size, the entry's blocks of 254 bytes counted from its
// first header byte, the type letter and name) and the file packed in one of six ways: stored,
// run-length packed, squeezed (Huffman codes), crunched (LZW codes over run-length packing),
// squeezed over run-length packing, or crunched in one pass with the checksum and size after
// the codes. The next entry starts where this one's blocks end; none starts with a version
// other than 1 or 2, or a name longer than 16, which ends the archive.
//
// Every entry is unpacked when the archive is opened, so that one whose checksum fails, or
// whose codes or blocks are damaged, is listed with a warning and refused when read, with what
// is wrong. The archive is read only.
class ArcArchive : public Container {
public:
    static constexpr int kBlockBytes = 254;
    // The most of all its files one archive is unpacked to: beyond it, entries are refused.
    static constexpr qint64 kLargestUnpacked = 64 << 20;

    // The model of an ARC or SDA archive's bytes; the reason when they are neither.
    static Expected<std::unique_ptr<ArcArchive>, QString> fromBytes(QByteArray bytes);

    // "ARC archive", or "SDA archive" for one behind its BASIC program.
    QString kindName() const override;
    // Always the reason: the program unpacks archives but packs none.
    QString writeRefusal() const override;
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;

    // Where the first entry starts: 0, or after an SDA's program.
    qint64 archiveStart() const { return m_start; }

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit ArcArchive(QByteArray bytes) : Container(std::move(bytes)) {}
    // An entry's header, and where its packed bytes lie.
    struct Stored {
        int version = 0;
        int mode = 0;
        int checksum = 0;
        qint64 size = 0;  // as the header says; not kept by the one-pass mode
        int control = -1; // the run-length marker of the packed mode
        qint64 data = 0;  // its first packed byte
        qint64 end = 0;   // where its blocks, or the archive, end
    };
    struct Unpacked;
    Unpacked unpack(const Stored& stored, qint64 budget) const;
    void list(qint64 start);

    QList<Stored> m_stored; // by entry index
    qint64 m_start = 0;
};
