#pragma once

#include "disk/Container.h"
#include "disk/DiskImage.h"
#include "disk/DosDirectory.h"

#include <memory>

// A disk image behind the container interface: its directory's files as entries, each read by
// its chain, written as the drive writes, checked by the BAM and every chain, with the blocks a
// write can use. A directory that cannot be listed is the listing's fault, so that a write still
// says what the disk's check finds.
class DiskImageContainer : public Container {
public:
    static Expected<std::unique_ptr<DiskImageContainer>, QString> fromBytes(QByteArray bytes,
                                                                            DiskImage::Kind kind);

    QString kindName() const override { return QStringLiteral("disk image"); }
    const DiskImage& disk() const { return m_disk; }
    // The directory entry of a listed entry, with its track and sector.
    const DiskImage::Entry& directoryEntry(const Entry& entry) const {
        return m_files.at(entry.index);
    }

    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;
    Expected<void, QString> writeNamed(const QString& listedName, QByteArrayView data) override;
    Expected<GeosFile, QString> readGeos(const Entry& entry) const override;
    Expected<void, QString> writeGeosNamed(const QString& listedName,
                                           const GeosFile& file) override;
    Expected<void, QString> check() const override { return m_disk.check(); }
    std::optional<Space> space() const override {
        return Space{m_disk.freeBlocks(), m_disk.storedFreeBlocks()};
    }
    // The disk's name, ID and DOS type from its header sector.
    std::optional<Header> header() const override;
    QString notice() const override { return m_disk.notice(); }
    // The image itself.
    std::optional<HeldDisk> heldDisk() const override {
        return HeldDisk{m_disk.geometry().kind(), m_disk.bytes()};
    }

    // A directory's file as the entry it is listed as: its names, type and blocks, a GEOS file's
    // class from its info block, and the sectors the dump marks with errors as its warning.
    static Entry listedEntry(const DosDirectory& directory, const DiskImage::Entry& file,
                             int index);
    // A listed file's bytes: a GEOS file's as the CVT it travels in outside an image, which a
    // write of it back into an image makes the same GEOS file again.
    static Expected<QByteArray, QString> bytesOf(const DosDirectory& directory,
                                                 const DiskImage::Entry& file);

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit DiskImageContainer(DiskImage disk);
    // Lists the disk's directory anew, after it is read or written.
    void list();

    DiskImage m_disk;
    QList<DiskImage::Entry> m_files; // by entry index
};
